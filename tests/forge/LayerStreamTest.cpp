#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ForgeTestUtil.h"
#include "forge/FrameDataUnit.h"
#include "forge/ProgramFiles.h"
#include "forge/UndoUnit.h"
#include "platform/Errors.h"
#include "platform/ScriptedHostUi.h"
#include "platform/Stream.h"
#include "support/AllocationPeak.h"
#include "support/TestFiles.h"

using namespace forge;
using namespace ForgeTestUtil;

namespace {

using TBytes = std::vector<uint8_t>;

TBytes Concat(std::initializer_list<TBytes> parts) {
    TBytes out;
    for (const TBytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A block header with cell height 12, cell width 11, 2 base colours and gradient scan.
TBytes Header(uint8_t beats, uint8_t rows, uint8_t cols) {
    return {0, 0, 0, beats, 0, rows, 0, cols, 0, 0x0C, 0, 0x0B, 0x02, 0x01};
}

} // namespace

TEST(ForgeLayerStream, ReadsGeometryFromTheFirstHeaderAndBeatsFromTheSize) {
    QTemporaryDir dir;
    const QString name = dir.filePath("p.tol");
    struct Case {
        const char* Name;
        TBytes File;
        int Beats;
        TBeats Cells; // expected cells of the first beats
    };
    const Case cases[] = {
        {"header only", Header(0, 1, 2), 1, {{0, 0}}},
        {"one beat and a partial one",
         Concat({Header(1, 1, 2), {0, 1, 64, 127, 0, 1}, {5, 5}}),
         1,
         {{RGB(0, 3, 128), RGB(255, 0, 3)}}},
        // A file cut short opens with the whole beats it holds.
        {"five promised, one whole beat held",
         Concat({Header(5, 1, 2), {0, 1, 64, 127, 0, 1}, {5, 5, 5, 5, 5}}),
         1,
         {{RGB(0, 3, 128), RGB(255, 0, 3)}}},
        // Two blocks of 2 x 2 with one beat each: the second header is read as cell bytes.
        {"two blocks",
         Concat({Header(1, 2, 2), TBytes(12, 127), Header(1, 2, 2), TBytes(12, 1)}),
         3,
         {{RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
          {0, RGB(3, 0, 4), RGB(0, 4, 0), RGB(24, 0, 23)}}},
    };
    for (const Case& c : cases) {
        TestFiles::WriteAll(name, c.File);
        TLayers layers;
        TOldLayerStream stream(&layers);
        stream.LoadFromFile(name);
        ASSERT_EQ(layers.Count(), 1) << c.Name;
        const TLayer& layer = *layers.SelectedLayer();
        EXPECT_EQ(layer.Name, QStringLiteral("底管"));
        EXPECT_EQ(layer.FrameCount(), c.Beats) << c.Name;
        EXPECT_EQ(layer.CellHeight, 12);
        EXPECT_EQ(layer.CellWidth, 11);
        EXPECT_EQ(layer.BaseColors, 2);
        EXPECT_EQ(layer.ScanType, 1);
        for (size_t i = 0; i < c.Cells.size(); ++i)
            EXPECT_EQ(layer.GetFrame(int(i)).Data(), c.Cells[i]) << c.Name;
        EXPECT_EQ(layer.Placeholder(), c.Beats == 1 && c.File.size() < 20) << c.Name;
    }
}

// A file that ends before the size it had when opened (another program cut it meanwhile): the
// read fails with the words every reader gives a short read.
TEST(ForgeLayerStream, AFileEndingBeforeItsSizeGivesTheSharedShortReadText) {
    struct TShrunk : TOldLayerStream {
        using TOldLayerStream::TOldLayerStream;
        void Read(TStream& stream, int64_t size) {
            Size = size;
            ReadLayers(stream);
        }
    };
    QString shared;
    try {
        TMemoryStream().ReadByte();
    } catch (const EReadError& e) {
        shared = e.Message();
    }
    ASSERT_FALSE(shared.isEmpty());
    TLayers layers;
    TShrunk stream(&layers);
    // Two beats of 1 x 2 by the size, one in the stream.
    TMemoryStream memory(Concat({Header(2, 1, 2), TBytes(6, 1)}));
    try {
        stream.Read(memory, 14 + 12);
        ADD_FAILURE() << "a short read was taken";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), shared);
    }
}

TEST(ForgeLayerStream, WritesOneBlockPerLayer) {
    TLayers layers;
    TLayer& first = *layers.SelectedLayer();
    first.CellHeight = first.CellWidth = 10;
    first.BaseColors = 3;
    first.ScanType = 0;
    Fill(first, 1, 2, {{RGB(255, 254, 3), RGB(0, 2, 128)}, {RGB(1, 1, 1), 0}});
    TLayer& second = layers.AddLayer();
    second.CellHeight = 5;
    second.CellWidth = 4;
    second.BaseColors = 1;
    second.ScanType = 1;
    Fill(second, 1, 1, {{RGB(255, 0, 0)}});

    QTemporaryDir dir;
    const QString name = dir.filePath("w.tol");
    TOldLayerStream(&layers).SaveToFile(name);
    const TBytes expected = {0,   0,   0, 2, 0, 1,  0, 2, 0, 0x0A, 0, 0x0A, 3, 0, // first header
                             127, 127, 1, 0, 1, 64,                               // beat 0
                             0,   0,   0, 0, 0, 0,                                // beat 1
                             0,   0,   0, 1, 0, 1,  0, 1, 0, 5,    0, 4,    1, 1, // second header
                             127, 0,   0};
    EXPECT_EQ(TestFiles::ReadAll(name), expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"w.tol"});
}

