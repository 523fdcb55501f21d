/*
 * Drives the grid-program editor's commands directly through their click handlers and actions,
 * with a scripted host UI that records messages and answers file and input prompts. The
 * ProgramCommands fixture builds one 4 x 5 layer, and AddBeat appends beats while refreshing the
 * frame list and beat range so the window sees them. Same and LitCount read raw cell values for
 * the checks, and GridFile assembles grid-program file bytes for the open tests. Each test first
 * sets spin boxes, checkboxes, the block rectangle or the palette, then fires a command and checks
 * the section, the undo journal and the host messages.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include "platform/ScriptedHostUi.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/PaletteFile.h"
#include "support/TestFiles.h"

namespace {

// Colour components of 254 and 255 both store as raw level 127, so White painted through SetColor
// reads back as Lit; Dark is the raw value of a fresh black cell.
const TColor White = RGBColor(254, 254, 254);
const TCellRGB Lit{127, 127, 127};
const TCellRGB Dark{0, 0, 0};

// The editor over one layer of 4 rows x 5 columns of 10 x 10 pixel cells.
struct ProgramCommands : ::testing::Test {
    // Declared before frm, so it is constructed first and destroyed last; the tests read its
    // Messages and Filters and queue its FileAnswers.
    ScriptedHostUi ui;
    TProgramFrm frm;
    // Set by SetUp; TransposeSwapsGridAndCells points it at a new layer after deleting the first.
    TFrameDataLayer* layer = nullptr;

    // The host UI is attached first so the window reports through ui from the start;
    // LayerGeometryChanged runs only after the cell size and colour count are set, so the window
    // takes them up.
    void SetUp() override {
        frm.SetHostUi(&ui);
        layer = frm.Engine->NewLayer(4, 5);
        layer->CellWidth = layer->CellHeight = 10;
        layer->ColorCount = 3;
        frm.LayerGeometryChanged();
        // The program counts as saved: opening another asks no question first.
        frm.MarkGridSaved();
    }
    TSection& Section() { return *layer->CurrentSection(); }
    // Appends a black beat with the given cells white.
    TFrameData* AddBeat(std::initializer_list<std::pair<int, int>> cells) {
        // Each beat has the full layer size, so Same and GetRaw can index it with the layer's rows
        // and columns.
        auto beat = TFrameData::Create(layer->Rows(), layer->Cols());
        for (auto [r, c] : cells)
            beat->SetColor(r, c, White);
        // The pointer is taken before ownership moves into the section.
        TFrameData* p = beat.get();
        Section().Add(std::move(beat));
        // Both refreshes follow each append so that the layer's frame list and the window's beat
        // range count the new beat before any command runs.
        layer->RebuildFrameList();
        frm.UpdateBeatRange();
        return p;
    }
    // Sizes are compared first, so beats of different sizes are never equal; then every raw cell
    // is compared.
    static bool Same(const TFrameData& a, const TFrameData& b) {
        if (a.Rows() != b.Rows() || a.Cols() != b.Cols()) return false;
        for (int r = 0; r < a.Rows(); ++r)
            for (int c = 0; c < a.Cols(); ++c)
                if (!(a.GetRaw(r, c) == b.GetRaw(r, c))) return false;
        return true;
    }
    // Counts every cell whose raw value is anything but Dark, whatever its colour.
    int LitCount(const TFrameData& beat) {
        int n = 0;
        for (int r = 0; r < beat.Rows(); ++r)
            for (int c = 0; c < beat.Cols(); ++c)
                n += beat.GetRaw(r, c) == Dark ? 0 : 1;
        return n;
    }
};

// A grid-program file: the 14-byte big-endian header, then rows x cols x 3 bytes per beat.
std::vector<uint8_t> GridFile(uint32_t beats, uint16_t rows, uint16_t cols, uint8_t fill = 0) {
    // The beat count takes four bytes and rows and columns two bytes each, most significant first;
    // the remaining six header bytes are fixed. For example GridFile(1, 4, 4) starts 0,0,0,1, 0,4,
    // 0,4.
    std::vector<uint8_t> b = {uint8_t(beats >> 24),
                              uint8_t(beats >> 16),
                              uint8_t(beats >> 8),
                              uint8_t(beats),
                              uint8_t(rows >> 8),
                              uint8_t(rows),
                              uint8_t(cols >> 8),
                              uint8_t(cols),
                              0,
                              10,
                              0,
                              12,
                              3,
                              1};
    // The count is widened to size_t before multiplying so the product is not taken in a narrower
    // type; GridFile(2, 3, 4) grows from 14 to 14 + 2*3*4*3 = 86 bytes, every body byte set to
    // fill.
    b.resize(b.size() + size_t(beats) * rows * cols * 3, fill);
    return b;
}

} // namespace

TEST_F(ProgramCommands, EveryThirdEffectClickInsertsAndRecordsOnlyTheInsertion) {
    AddBeat({{1, 0}});
    // With SpinEdit3 at 3 and SpinEdit2 at 2, the test shows two clicks editing in place and the
    // third inserting two beats.
    frm.SpinEdit3->setValue(3);
    frm.SpinEdit2->setValue(2);
    frm.ComboBox1->setCurrentIndex(0); // "移动"
    // A clone is kept because the first click edits beat 0 in place.
    auto before = Section().GetFrame(0)->Clone();

    // The lit cell at (1, 0) moves one column right, to (1, 1).
    frm.ActionRight->trigger();
    ASSERT_EQ(Section().Count(), 1);
    EXPECT_FALSE(Same(*before, *Section().GetFrame(0))); // changed in place
    EXPECT_EQ(Section().GetFrame(0)->GetRaw(1, 1), Lit);
    // The second click also works in place, and in-place steps leave no undo record.
    frm.ActionRight->trigger();
    EXPECT_EQ(Section().Count(), 1);
    EXPECT_FALSE(frm.Engine->UndoStore->CanUndo());

    frm.ActionRight->trigger();
    ASSERT_EQ(Section().Count(), 3); // the third click inserts SpinEdit2 beats
    // 1 beat plus 2 inserted gives 3; the current beat moves to the last new one, index 2, which
    // the beat box shows one-based as "3".
    EXPECT_EQ(frm.CurrentBeat(), 2);
    EXPECT_EQ(frm.Edit1->text(), "3");
    EXPECT_EQ(frm.Engine->UndoStore->Count, 1);
    // The step counter and last direction are reset after the insertion, so the next cycle counts
    // from the start.
    EXPECT_EQ(frm.StepCounter, 0);
    EXPECT_EQ(frm.LastDirection, 0);

    // One undo removes both inserted beats together, leaving the journal empty again.
    frm.ActionUndoExecute();
    EXPECT_EQ(Section().Count(), 1);
    EXPECT_FALSE(frm.Engine->UndoStore->CanUndo());
}

TEST_F(ProgramCommands, EffectOnAnEmptySectionStartsFromABlackBeat) {
    frm.SpinEdit2->setValue(1);
    // The section is empty, so a black beat is supplied first; with SpinEdit2 at 1 the result is 2
    // beats under a single undo record.
    frm.RunMotionStep(2, 4);
    EXPECT_EQ(Section().Count(), 2);
    EXPECT_EQ(frm.Engine->UndoStore->Count, 1);
}

TEST_F(ProgramCommands, BeatSaveInInsertMode) {
    AddBeat({{0, 0}});
    AddBeat({{3, 4}});
    // Insert mode copies the current beat SpinEdit2 times right after it: beat 0, copy, copy, old
    // beat 1, which is why the beat lit at (3, 4) ends at index 3.
    frm.SpinEdit2->setValue(2);
    frm.SetCurrentBeat(0);
    frm.ToolButtonSaveClick();
    ASSERT_EQ(Section().Count(), 4);
    for (int i : {1, 2})
        EXPECT_TRUE(Same(*Section().GetFrame(0), *Section().GetFrame(i))) << i;
    EXPECT_EQ(Section().GetFrame(3)->GetRaw(3, 4), Lit);
    // The current beat moves to the last copy, and saving a beat leaves no undo record.
    EXPECT_EQ(frm.CurrentBeat(), 2);
    EXPECT_FALSE(frm.Engine->UndoStore->CanUndo());
}

TEST_F(ProgramCommands, BeatSaveInInsertModeOnAnEmptySectionAppendsBlackBeats) {
    // With no current beat to copy, each of the 3 inserted beats is black.
    frm.SpinEdit2->setValue(3);
    frm.ToolButtonSaveClick();
    ASSERT_EQ(Section().Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(LitCount(*Section().GetFrame(i)), 0);
}

TEST_F(ProgramCommands, BeatSaveInOverwriteModeStopsAtTheEnd) {
    AddBeat({{0, 0}});
    AddBeat({{1, 1}});
    AddBeat({{2, 2}});
    frm.SpeedBoverwrite->setChecked(true);
    // Overwrite mode writes the current beat over the ones after it; asked for 5 but with only
    // beats 1 and 2 after beat 0, it writes 2, keeps 3 beats and warns once.
    frm.SpinEdit2->setValue(5);
    frm.SetCurrentBeat(0);
    frm.ToolButtonSaveClick();
    ASSERT_EQ(Section().Count(), 3);
    for (int i : {1, 2})
        EXPECT_TRUE(Same(*Section().GetFrame(0), *Section().GetFrame(i))) << i;
    EXPECT_EQ(frm.CurrentBeat(), 2);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "覆盖保存到结尾");
    EXPECT_EQ(ui.Messages[0].Caption, "警告");
    EXPECT_EQ(ui.Messages[0].Icon, TMsgIcon::Warning);

    // On the last beat: only the message.
    auto last = Section().GetFrame(2)->Clone();
    // From the last beat nothing follows, so only the warning is repeated.
    frm.ToolButtonSaveClick();
    EXPECT_EQ(Section().Count(), 3);
    EXPECT_TRUE(Same(*last, *Section().GetFrame(2)));
    EXPECT_EQ(ui.Messages.size(), 2u);
}

TEST_F(ProgramCommands, BeatSaveOverwritesOnlyTheBlock) {
    AddBeat({{0, 0}, {3, 4}});
    AddBeat({});
    frm.SpeedBoverwrite->setChecked(true);
    // The block {0, 0, 1, 1} covers rows and columns 0 to 1; only those cells are written to the
    // next beat, so the lit (0, 0) is copied while (3, 4) stays dark.
    frm.BlockRect = TGridRect{0, 0, 1, 1};
    frm.SetBlockActive(true);
    frm.SetCurrentBeat(0);
    frm.ToolButtonSaveClick();
    EXPECT_EQ(Section().GetFrame(1)->GetRaw(0, 0), Lit);
    EXPECT_EQ(Section().GetFrame(1)->GetRaw(3, 4), Dark);
}

TEST_F(ProgramCommands, DeleteBeatAndDeleteBlockAndFullLight) {
    // Deleting with no beats changes nothing and the beat box shows 0.
    frm.SpeedBDeleteClick();
    EXPECT_EQ(frm.Edit1->text(), "0");

    AddBeat({{0, 0}, {3, 4}});
    AddBeat({{1, 1}});
    frm.SetCurrentBeat(0);
    frm.BlockRect = TGridRect{0, 0, 2, 2}; // a cancelled block's rectangle still counts
    // Clearing blackens only the rectangle's cells on the current beat: (0, 0) is inside, (3, 4)
    // outside.
    frm.SpeedBDelBlockClick();
    EXPECT_EQ(Section().GetFrame(0)->GetRaw(0, 0), Dark);
    EXPECT_EQ(Section().GetFrame(0)->GetRaw(3, 4), Lit);

    // Deleting beat 0 leaves the former beat 1, and unlike the beat saves above this deletion is
    // undoable.
    frm.SpeedBDeleteClick();
    ASSERT_EQ(Section().Count(), 1);
    EXPECT_EQ(Section().GetFrame(0)->GetRaw(1, 1), Lit);
    EXPECT_TRUE(frm.Engine->UndoStore->CanUndo());

    frm.SetCurrentColor(RGBColor(254, 0, 0));
    // The full-light command sets every cell of the current beat to the current colour, here (254,
    // 0, 0) stored as (127, 0, 0).
    frm.ToolButton24Click();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(Section().GetFrame(0)->GetRaw(r, c), (TCellRGB{127, 0, 0}));
}

TEST_F(ProgramCommands, PaletteBeatsFillTheBlockOverTheLastBeat) {
    // An empty palette gives a message and adds no beats.
    frm.N8Click();
    EXPECT_EQ(ui.LastText(), "调色板中颜色为空");
    EXPECT_EQ(Section().Count(), 0);

    AddBeat({{3, 4}});
    frm.SetPalette({RGBColor(254, 0, 0), RGBColor(0, 254, 0)});
    // The block {0, 0, 1, 0} covers cells (0, 0) and (0, 1); one beat per palette colour is
    // appended in palette order, each repeating the last beat with the block filled.
    frm.BlockRect = TGridRect{0, 0, 1, 0};
    frm.SetBlockActive(true);
    frm.N8Click();
    ASSERT_EQ(Section().Count(), 3);
    EXPECT_EQ(Section().GetFrame(1)->GetRaw(0, 1), (TCellRGB{127, 0, 0}));
    EXPECT_EQ(Section().GetFrame(2)->GetRaw(0, 0), (TCellRGB{0, 127, 0}));
    // (1, 0) lies below the one-row block, so it keeps the last beat's black.
    EXPECT_EQ(Section().GetFrame(2)->GetRaw(1, 0), Dark);
    EXPECT_EQ(Section().GetFrame(2)->GetRaw(3, 4), Lit); // the rest repeats the last beat
}

TEST(ProgramJumpBlocks, ExactlyNBeatsWithOneLitCellPerColumn) {
    ScriptedHostUi ui;
    TProgramFrm frm;
    frm.SetHostUi(&ui);
    TFrameDataLayer* layer = frm.Engine->NewLayer(16, 7);
    layer->CellWidth = layer->CellHeight = 4;
    frm.LayerGeometryChanged();
    frm.SetPalette({RGBColor(254, 0, 0), RGBColor(0, 254, 0), RGBColor(0, 0, 254)});
    QString answer = "100";
    QString caption, prompt;
    // The hook stands in for the count prompt: it records caption and prompt, expects an empty
    // starting value and answers with whatever answer holds at the time.
    frm.InputHook = [&](const QString& c, const QString& p, QString& value) {
        caption = c;
        prompt = p;
        EXPECT_TRUE(value.isEmpty());
        value = answer;
        return true;
    };
    // N27 and N29 both add the asked number of beats with at most one lit cell per column in each
    // beat; over 100 beats N27 lights every column and N29 only columns 0, 2, 4 and 6.
    for (bool all : {true, false}) {
        // Counts are taken relative to before because the second pass adds to the first pass's 100
        // beats.
        const int before = layer->CurrentSection()->Count();
        all ? frm.N27Click() : frm.N29Click();
        EXPECT_EQ(caption, "输入节拍数");
        EXPECT_EQ(prompt, "请输入生成多少节拍");
        TSection& s = *layer->CurrentSection();
        ASSERT_EQ(s.Count(), before + 100);
        std::vector<bool> columnLit(7, false);
        for (int b = before; b < s.Count(); ++b)
            for (int c = 0; c < 7; ++c) {
                int lit = 0;
                for (int r = 0; r < 16; ++r)
                    if (!(s.GetFrame(b)->GetRaw(r, c) == TCellRGB{0, 0, 0})) ++lit;
                EXPECT_LE(lit, 1) << b << " " << c;
                if (lit) columnLit[size_t(c)] = true;
            }
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(columnLit[size_t(c)], all || c % 2 == 0) << c;
    }
    // Text that is not a count, a count below 1 and a cancel add nothing, silently.
    int count = layer->CurrentSection()->Count();
    for (const char* text : {"abc", "0", "-3", ""}) {
        answer = text;
        frm.N27Click();
    }
    EXPECT_EQ(layer->CurrentSection()->Count(), count);
    EXPECT_TRUE(ui.Messages.empty());

    // More than 1000 beats are made too; a count the section cannot take is refused with a word.
    answer = "1500";
    frm.N29Click();
    EXPECT_EQ(layer->CurrentSection()->Count(), count + 1500);
    count = layer->CurrentSection()->Count();
    answer = "2000000";
    frm.N27Click();
    EXPECT_EQ(layer->CurrentSection()->Count(), count);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.LastText(), "节拍太多,无法生成");
    frm.InputHook = [](const QString&, const QString&, QString&) { return false; };
    frm.N29Click();
    EXPECT_EQ(layer->CurrentSection()->Count(), count);
    EXPECT_EQ(ui.Messages.size(), 1u);
}

TEST_F(ProgramCommands, CropRefusedPastTheEdgeAndAppliedToEverySection) {
    AddBeat({{1, 1}, {2, 3}});
    // A wiring frame, a second non-current section and an undo record are set up so the crop can
    // be seen to reach all of them and to clear the journal.
    layer->WiringFrame = TFrameData::Create(4, 5);
    auto second = std::make_unique<TSection>();
    second->Current = false;
    second->Add(TFrameData::Create(4, 5));
    layer->AddSection(std::move(second));
    frm.Engine->UndoStore->Push(0, 1, ukBeat);

    frm.BlockRect = TGridRect{1, 1, 5, 2}; // one column past the right edge
    frm.SetBlockActive(true);
    // The rectangle reaches column 5 of a 5-column grid, so the crop is refused and no size
    // changes.
    frm.RegionCutClick();
    EXPECT_EQ(layer->Cols(), 5);
    EXPECT_EQ(Section().GetFrame(0)->Cols(), 5);

    frm.BlockRect = TGridRect{1, 1, 3, 2};
    // Rows 1 to 2 and columns 1 to 3 give a 2 x 3 grid: the lit (1, 1) moves to (0, 0) and (2, 3)
    // to (1, 2), and the block becomes {0, 0, 2, 1} at the new origin, still active.
    frm.RegionCutClick();
    EXPECT_EQ(layer->Rows(), 2);
    EXPECT_EQ(layer->Cols(), 3);
    EXPECT_EQ(Section().GetFrame(0)->Rows(), 2);
    EXPECT_EQ(Section().GetFrame(0)->GetRaw(0, 0), Lit);
    EXPECT_EQ(Section().GetFrame(0)->GetRaw(1, 2), Lit);
    EXPECT_EQ(layer->GetSection(1)->GetFrame(0)->Cols(), 3);
    EXPECT_EQ(layer->WiringFrame->Rows(), 2);
    EXPECT_EQ(frm.BlockRect, (TGridRect{0, 0, 2, 1}));
    EXPECT_TRUE(frm.BlockActive);
    EXPECT_FALSE(frm.Engine->UndoStore->CanUndo());
}

TEST_F(ProgramCommands, TransposeSwapsGridAndCells) {
    // The fixture's layer is replaced by an 8 x 32 grid with unequal cell sides so the swap of
    // width and height shows.
    frm.Engine->Layers.Delete(0);
    layer = frm.Engine->NewLayer(8, 32);
    layer->CellWidth = 10;
    layer->CellHeight = 20;
    // After the swap the lit cell (2, 30) is found at (30, 2).
    AddBeat({{2, 30}});
    frm.RowColChangeClick();
    EXPECT_EQ(layer->Rows(), 32);
    EXPECT_EQ(layer->Cols(), 8);
    EXPECT_EQ(layer->CellWidth, 20);
    EXPECT_EQ(layer->CellHeight, 10);
    EXPECT_EQ(Section().GetFrame(0)->Rows(), 32);
    EXPECT_EQ(Section().GetFrame(0)->GetRaw(30, 2), Lit);

    // A tall grid keeps its canvas within 4096 pixels.
    layer->CellHeight = 150;
    // With cells 20 wide and 150 high, the first swap gives 8 rows of 20-pixel cells and the
    // second 32 rows, where 32 x 150 = 4800 would pass 4096, so the second swap must lower the
    // cell height.
    frm.RowColChangeClick();
    frm.RowColChangeClick();
    EXPECT_LE(layer->Rows() * layer->CellHeight, 4096);
}

TEST_F(ProgramCommands, OpenReadsMatchingFilesAndKeepsTheDocumentOnABadFile) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.tol"), b = dir.filePath("b.tol"), bad = dir.filePath("bad.tol");
    TestFiles::WriteAll(a, GridFile(2, 3, 4));
    TestFiles::WriteAll(b, GridFile(1, 4, 4)); // another size: skipped with a warning
    // A five-beat 3 x 4 file needs 14 + 180 = 194 bytes; cut to 40 it ends inside the first beat's
    // 36 body bytes.
    auto truncated = GridFile(5, 3, 4);
    truncated.resize(40);
    TestFiles::WriteAll(bad, truncated);

    // Two files are chosen at once; only file a's beats are read, and b costs one warning.
    ui.FileAnswers.push_back({a, b});
    frm.OpenFileClick();
    ASSERT_EQ(ui.Filters.size(), 1);
    EXPECT_EQ(ui.Filters[0], "所有网格文件(*.tol,*.bak)|*.tol;*.tol.bak|网格文件（*.tol)|*.tol|网格备份文件(*"
                             ".bak)|*.tol.bak|*.*|*.*");
    EXPECT_EQ(frm.Engine->LayerCount(), 1);
    // The fixture's layer pointer now reports 3 rows, so the file was read into the existing layer
    // rather than a new one.
    EXPECT_EQ(layer->Rows(), 3);
    EXPECT_EQ(Section().Count(), 2);
    EXPECT_EQ(frm.windowTitle(), "网格编程[a.tol]");
    EXPECT_EQ(ui.Messages.size(), 1u); // the skipped file

    ui.FileAnswers.push_back({bad});
    frm.OpenFileClick();
    // The bad file leaves the loaded document and its title in place and adds one message.
    EXPECT_EQ(layer->Rows(), 3);
    EXPECT_EQ(Section().Count(), 2);
    EXPECT_EQ(frm.windowTitle(), "网格编程[a.tol]");
    EXPECT_EQ(ui.Messages.size(), 2u);

    ui.FileAnswers.push_back({a});
    // N37 opens the file as an extra layer, which becomes the current one.
    frm.N37Click();
    EXPECT_EQ(frm.Engine->LayerCount(), 2);
    EXPECT_EQ(frm.CurrentLayer(), frm.Engine->Layers.GetLayer(1));
    EXPECT_EQ(frm.CurrentLayer()->CurrentSection()->Count(), 2);
}

TEST_F(ProgramCommands, SaveWritesTheLayerAsAGridFile) {
    AddBeat({{0, 0}});
    QTemporaryDir dir;
    const QString name = dir.filePath("out.tol");
    ui.FileAnswers.push_back({name});
    frm.ActionSaveFrameExecute();
    const auto bytes = TestFiles::ReadAll(name);
    // One 4 x 5 beat makes 14 header bytes plus 4 * 5 * 3 = 60 body bytes; the first eight bytes
    // read count 1, rows 4 and columns 5, big-endian.
    ASSERT_EQ(bytes.size(), 14u + 4 * 5 * 3);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{0, 0, 0, 1, 0, 4, 0, 5}));
}

TEST_F(ProgramCommands, AutoPatternsTakeTheLayerSizeAndTheTextWindowNeedsALayer) {
    int rows = 0, cols = 0, text = 0;
    // Both hooks replace the windows that would open, recording the requested size and how often
    // the text window opens.
    frm.ShowAutoPatterns = [&](int r, int c) { rows = r, cols = c; };
    frm.ShowTextWindow = [&] { ++text; };
    frm.N18Click();
    frm.N3Click();
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(cols, 5);
    EXPECT_EQ(text, 1);
    // With no layer left, N3 does not open the text window.
    frm.Engine->Layers.Delete(0);
    frm.N3Click();
    EXPECT_EQ(text, 1);
}
