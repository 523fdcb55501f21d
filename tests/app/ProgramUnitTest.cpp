/*
 * Exercises the shown program window: mouse painting, block and Ctrl selections, status panels,
 * colour labels, the palette strip, playback and zoom, canvas drawing, menus and the file
 * commands. The ProgramWindow fixture shows a 900 x 700 window over one 4 x 5 layer of 10-pixel
 * cells at scale 1, so bitmap positions follow cells simply. Its Press, Move and Release helpers
 * build mouse events and hand them straight to the window's handlers. Drawing checks read pixels
 * from the view's canvas, while command checks read the section, the undo journal and the scripted
 * host's messages.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include <atomic>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include "platform/ScriptedHostUi.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/ImgView.h"
#include "editors/NewUnit.h"
#include "studio/app/ProgramLogic.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/FrameLayer.h"
#include "studio/grid/PaletteFile.h"
#include "studio/grid/VexoActionUnit.h"
#include "support/WindowCheck.h"

namespace {

// A window over one layer of 4 rows x 5 columns of 10 x 10 pixel cells, at scale 1.
struct ProgramWindow : ::testing::Test {
    // Declared before frm, so it is constructed first and destroyed last.
    ScriptedHostUi ui;
    TProgramFrm frm;
    TFrameDataLayer* layer = nullptr;

    // The window is shown before the layer is made, and the scale is set last so CellPoint's
    // bitmap-to-view mapping uses scale 1.
    void SetUp() override {
        frm.SetHostUi(&ui);
        frm.resize(900, 700);
        frm.show();
        layer = frm.Engine->NewLayer(4, 5);
        layer->CellWidth = layer->CellHeight = 10;
        layer->ColorCount = 3;
        frm.LayerGeometryChanged();
        frm.ImgView->SetScale(1.0);
    }
    TSection& Section() { return *layer->CurrentSection(); }
    // View point of the centre of a cell.
    QPoint CellPoint(int row, int col) const {
        // Cells are 10 pixels, so the centre of cell (row, col) is at bitmap x = col * 10 + 5, y =
        // row * 10 + 5; cell (1, 2) maps from (25, 15).
        return frm.ImgView->BitmapToViewPoint(QPointF(col * 10 + 5, row * 10 + 5));
    }
    void Press(const QPoint& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
        QMouseEvent e(QEvent::MouseButtonPress, p, frm.ImgView->viewport()->mapToGlobal(p), b, b, m);
        frm.ImgViewMouseDown(&e);
    }
    void Move(const QPoint& p, Qt::KeyboardModifiers m = {}) {
        // A move carries no changing button but the left button held, as during a drag.
        QMouseEvent e(QEvent::MouseMove, p, frm.ImgView->viewport()->mapToGlobal(p), Qt::NoButton,
                      Qt::LeftButton, m);
        frm.ImgViewMouseMove(&e);
    }
    void Release(const QPoint& p, Qt::MouseButton b = Qt::LeftButton) {
        // The release names the button that went up, with no buttons left held.
        QMouseEvent e(QEvent::MouseButtonRelease, p, frm.ImgView->viewport()->mapToGlobal(p), b, Qt::NoButton,
                      {});
        frm.ImgViewMouseUp(&e);
    }
};

} // namespace

TEST_F(ProgramWindow, PaintingByFillModeWithOneUndoRecordPerPress) {
    frm.SetCurrentColor(RGBColor(255, 255, 255));
    Press(CellPoint(1, 2)); // empty section: a black beat is appended first
    Release(CellPoint(1, 2));
    ASSERT_EQ(Section().Count(), 1);
    TFrameData* beat = Section().GetFrame(0);
    // White at 255 stores as 127, only the pressed cell changes, and the beat box shows the
    // one-based index 1.
    EXPECT_EQ(beat->GetRaw(1, 2), (TCellRGB{127, 127, 127}));
    EXPECT_EQ(beat->GetRaw(1, 3), (TCellRGB{0, 0, 0}));
    EXPECT_EQ(frm.Edit1->text(), "1");
    EXPECT_TRUE(frm.Engine->UndoStore->CanUndo());

    // Row mode fills the whole pressed row, so row 3 turns red in all five columns.
    frm.ToolButtonRow->setChecked(true);
    frm.SetCurrentColor(RGBColor(254, 0, 0));
    Press(CellPoint(3, 0));
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(beat->GetRaw(3, c), (TCellRGB{127, 0, 0})) << c;
    // Dragging paints the cells it passes without further records.
    Move(CellPoint(0, 4));
    EXPECT_EQ(beat->GetRaw(0, 4), (TCellRGB{127, 0, 0}));
    Release(CellPoint(0, 4));

    // Column mode fills the pressed column, column 1, from top to bottom.
    frm.ToolButtonCol->setChecked(true);
    frm.SetCurrentColor(RGBColor(0, 0, 254));
    Press(CellPoint(0, 1));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(beat->GetRaw(r, 1), (TCellRGB{0, 0, 127})) << r;
    Release(CellPoint(0, 1));

    // Undo brings the beat back step by step; the undo action follows the journal.
    frm.ApplicationEvents1Idle();
    EXPECT_TRUE(frm.ActionUndo->isEnabled());
    frm.ActionUndo->trigger();
    // Undoing the last press, the column fill, blackens (2, 1), a cell no row stroke touched.
    EXPECT_EQ(beat->GetRaw(2, 1), (TCellRGB{0, 0, 0}));
    frm.ApplicationEvents1Idle();
    EXPECT_TRUE(frm.ActionRedo->isEnabled());
}

TEST_F(ProgramWindow, OpeningAFileAsALayerDuringACopyIsRefusedWithoutAnEmptyLayer) {
    // (Painting waits for a running copy: see CopyWhileReplacingTest.)
    Section().Add(TFrameData::Create(4, 5));
    frm.UpdateBeatRange();
    // The copy's worker is held until the end, so the copy runs throughout.
    std::atomic<bool> release{false};
    // The hook spins until release is set, holding the copy's worker so the copy stays running.
    frm.Engine->CopyHoldHook = [&release] {
        while (!release)
            std::this_thread::yield();
    };
    ASSERT_TRUE(frm.Engine->CopyFrames(0, 1));
    ui.FileAnswers.push_back({QStringLiteral("any.tol")});
    // Opening as a layer while the copy runs is refused with a message, and no layer is added.
    frm.N37Click();
    EXPECT_EQ(frm.Engine->LayerCount(), 1);
    EXPECT_EQ(ui.LastText(), "正在复制节拍,请稍后再试");
    // Release comes before WaitForCopy: the worker spins in the hook, so waiting first would never
    // return, and the hook is cleared only after the worker is done.
    release = true;
    frm.Engine->WaitForCopy();
    frm.Engine->CopyHoldHook = nullptr;
}

TEST_F(ProgramWindow, BlockDragIsNormalisedAndSwitchesTheCommandGroups) {
    Section().Add(TFrameData::Create(4, 5));
    layer->RebuildFrameList();
    EXPECT_TRUE(frm.ActionCopy->isEnabled());
    EXPECT_FALSE(frm.BlockCopyAction->isEnabled());
    // BlockSetAction starts block selection and disables itself while it runs.
    frm.BlockSetAction->trigger();
    EXPECT_FALSE(frm.BlockSetAction->isEnabled());
    // The drag starts at (3, 4), passes beyond the grid where the cell is clamped, and ends at (1,
    // 1); normalising gives left 1, top 1, right 4, bottom 3.
    Press(CellPoint(3, 4));
    Move(CellPoint(1, 1));
    Move(frm.ImgView->BitmapToViewPoint(QPointF(500, 500))); // beyond the grid: clamped
    Move(CellPoint(1, 1));
    Release(CellPoint(1, 1));
    EXPECT_TRUE(frm.BlockActive);
    EXPECT_EQ(frm.BlockRect, (TGridRect{1, 1, 4, 3}));
    EXPECT_FALSE(frm.ActionCopy->isEnabled());
    EXPECT_TRUE(frm.BlockCopyAction->isEnabled());
    EXPECT_TRUE(frm.Timer2->isActive());

    // With a block, painting stays inside it and the right button opens the block popup.
    frm.SetCurrentColor(RGBColor(0, 254, 0));
    // (0, 0) lies outside the block, so painting it leaves it black.
    Press(CellPoint(0, 0));
    EXPECT_EQ(Section().GetFrame(0)->GetRaw(0, 0), (TCellRGB{0, 0, 0}));
    Release(CellPoint(0, 0));
    Press(CellPoint(2, 2), Qt::RightButton);
    EXPECT_TRUE(frm.PopupMenu1->isVisible());
    frm.PopupMenu1->hide();
}

TEST_F(ProgramWindow, CtrlSelectionAndCtrlA) {
    Section().Add(TFrameData::Create(4, 5));
    Press(CellPoint(0, 1), Qt::LeftButton, Qt::ControlModifier);
    // Ctrl with the left button starts selection mode 2 instead of painting.
    EXPECT_EQ(frm.MouseMode, 2);
    Move(CellPoint(2, 3), Qt::ControlModifier);
    // From (0, 1) to (2, 3): the panel shows the pointer cell one-based, row 3 column 4, and the
    // span of 3 columns by 3 rows.
    EXPECT_EQ(frm.PanelText(1), "行:3,列:4,宽:3,高:3");
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    // Releasing Ctrl ends the selection, stored as left 1, top 0, right 3, bottom 2.
    frm.ImgViewKeyUp(&up);
    EXPECT_EQ(frm.SelectRect, (TGridRect{1, 0, 3, 2}));
    QKeyEvent all(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A, handled on key release, selects the whole 4 x 5 grid, right 4 and bottom 3.
    frm.ImgViewKeyUp(&all);
    EXPECT_EQ(frm.SelectRect, (TGridRect{0, 0, 4, 3}));
}

TEST_F(ProgramWindow, AddFramesAppendsClippedBeats) {
    // Two frames of 2 x 2 over a rectangle hanging past the right edge: only its inside is painted.
    const TColor w = RGBColor(254, 254, 254);
    std::vector<std::vector<std::vector<TColor>>> frames(2, {{w, w}, {w, w}});
    // Frame columns start at the rectangle's left, grid column 4; their second column would be
    // column 5, outside the 5-column grid, so each frame paints only column 4 of rows 1 and 2.
    frm.AddFrames(frames, TGridRect{4, 1, 5, 2});
    ASSERT_EQ(Section().Count(), 2);
    EXPECT_EQ(Section().GetFrame(1)->GetColor(1, 4), w);
    EXPECT_EQ(Section().GetFrame(1)->GetColor(1, 3), 0u);
    // Two appended beats give a beat scroll range up to index 1.
    EXPECT_EQ(frm.ScrollBar1->maximum(), 1);
    // A frame with too few rows fills what it has.
    frm.AddFrames({{{w}}}, TGridRect{0, 0, 1, 1});
    // The one-cell frame paints (0, 0) only, leaving (1, 1) of the 2 x 2 rectangle black.
    EXPECT_EQ(Section().Count(), 3);
    EXPECT_EQ(Section().GetFrame(2)->GetColor(0, 0), w);
    EXPECT_EQ(Section().GetFrame(2)->GetColor(1, 1), 0u);
}

TEST_F(ProgramWindow, ColourLabelsByBaseColourCount) {
    struct Case {
        int count, base, quick;
        TColor lastQuick;
    } cases[] = {{1, 1, 2, 0}, {2, 2, 4, 0}, {3, 3, 8, 0}};
    for (const Case& c : cases) {
        layer->ColorCount = c.count;
        frm.SetupColorLabels();
        int base = 0, quick = 0;
        for (auto* l : frm.LabJS)
            base += l->isVisibleTo(&frm);
        for (auto* l : frm.LabHc)
            quick += l->isVisibleTo(&frm);
        EXPECT_EQ(base, c.base) << c.count;
        EXPECT_EQ(quick, c.quick) << c.count;
        EXPECT_EQ(frm.LabHc[c.quick - 1]->Color(), c.lastQuick);
    }
    // After the loop, with 3 base colours, the second quick label holds yellow.
    EXPECT_EQ(frm.LabHc[1]->Color(), RGBColor(255, 255, 0));
}

TEST_F(ProgramWindow, PaletteStripPicksByGeometryAndWrapsNextColour) {
    // Without a loaded palette the strip button asks for one, unchecks itself and leaves no next
    // colour.
    frm.SpeedButton2->setChecked(true);
    frm.SpeedButton2Click();
    EXPECT_EQ(ui.LastText(), "请载入调色盘");
    EXPECT_FALSE(frm.SpeedButton2->isChecked());
    EXPECT_EQ(frm.NextPaletteColor(), 0u);

    // More colours than the strip has pixels: every click still picks one.
    frm.FPalette.assign(1000, 0);
    frm.FPalette[999] = RGBColor(1, 2, 3);
    // With 1000 colours, a click at x = 352 still lands on a valid index, 997.
    frm.Image2MouseDown(Qt::LeftButton, QPoint(352, 5));
    EXPECT_EQ(frm.PaletteIndex, 997);
    frm.FPalette = {RGBColor(255, 0, 0), RGBColor(0, 255, 0), RGBColor(0, 0, 255)};
    // With three colours, x = 200 picks the middle one and makes it the current colour.
    frm.Image2MouseDown(Qt::LeftButton, QPoint(200, 5));
    EXPECT_EQ(frm.PaletteIndex, 1);
    EXPECT_EQ(frm.CurrentColor(), RGBColor(0, 255, 0));
    // Stepping from index 1 gives 2, then wraps back to 0, red.
    frm.NextPaletteColor();
    EXPECT_EQ(frm.NextPaletteColor(), RGBColor(255, 0, 0));
}

TEST_F(ProgramWindow, PlaybackTimerAndZoomBox) {
    for (int i = 0; i < 3; ++i)
        Section().Add(TFrameData::Create(4, 5));
    frm.UpdateBeatRange();
    // Three beats give a scroll range of 0 to 2.
    EXPECT_EQ(frm.ScrollBar1->maximum(), 2);
    frm.SpinEdit1->setValue(5);
    // A speed of 5 sets a 50 ms interval.
    EXPECT_EQ(frm.Timer1->interval(), 50);
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        // Each tick advances one beat and wraps after the last: 1, 2, 0, 1; the beat box then
        // shows beat 1 one-based as "2".
        frm.Timer1Timer();
        shown.push_back(frm.CurrentBeat());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(frm.Edit1->text(), "2");

    // Typed zoom text takes effect while typing; 3000% is out of range and keeps 4.0.
    frm.ScaleCombo->setEditText("  400%");
    EXPECT_DOUBLE_EQ(frm.ImgView->Scale(), 4.0);
    frm.ScaleCombo->setEditText("3000%");
    EXPECT_DOUBLE_EQ(frm.ImgView->Scale(), 4.0);
    // Once the typing ends a refused zoom gives way to the zoom in use, and the list keeps its items.
    for (const char* typed : {"3000%", "1e9"}) {
        frm.ScaleCombo->setEditText(typed);
        // Both end-of-edit signals are emitted, as Enter and then focus loss would; afterwards the
        // text shows the zoom in use and the list still holds its 8 items.
        emit frm.ScaleCombo->lineEdit()->returnPressed();
        emit frm.ScaleCombo->lineEdit()->editingFinished();
        EXPECT_EQ(frm.ScaleCombo->currentText(), "400%") << typed;
    }
    EXPECT_EQ(frm.ScaleCombo->count(), 8);
    // A wheel step of -1 zooms in by 1.1: 4.0 becomes 4.4, shown as 440%.
    frm.ImgViewMouseWheel(-1);
    EXPECT_NEAR(frm.ImgView->Scale(), 4.4, 1e-9);
    EXPECT_EQ(frm.ScaleCombo->currentText(), "440%");
}

TEST_F(ProgramWindow, StatusPanelsShowCellAndLevels) {
    auto beat = TFrameData::Create(4, 5);
    // Raw (127, 34, 0) shows levels 7, 2 and 0 in the second panel, while the first shows the
    // hovered cell one-based.
    beat->SetRaw(2, 3, TCellRGB{127, 34, 0});
    Section().Add(std::move(beat));
    Move(CellPoint(2, 3));
    EXPECT_EQ(frm.PanelText(1), "行:3,列:4");
    EXPECT_EQ(frm.PanelText(2), "红为:7,绿为:2,蓝为:0");
}

TEST_F(ProgramWindow, BeatViewLayerShowsBlankWiringOrCurrentBeat) {
    // With no beats the view shows the layer's blank frame; with beats, the current beat; with
    // ShowWiringFrame set, the wiring frame.
    EXPECT_EQ(frm.BeatLayer->ShownFrame(), &layer->BlankFrame);
    Section().Add(TFrameData::Create(4, 5));
    Section().Add(TFrameData::Create(4, 5));
    frm.UpdateBeatRange();
    frm.SetCurrentBeat(1);
    EXPECT_EQ(frm.BeatLayer->ShownFrame(), Section().GetFrame(1));
    layer->WiringFrame = TFrameData::Create(4, 5);
    layer->ShowWiringFrame = true;
    EXPECT_EQ(frm.BeatLayer->ShownFrame(), layer->WiringFrame.get());

    // A cell's colour reaches the screen at its place.
    layer->ShowWiringFrame = false;
    Section().GetFrame(1)->SetColor(2, 3, RGBColor(254, 0, 0));
    // The cell is painted (254, 0, 0) and stored as raw 127, yet the canvas pixel at its centre
    // reads (254, 0, 0) again while the neighbour stays black.
    frm.RedrawGrid();
    const QImage& canvas = frm.ImgView->Canvas();
    EXPECT_EQ(canvas.pixelColor(CellPoint(2, 3)), QColor(254, 0, 0));
    EXPECT_EQ(canvas.pixelColor(CellPoint(2, 2)), QColor(0, 0, 0));
}

TEST_F(ProgramWindow, DirectionButtonsShowTheGlyphsOfTheEffectKind) {
    // The buttons of D, A, S and W: the directions right, left, down and up.
    const QAction* actions[4] = {frm.ActionRight, frm.ActionLeft, frm.ActionDown, frm.ActionUp};
    QToolButton* buttons[4] = {};
    // Each direction button is found in the second tool bar by its default action.
    for (QToolButton* b : frm.ToolBar2->findChildren<QToolButton*>())
        for (int d = 0; d < 4; ++d)
            if (b->defaultAction() == actions[d]) buttons[d] = b;
    for (QToolButton* b : buttons)
        ASSERT_NE(b, nullptr);
    // "移动", "交错移动" and "V型移动" share the plain arrows; the other kinds have their own.
    const int sets[8] = {0, 1, 0, 3, 4, 5, 6, 0};
    std::vector<QImage> shown[8];
    // Starting at 3 means even kind 0 is selected through a real change, since Qt emits no change
    // signal for the index a combo already holds.
    for (int kind : {3, 0, 1, 2, 4, 5, 6, 7}) {
        frm.ComboBox1->setCurrentIndex(kind);
        for (int d = 0; d < 4; ++d) {
            const QImage glyph = DialogKit::GlyphIcon(DirectionGlyph(sets[kind], d)).pixmap(28, 16).toImage();
            EXPECT_EQ(buttons[d]->icon().pixmap(28, 16).toImage(), glyph) << kind << " " << d;
            // Screen grabs are kept so the final loop can check the buttons look different exactly
            // when their glyph sets differ.
            shown[kind].push_back(buttons[d]->grab().toImage());
        }
    }
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
            EXPECT_EQ(shown[a] == shown[b], sets[a] == sets[b]) << a << " " << b;
}

TEST_F(ProgramWindow, BlockOutlineShowsAllFourEdges) {
    Section().Add(TFrameData::Create(4, 5));
    layer->RebuildFrameList();
    frm.UpdateBeatRange();
    frm.RedrawGrid();
    const QImage before = frm.ImgView->Canvas().copy();
    // The block covers columns 1 to 3 and rows 1 to 2, bounded by bitmap points (10, 10) and (40,
    // 30).
    const TGridRect block{1, 1, 3, 2};
    frm.DrawBlockFrame(block);
    const QImage after = frm.ImgView->Canvas().copy();
    // The view pixels of the grid lines around the block.
    const QPoint a = frm.ImgView->BitmapToViewPoint(QPointF(10, 10));
    const QPoint b = frm.ImgView->BitmapToViewPoint(QPointF(40, 30));
    EXPECT_EQ(WindowCheck::UnseenEdges(before, after, a, b), QStringList());
    // Drawn again, it is gone.
    frm.DrawBlockFrame(block);
    // A second draw of the same outline restores the exact canvas.
    EXPECT_EQ(frm.ImgView->Canvas(), before);
}

TEST_F(ProgramWindow, StatusTextsAreNotCut) {
    const QString texts[7] = {{},
                              QStringLiteral("行:3000,列:3000,宽:3000,高:3000"),
                              QStringLiteral("红为:7,绿为:7,蓝为:7"),
                              {},
                              {},
                              {},
                              QStringLiteral("红路:未定义,绿路:未定义,蓝路:未定义  共20000路 最后网格行:3000,列:3000")};
    frm.resize(1600, 700); // as wide as a maximised window
    for (int i = 0; i < 7; ++i)
        frm.SetPanelText(i, texts[i]);
    QApplication::processEvents();
    // Only panels 1, 2 and 6 get text; each label's content width must fit its text's horizontal
    // advance.
    for (int i : {1, 2, 6}) {
        const QLabel* panel = frm.StatusPanels[i];
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text())) << i;
    }
}

TEST_F(ProgramWindow, MenusCarryEveryCommand) {
    // Every command of the table has its action with its caption, in a menu or tool bar.
    for (const auto& row : TProgramFrm::CommandTable()) {
        QAction* a = frm.Command(row.Command);
        ASSERT_NE(a, nullptr) << row.Caption;
        EXPECT_EQ(a->text(), QString::fromUtf8(row.Caption));
        // The window itself is excluded, so only a menu, tool bar or other holder of the action
        // counts.
        const auto shown = a->associatedObjects();
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](QObject* o) { return o != &frm; }))
            << row.Caption;
    }
    EXPECT_EQ(frm.ActionUndo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(frm.windowTitle(), "网格程序");
}

TEST_F(ProgramWindow, BeatsAddedToAnEmptyProgramShowInTheBeatBox) {
    frm.UpdateBeatRange();
    EXPECT_EQ(frm.Edit1->text(), "0");
    // As "自动花样" fills an empty program: the beat box names the first beat at once.
    std::vector<std::vector<std::vector<TColor>>> frames(
        3, std::vector<std::vector<TColor>>(4, std::vector<TColor>(5)));
    // Three black 4 x 5 frames over the whole layer: the view stays on beat 0, the range becomes 0
    // to 2 and the beat box shows 1.
    frm.AddFrames(frames, layer->WholeRect());
    EXPECT_EQ(frm.ScrollBar1->value(), 0);
    EXPECT_EQ(frm.ScrollBar1->maximum(), 2);
    EXPECT_EQ(frm.Edit1->text(), "1");
}

TEST_F(ProgramWindow, TheCtrlSelectionIsFramedOnTheEdgesOfItsCells) {
    Section().Add(TFrameData::Create(4, 5));
    frm.RedrawGrid();
    // The unframed canvas is kept so framed can return the bounding box of every pixel changed
    // since.
    const QImage before = frm.ImgView->Canvas().copy();
    // The box of the pixels that differ from the canvas without a frame.
    auto framed = [&] {
        const QImage& now = frm.ImgView->Canvas();
        QRect box;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                if (now.pixel(x, y) != before.pixel(x, y)) box |= QRect(x, y, 1, 1);
        return box;
    };
    // Cells (1, 1) to (1, 3): one row, from the first pixel inside the cells to the last.
    const QPoint p1 = frm.ImgView->BitmapToViewPoint(QPointF(10, 10));
    const QPoint p2 = frm.ImgView->BitmapToViewPoint(QPointF(40, 20));
    // The frame lies one pixel inside the grid lines: cells (1, 1) to (1, 3) span bitmap x 10 to
    // 40 and y 10 to 20, so the changed box runs from p1 + (1, 1) to p2 - (1, 1).
    const QRect expected(QPoint(p1.x() + 1, p1.y() + 1), QPoint(p2.x() - 1, p2.y() - 1));
    Press(CellPoint(1, 1), Qt::LeftButton, Qt::ControlModifier);
    Move(CellPoint(1, 2), Qt::ControlModifier);
    // The pointer lands off-centre in (1, 3), and the frame still follows whole cells.
    Move(CellPoint(1, 3) + QPoint(3, 2), Qt::ControlModifier);
    EXPECT_EQ(framed(), expected) << "while dragging";
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    frm.ImgViewKeyUp(&up);
    EXPECT_EQ(frm.SelectRect, (TGridRect{1, 1, 3, 1}));
    EXPECT_EQ(framed(), expected) << "the finished selection";
    // Dragged backwards and past the grid: the frame still runs on cell edges, inside the grid.
    frm.RedrawGrid();
    // After the redraw clears the first frame, the press lands past cell (3, 4) and is clamped to
    // it; dragging back to (2, 1) gives rows 2 to 3 and columns 1 to 4, bitmap x 10 to 50 and y 20
    // to 40.
    Press(CellPoint(3, 4) + QPoint(30, 30), Qt::LeftButton, Qt::ControlModifier);
    Move(CellPoint(2, 1), Qt::ControlModifier);
    const QPoint q1 = frm.ImgView->BitmapToViewPoint(QPointF(10, 20));
    const QPoint q2 = frm.ImgView->BitmapToViewPoint(QPointF(50, 40));
    EXPECT_EQ(framed(), QRect(QPoint(q1.x() + 1, q1.y() + 1), QPoint(q2.x() - 1, q2.y() - 1)));
    frm.ImgViewKeyUp(&up);
    EXPECT_EQ(frm.SelectRect, (TGridRect{1, 2, 4, 3}));
}

TEST_F(ProgramWindow, ANewProgramDropsTheOldFileNameFromTheTitle) {
    // Marked saved so the new-program command asks no save question.
    frm.MarkGridSaved();
    frm.setWindowTitle(QStringLiteral("网格编程[old.tol]"));
    // The hook accepts the new-program dialog through its OK handler instead of showing it.
    frm.DialogHook = [](QDialog& d) {
        qobject_cast<TNewFrm*>(&d)->OkButtonClick();
        return int(QDialog::Accepted);
    };
    // A new program leaves a single layer and drops the file name from the title.
    frm.N2Click();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("网格程序"));
    EXPECT_EQ(frm.Engine->LayerCount(), 1);
    // A layer added beside the program keeps the file's name.
    frm.setWindowTitle(QStringLiteral("网格编程[old.tol]"));
    frm.N36Click();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("网格编程[old.tol]"));
    EXPECT_EQ(frm.Engine->LayerCount(), 2);
}

// The first tool bar's "新建" and "打开" run the file menu's "新建动画层" and "打开文件(&O)".
TEST_F(ProgramWindow, NewAndOpenToolButtonsRunTheFileCommands) {
    // Marked saved so neither command asks a save question first.
    frm.MarkGridSaved();
    int newDialogs = 0;
    // Every dialog is rejected; only new-program dialogs are counted.
    frm.DialogHook = [&](QDialog& d) {
        newDialogs += qobject_cast<TNewFrm*>(&d) != nullptr;
        return int(QDialog::Rejected);
    };
    auto* newButton = frm.ToolBar1->findChild<QToolButton*>(QStringLiteral("ToolNew"));
    auto* openButton = frm.ToolBar1->findChild<QToolButton*>(QStringLiteral("ToolOpen"));
    ASSERT_NE(newButton, nullptr);
    ASSERT_NE(openButton, nullptr);
    EXPECT_EQ(newButton->text(), QStringLiteral("新建"));
    EXPECT_EQ(openButton->text(), QStringLiteral("打开"));
    newButton->click();
    EXPECT_EQ(newDialogs, 1);
    // Open hands the grid filter to the host, and the layer count stays 1.
    openButton->click();
    EXPECT_EQ(ui.Filters, QStringList{ProgramLogic::GridOpenFilter()});
    EXPECT_EQ(frm.Engine->LayerCount(), 1);
}