TEST(ForgeProgramFiles, SizesBeyondSixteenBitsAreRefusedAndTheFileStays) {
    QTemporaryDir dir;
    const QString name = dir.filePath("p.tol");
    TestFiles::WriteAll(name, {1, 2, 3});
    const struct {
        const char* what;
        int rows, cols, cellHeight, cellWidth;
        bool saved;
    } cases[] = {
        // The first refusal finds no backup: the file goes aside and comes back.
        {"rows", 65536, 1, 1, 1, false},
        {"columns", 1, 65536, 1, 1, false},
        {"cell height", 1, 1, 65536, 1, false},
        {"cell width", 1, 1, 1, 0x10005, false},
        {"negative cell width", 1, 1, 1, -1, false},
        {"largest sizes", 1, 65535, 65535, 65535, true},
    };
    for (const auto& c : cases) {
        ScriptedHostUi ui;
        TLayers layers;
        TLayer& layer = *layers.SelectedLayer();
        layer.SetRows(c.rows);
        layer.SetCols(c.cols);
        layer.AddBlankFrame();
        layer.CellHeight = c.cellHeight;
        layer.CellWidth = c.cellWidth;
        const TBytes before = TestFiles::ReadAll(name);
        TProgramFiles files(layers, &ui);
        EXPECT_EQ(files.SaveProgram(name), c.saved) << c.what;
        if (c.saved) {
            const TBytes written = TestFiles::ReadAll(name);
            ASSERT_GE(written.size(), 14u);
            EXPECT_EQ(TBytes(written.begin() + 4, written.begin() + 12),
                      (TBytes{0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
            continue;
        }
        ASSERT_EQ(ui.Messages.size(), 1u) << c.what;
        EXPECT_EQ(ui.LastText(), QStringLiteral("网格程序文件的行数、列数和格子大小不能超过65535")) << c.what;
        EXPECT_EQ(ui.Messages[0].Caption, QStringLiteral("错误"));
        EXPECT_EQ(TestFiles::ReadAll(name), before) << c.what;
    }
}

// Each refused for what it holds, under a memory budget no machine has, and at a small cost.
TEST(ForgeProgramFiles, BadFilesAreRefusedAndLeaveTheProgramAsItWas) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.tol");
    TestFiles::WriteAll(good, Concat({Header(1, 1, 2), {1, 2, 3, 4, 5, 6}}));
    const QString bad = dir.filePath("bad.tol");
    std::vector<THostileProgram> badFiles = {
        {"empty", {}},
        {"short header", TBytes(10, 0)},
        {"no rows", Header(1, 0, 2)},
        {"no columns", Header(1, 2, 0)},
    };
    for (THostileProgram& p : HostilePrograms())
        badFiles.push_back(std::move(p));
    ScriptedHostUi ui;
    TLayers layers;
    TJournals journals;
    TProgramFiles files(layers, &ui, &journals);
    files.MemoryBudget = HostileMemoryBudget;
    ASSERT_TRUE(files.OpenProgram(good));
    TLayer* layer = layers.SelectedLayer();
    EXPECT_EQ(journals.Undo->Layer, layer);
    journals.Undo->Push(0, 1, TUndo::ukOverwriting);
    for (const THostileProgram& p : badFiles) {
        TestFiles::WriteAll(bad, p.Bytes);
        ui.Messages.clear();
        const TAllocationPeak peak;
        EXPECT_FALSE(files.OpenProgram(bad)) << p.What;
        if (TAllocationPeak::Measured()) {
            EXPECT_LE(peak.Bytes(), p.HeapCap) << p.What;
        }
        ASSERT_EQ(ui.Messages.size(), 1u) << p.What;
        EXPECT_EQ(ui.LastText(), p.Message) << p.What;
        EXPECT_EQ(ui.Messages[0].Caption, QStringLiteral("警告"));
        EXPECT_EQ(files.FileName, good) << p.What;
        EXPECT_EQ(layers.SelectedLayer(), layer) << p.What;
        EXPECT_EQ(Dump(*layer), (TBeats{{RGB(3, 4, 7), RGB(8, 11, 12)}})) << p.What;
        EXPECT_EQ(journals.Undo->Count(), 1) << p.What;
    }
    // The largest grid a user makes still opens without beats, with its blank beat.
    TestFiles::WriteAll(bad, ProgramHeader(0, 3000, 3000));
    ASSERT_TRUE(files.OpenProgram(bad));
    EXPECT_EQ(layers.SelectedLayer()->FrameCount(), 1);
    EXPECT_EQ(layers.SelectedLayer()->GetFrame(0).Cols(), 3000);
    EXPECT_TRUE(layers.SelectedLayer()->Placeholder());
    EXPECT_FALSE(files.OpenProgram(dir.filePath("missing.tol")));
    EXPECT_EQ(ui.BusyDepth, 0);
}

TEST(ForgeProgramFiles, WideAndTallProgramsOpenAndSaveWhileTheirBeatsFitInMemory) {
    QTemporaryDir dir;
    const QString name = dir.filePath("wide.tol");
    const QString saved = dir.filePath("saved.tol");
    const struct {
        int rows, cols, beats;
    } cases[] = {{1, 6000, 2}, {6000, 1, 2}, {65535, 1, 1}, {1, 65535, 0}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.rows) + " x " + std::to_string(c.cols);
        // Header (beat count, rows, columns, cell 12 x 11, 2 base colours, gradient) and beats
        // whose bytes count up, so every cell of the far end is told apart.
        TBytes file{0, 0, 0, uint8_t(c.beats), uint8_t(c.rows >> 8), uint8_t(c.rows), uint8_t(c.cols >> 8),
                    uint8_t(c.cols), 0, 0x0C, 0, 0x0B, 0x02, 0x01};
        const size_t cells = size_t(c.rows) * size_t(c.cols) * size_t(c.beats);
        for (size_t i = 0; i < cells * 3; ++i)
            file.push_back(uint8_t(i % 127));
        TestFiles::WriteAll(name, file);
        const uint64_t needed = ProgramMemory(c.beats, c.rows, c.cols);

        // One byte short of the memory its beats need: refused before any beat is made, the
        // program that was open stays, and the message says why.
        ScriptedHostUi ui;
        TLayers layers;
        Fill(*layers.SelectedLayer(), 1, 1, {{RGB(254, 0, 0)}});
        TProgramFiles files(layers, &ui);
        files.MemoryBudget = needed - 1;
        EXPECT_FALSE(files.OpenProgram(name)) << what;
        ASSERT_EQ(ui.Messages.size(), 1u) << what;
        EXPECT_EQ(ui.LastText(),
                  ProgramMemoryMessage(c.beats, c.rows, c.cols, needed, needed - 1)) << what;
        EXPECT_TRUE(ui.LastText().startsWith(QStringLiteral("内存不足"))) << what;
        EXPECT_EQ(ui.Messages[0].Caption, QStringLiteral("警告"));
        EXPECT_EQ(layers.SelectedLayer()->Rows(), 1) << what;

        // Exactly the memory: opened whole.
        files.MemoryBudget = needed;
        ASSERT_TRUE(files.OpenProgram(name)) << what;
        const TLayer& layer = *layers.SelectedLayer();
        EXPECT_EQ(layer.Rows(), c.rows) << what;
        EXPECT_EQ(layer.Cols(), c.cols) << what;
        EXPECT_EQ(layer.FrameCount(), std::max(c.beats, 1)) << what;
        if (c.beats > 0) {
            const auto level = [&](size_t i) { return TFrameData::FileToLevel(uint8_t(i % 127)); };
            const size_t last = size_t(c.rows) * size_t(c.cols) * size_t(c.beats) - 1;
            const TColor first = layer.GetFrame(0).GetCell(0, 0);
            const TColor end = layer.GetFrame(c.beats - 1).GetCell(c.rows - 1, c.cols - 1);
            EXPECT_EQ(first, RGB(level(0), level(1), level(2))) << what;
            EXPECT_EQ(end, RGB(level(last * 3), level(last * 3 + 1), level(last * 3 + 2))) << what;
        }

        // Saved and read back: the same bytes, beat count included.
        QFile::remove(saved);
        ASSERT_TRUE(files.SaveProgram(saved)) << what;
        TBytes again = TestFiles::ReadAll(saved);
        if (c.beats == 0) {
            // The blank beat the program holds is written out.
            EXPECT_EQ(again.size(), file.size() + size_t(c.rows) * size_t(c.cols) * 3) << what;
            again.resize(file.size());
            file[3] = 1;
        }
        EXPECT_EQ(again, file) << what;
    }
}

TEST(ForgeProgramFiles, BackupNamesAndTheBackupRule) {
    QTemporaryDir dir;
    const QString name = dir.filePath("a.tol");
    const QString backup = name + ".bak";
    ScriptedHostUi ui;
    TLayers layers;
    Fill(*layers.SelectedLayer(), 1, 1, {{RGB(254, 0, 0)}});
    TProgramFiles files(layers, &ui);

    // No file yet: nothing to back up.
    ASSERT_TRUE(files.SaveProgram(name));
    EXPECT_FALSE(QFile::exists(backup));
    const TBytes first = TestFiles::ReadAll(name);
    EXPECT_EQ(first.back(), 0);

    // The previous version becomes the backup...
    layers.SelectedLayer()->GetFrame(0).SetCell(0, 0, RGB(0, 0, 4));
    files.Modified = true;
    ASSERT_TRUE(files.SaveProgram(name));
    EXPECT_FALSE(files.Modified);
    EXPECT_EQ(TestFiles::ReadAll(backup), first);
    const TBytes second = TestFiles::ReadAll(name);
    EXPECT_EQ(second.back(), 2);

    // ...and an existing backup is never replaced.
    layers.SelectedLayer()->GetFrame(0).SetCell(0, 0, RGB(0, 0, 8));
    ASSERT_TRUE(files.SaveProgram(name));
    EXPECT_EQ(TestFiles::ReadAll(backup), first);
    EXPECT_EQ(TestFiles::ReadAll(name).back(), 4);
    EXPECT_FALSE(files.Saving);
    EXPECT_TRUE(ui.Messages.empty());

    // Opening the backup shows the program's own name and sets the backup flag.
    ASSERT_TRUE(files.OpenProgram(backup));
    EXPECT_TRUE(files.Backup);
    EXPECT_EQ(files.Title, name);
    EXPECT_EQ(files.FileName, backup);
    EXPECT_EQ(layers.SelectedLayer()->GetFrame(0).GetCell(0, 0), RGB(255, 0, 0));
    ASSERT_TRUE(files.OpenProgram(name));
    EXPECT_FALSE(files.Backup);
    EXPECT_EQ(files.Title, name);

    // A save that cannot be written is reported, and nothing is marked saved.
    files.Modified = true;
    EXPECT_FALSE(files.SaveProgram(dir.filePath("no/such/folder/b.tol")));
    EXPECT_TRUE(files.Modified);
    EXPECT_FALSE(files.Saving);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Caption, QStringLiteral("错误"));
    EXPECT_EQ(ui.BusyDepth, 0);
}
