/*
 * Tests reading and writing grid files through TGridDocument and TFrameDataLayer, using fixture
 * files under tol/ and in-memory streams. The Doc fixture connects a scripted UI and a progress
 * recorder to a document with one empty layer. Its Beats lists the current section's beat
 * pointers, so tests can tell whether beat objects were reused or replaced. The cases cover
 * byte-exact export and its size refusals, and loading into the current section or into a new one
 * while other sections are resized to the file's grid. They also cover refusal of short and
 * truncated files without side effects, loading several files with a warning for skipped ones, and
 * the header helpers.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/Errors.h"
#include "platform/ScriptedHostUi.h"
#include "studio/grid/GridDocument.h"
#include "support/TestFiles.h"

namespace {

QString Tol(const char* name) {
    return TestFiles::Fixture(QStringLiteral("tol/%1").arg(name));
}

// Copies a beat's raw cell bytes, three per cell, so that cell contents can be compared as a byte
// vector.
std::vector<uint8_t> Cells(const TFrameData& f) {
    return {f.Data(), f.Data() + f.ByteSize()};
}

// A document with one layer whose current section holds the given file's beats.
struct Doc {
    TGridDocument d;
    std::vector<int> progress;
    ScriptedHostUi ui;
    Doc() {
        d.Ui = &ui;
        d.OnProgress = [this](int p) { progress.push_back(p); };
        // Starts with a 0 x 0 layer for the loads to fill; each load gives the layer the file's
        // grid size.
        d.NewLayer(0, 0);
    }
    TFrameDataLayer& Layer() { return *d.CurrentLayer(); }
    TSection& Section() { return *Layer().CurrentSection(); }
    // These are pointers, not copies, so equal lists mean the same beat objects.
    std::vector<TFrameData*> Beats() { return {Section().begin(), Section().end()}; }
};

} // namespace

TEST(GridFile, ExportWritesTheBlockByteForByte) {
    TFrameDataLayer layer;
    layer.SetRows(1);
    layer.SetCols(2);
    layer.CellHeight = layer.CellWidth = 10;
    layer.ColorCount = 3;
    auto s = std::make_unique<TSection>();
    auto a = TFrameData::Create(1, 2), b = TFrameData::Create(1, 2);
    a->SetColor(0, 0, 0x0000FF);
    a->SetColor(0, 1, 0x00FF00);
    b->SetColor(0, 0, 0xFF0000);
    b->SetColor(0, 1, 0xFFFFFF);
    s->Add(std::move(a));
    layer.AddSection(std::move(s));
    auto second = std::make_unique<TSection>(); // the beats of every section are written in order
    second->Current = false;
    second->Add(std::move(b));
    layer.AddSection(std::move(second));
    std::vector<int> progress;
    layer.OnProgress = [&](int p) { progress.push_back(p); };

    TMemoryStream out;
    layer.ExportToStream(out);
    EXPECT_EQ(out.Data(), TestFiles::ReadAll(Tol("two_beats_1x2.tol")));
    // There is one progress report per beat, 0 and 50 for the two beats.
    EXPECT_EQ(progress, (std::vector<int>{0, 50}));

    QTemporaryDir dir;
    const QString name = dir.filePath("out.tol");
    // The file starts with other contents, so the comparison shows that export replaces them.
    TestFiles::WriteAll(name, {'o', 'l', 'd'});
    ScriptedHostUi ui;
    layer.ExportToFile(name, &ui);
    EXPECT_EQ(TestFiles::ReadAll(name), TestFiles::ReadAll(Tol("two_beats_1x2.tol")));
    // Export enters one busy state and leaves it again.
    EXPECT_EQ(ui.BusyCount, 1);
    EXPECT_EQ(ui.BusyDepth, 0);

    // Sizes the header cannot hold are refused before anything is written; the old file stays.
    for (int which = 0; which < 4; ++which) {
        TFrameDataLayer big;
        big.SetRows(which == 0 ? 65536 : 1);
        big.SetCols(which == 1 ? 70000 : 1);
        big.CellHeight = which == 2 ? 65536 : 1;
        big.CellWidth = which == 3 ? -1 : 1;
        TestFiles::WriteAll(name, {'o', 'l', 'd'});
        // The four cases are 65536 rows, 70000 columns, a cell height of 65536 and a cell width of
        // -1.
        EXPECT_THROW(big.ExportToFile(name, &ui), ERefused) << which;
        EXPECT_EQ(TestFiles::ReadAll(name), (std::vector<uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(ui.BusyDepth, 0);
    }
}

TEST(GridFile, BeatCountsAboveSixteenBitsAreWrittenInFull) {
    TFrameDataLayer layer;
    layer.SetRows(1);
    layer.SetCols(1);
    auto s = std::make_unique<TSection>();
    for (int i = 0; i < 70000; ++i)
        s->Add(TFrameData::Create(1, 1));
    layer.AddSection(std::move(s));
    TMemoryStream out;
    layer.ExportToStream(out);
    // The expected size is a 14-byte fixed part plus three bytes for each 1 x 1 beat.
    ASSERT_EQ(out.GetSize(), 14 + 70000 * 3);
    EXPECT_EQ(std::vector<uint8_t>(out.Data().begin(), out.Data().begin() + 8),
              (std::vector<uint8_t>{0x00, 0x01, 0x11, 0x70, 0x00, 0x01, 0x00, 0x01}));
}

TEST(GridFile, ReadIntoTheCurrentSection) {
    // Three beats over five: beats 3 and 4 go, the first three objects stay with the file's cells.
    Doc doc;
    doc.d.LoadGridFile(Tol("five_beats_2x2.tol"));
    auto five = doc.Beats();
    doc.progress.clear();
    doc.d.LoadGridFile(Tol("three_beats_2x2.tol"));
    auto three = doc.Beats();
    ASSERT_EQ(three.size(), 3u);
    // The first three beat objects are those from the earlier five-beat load, now holding the new
    // file's cells.
    EXPECT_EQ(std::vector<TFrameData*>(five.begin(), five.begin() + 3), three);
    EXPECT_EQ(Cells(*three[2]), std::vector<uint8_t>(12, 3));
    // The three beats report progress as 0, 33 and 67.
    EXPECT_EQ(doc.progress, (std::vector<int>{0, 33, 67}));
    TFrameDataLayer& l = doc.Layer();
    EXPECT_EQ(l.Rows(), 2);
    EXPECT_EQ(l.Cols(), 2);
    EXPECT_EQ(l.CellHeight, 16);
    EXPECT_EQ(l.CellWidth, 12);
    EXPECT_EQ(l.ColorCount, 2);
    EXPECT_EQ(l.ScanType, 1);

    // Five over three: three reused, two appended; progress of the appended part starts again.
    doc.progress.clear();
    doc.d.LoadGridFile(Tol("five_beats_2x2.tol"));
    auto again = doc.Beats();
    ASSERT_EQ(again.size(), 5u);
    EXPECT_EQ(std::vector<TFrameData*>(again.begin(), again.begin() + 3), three);
    // The last appended beat holds the final cells of the five-beat file.
    EXPECT_EQ(Cells(*again[4]), std::vector<uint8_t>(12, 0x24));
    EXPECT_EQ(doc.progress, (std::vector<int>{0, 20, 40, 0, 50}));

    // A file without beats empties the section; so does a header with 0 rows.
    doc.d.LoadGridFile(Tol("no_beats_2x2.tol"));
    EXPECT_EQ(doc.Section().Count(), 0);
    doc.d.LoadGridFile(Tol("five_beats_2x2.tol"));
    doc.d.LoadGridFile(Tol("zero_rows.tol"));
    EXPECT_EQ(doc.Section().Count(), 0);
    // The section is emptied while the layer takes the header's 0 rows and 7 columns.
    EXPECT_EQ(l.Rows(), 0);
    EXPECT_EQ(l.Cols(), 7);

    // A file of several blocks: only the first is read.
    doc.d.LoadGridFile(Tol("two_blocks_2x2.tol"));
    ASSERT_EQ(doc.Section().Count(), 1);
    EXPECT_EQ(Cells(*doc.Section().GetFrame(0)),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(GridFile, ReadWithoutCurrentSectionAddsOneAndResizesTheOthers) {
    Doc doc;
    TFrameDataLayer& l = doc.Layer();
    doc.d.LoadGridFile(Tol("one_beat_3x1.tol"));
    l.DeselectSections();
    doc.progress.clear();
    // With no section current, the load adds a new current section after the existing one.
    doc.d.LoadGridFile(Tol("three_beats_2x2.tol"));
    ASSERT_EQ(l.Count(), 2);
    EXPECT_FALSE(l.GetSection(0)->Current);
    EXPECT_EQ(l.CurrentSection(), l.GetSection(1));
    EXPECT_EQ(l.CurrentSection()->Count(), 3);
    EXPECT_EQ(doc.progress, (std::vector<int>{0, 33, 67}));
    // The 3 x 1 beat of the other section is now 2 x 2: column 0 of rows 0 and 1 kept.
    TFrameData* old = l.GetSection(0)->GetFrame(0);
    EXPECT_EQ(old->Rows(), 2);
    EXPECT_EQ(old->Cols(), 2);
    // The kept cells stay and the new cells are black, stored row by row with three bytes per
    // cell.
    EXPECT_EQ(Cells(*old), (std::vector<uint8_t>{127, 127, 127, 0, 0, 0, 64, 64, 64, 0, 0, 0}));

    TGridDocument empty;
    TMemoryStream in(TestFiles::ReadAll(Tol("three_beats_2x2.tol")));
    // A document with no layer refuses to read.
    EXPECT_THROW(empty.ReadGridStream(in), ERefused);
}

TEST(GridFile, GridWithoutColumnsResizesTheOtherSections) {
    // The other section's beats become 2 x 0: no cell to keep, and no cell buffer to copy to.
    Doc doc;
    TFrameDataLayer& l = doc.Layer();
    doc.d.LoadGridFile(Tol("one_beat_3x1.tol"));
    l.DeselectSections();
    TMemoryStream in(std::vector<uint8_t>{0, 0, 0, 4, 0, 2, 0, 0, 0, 8, 0, 8, 3, 0});
    doc.d.ReadGridStream(in);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.CurrentSection()->Count(), 0);
    const TFrameData* old = l.GetSection(0)->GetFrame(0);
    EXPECT_EQ(old->Rows(), 2);
    EXPECT_EQ(old->Cols(), 0);
    EXPECT_EQ(old->ByteSize(), 0);
    // And back to a grid with cells: black cells, the old ones are gone.
    doc.d.LoadGridFile(Tol("two_beats_1x2.tol"));
    EXPECT_EQ(Cells(*l.GetSection(0)->GetFrame(0)), std::vector<uint8_t>(6, 0));
}

TEST(GridFile, ShortOrTruncatedFilesChangeNothing) {
    Doc doc;
    doc.d.LoadGridFile(Tol("five_beats_2x2.tol"));
    auto before = doc.Beats();
    for (const char* name : {"truncated_3_of_2x2.tol", "short_header.tol"}) {
        EXPECT_THROW(doc.d.LoadGridFile(Tol(name)), EFormatError) << name;
        // The beat pointers, the cells and the layer's cell height are all as they were before the
        // failed load.
        EXPECT_EQ(doc.Beats(), before) << name;
        EXPECT_EQ(Cells(*before[4]), std::vector<uint8_t>(12, 0x24));
        EXPECT_EQ(doc.Layer().CellHeight, 16);
    }
    try {
        doc.d.LoadGridFile(Tol("truncated_3_of_2x2.tol"));
    } catch (const EFormatError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("网格文件不完整: 文件头说明有3拍, 文件只包含1拍"));
    }
    // Every truncation of a good file is refused the same way.
    const auto good = TestFiles::ReadAll(Tol("three_beats_2x2.tol"));
    // Every prefix of the file, from empty up to one byte short of the whole, throws EFormatError.
    for (size_t n = 0; n < good.size(); ++n) {
        TMemoryStream in(std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
        EXPECT_THROW(doc.d.ReadGridStream(in), EFormatError) << n;
    }
    EXPECT_EQ(doc.Beats(), before);
    // A missing file raises an open error, not a format error.
    EXPECT_THROW(doc.d.LoadGridFile(QStringLiteral("/nonexistent/x.tol")), EFOpenError);

    // A grid of 65535 x 65535 without beats would still size the layer's frames: refused.
    TMemoryStream huge(std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 8, 0, 8, 3, 0});
    EXPECT_THROW(doc.d.ReadGridStream(huge), EFormatError);
    // The layer keeps its 2 x 2 grid, and the blank frame stays 12 bytes, three per cell.
    EXPECT_EQ(doc.Layer().Rows(), 2);
    EXPECT_EQ(doc.Layer().BlankFrame.ByteSize(), 12);
}

TEST(GridFile, MultiFileOpenAppendsSameSizedFilesAndNamesTheOthers) {
    Doc doc;
    const QStringList names = {Tol("three_beats_2x2.tol"),    Tol("one_beat_3x1.tol"),
                               Tol("truncated_3_of_2x2.tol"), Tol("five_beats_2x2.tol"),
                               Tol("short_header.tol"),       QStringLiteral("/nonexistent/gone.tol")};
    const QStringList skipped = doc.d.LoadGridFiles(names);
    // The 3 x 1 file differs in grid size from the 2 x 2 files; the other skipped files are
    // truncated, short or missing.
    EXPECT_EQ(skipped, (QStringList{names[1], names[2], names[4], names[5]}));
    auto beats = doc.Beats();
    ASSERT_EQ(beats.size(), 8u);
    // Beats 0 to 2 come from the three-beat file and beats 3 to 7 from the five-beat file, in list
    // order.
    EXPECT_EQ(Cells(*beats[2]), std::vector<uint8_t>(12, 3));
    EXPECT_EQ(Cells(*beats[3]), std::vector<uint8_t>(12, 0x20));
    EXPECT_EQ(Cells(*beats[7]), std::vector<uint8_t>(12, 0x24));
    EXPECT_EQ(doc.progress.back(), 0);
    ASSERT_EQ(doc.ui.Messages.size(), 1u);
    // One warning lists each skipped file by its base name rather than its full path, each on its
    // own line.
    EXPECT_EQ(doc.ui.Messages[0].Text,
              QStringLiteral("以下文件的网格大小不同或文件不完整, 没有添加:\rone_beat_3x1.tol\r"
                             "truncated_3_of_2x2.tol\rshort_header.tol\rgone.tol"));
    EXPECT_EQ(doc.ui.Messages[0].Icon, TMsgIcon::Warning);

    // The static form works on a layer list kept elsewhere.
    TFrameDataLayers layers;
    layers.Reset();
    std::vector<int> seen;
    ScriptedHostUi ui;
    // The static form takes the layer list, a progress callback and a UI, and returns the skipped
    // names in the same way.
    EXPECT_EQ(TGridDocument::LoadGridFiles(
                  layers, {names[0], names[1], names[3]}, [&](int p) { seen.push_back(p); }, &ui),
              QStringList{names[1]});
    EXPECT_EQ(layers.CurrentLayer()->CurrentSection()->Count(), 8);
    EXPECT_EQ(seen.back(), 0);
    EXPECT_EQ(ui.Messages.size(), 1u);

    Doc one;
    // A single good file skips nothing and shows no message, and its progress still ends with 0.
    EXPECT_TRUE(one.d.LoadGridFiles({Tol("two_beats_1x2.tol")}).isEmpty());
    EXPECT_EQ(one.progress.back(), 0);
    EXPECT_EQ(one.Section().Count(), 2);
    EXPECT_TRUE(one.ui.Messages.empty());
    // An empty list returns no names.
    EXPECT_TRUE(one.d.LoadGridFiles({}).isEmpty());
}

TEST(GridFile, HeaderHelpers) {
    TMemoryStream two(TestFiles::ReadAll(Tol("two_blocks_2x2.tol")));
    // SameGridSize compares the rows and columns in the header, and a stream too short to hold
    // them gives false.
    EXPECT_TRUE(TGridDocument::SameGridSize(two, 2, 2));
    EXPECT_FALSE(TGridDocument::SameGridSize(two, 2, 3));
    TMemoryStream tiny(std::vector<uint8_t>{0, 0, 0, 1, 0, 2, 0});
    EXPECT_FALSE(TGridDocument::SameGridSize(tiny, 2, 2));
    // Each swap reverses the byte order.
    EXPECT_EQ(TGridDocument::SwapInt32(0x01020304u), 0x04030201u);
    EXPECT_EQ(TGridDocument::SwapInt16(0xA1B2), 0xB2A1);

    // Appending reads the whole block; both blocks of the two-block file, one after the other.
    TSection s;
    two.SetPosition(0);
    // Each call reads one whole block and leaves the stream just after it, so the second call
    // reads the second block.
    TGridDocument::AppendGridStream(two, s);
    TGridDocument::AppendGridStream(two, s);
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.GetFrame(1)->GetRaw(1, 1), (TCellRGB{0x1A, 0x1B, 0x1C}));

    TMemoryStream cut(TestFiles::ReadAll(Tol("truncated_3_of_2x2.tol")));
    // A truncated block adds nothing to the section.
    EXPECT_THROW(TGridDocument::AppendGridStream(cut, s), EFormatError);
    EXPECT_EQ(s.Count(), 2);
}
