#include <gtest/gtest.h>

#include <climits>

#include <QTemporaryDir>

#include "forge/ChannelUnit.h"
#include "forge/ChipImportUnit.h"
#include "forge/ChipOutputUnit.h"
#include "tests/forge/ChipTestUtil.h"
#include "tests/support/TestFiles.h"

using namespace forge;
using ChipTestUtil::Blank;
using ChipTestUtil::Channel;
using ChipTestUtil::Record;

using TBytes = std::vector<uint8_t>;

namespace {

/// A wiring file written out by hand: "qvx", rows, columns, base colours, count, records.
TBytes WiringBytes(int rows, int cols, const std::vector<TLineData>& records, int count = INT32_MIN) {
    TMemoryStream m;
    m.WriteBuffer("qvx", 3);
    m.WriteInt32LE(rows);
    m.WriteInt32LE(cols);
    m.WriteInt32LE(3);
    m.WriteInt32LE(count == INT32_MIN ? int(records.size()) : count);
    for (const TLineData& r : records)
        r.SaveToStream(m);
    return m.Data();
}

} // namespace

TEST(ChipImport, ChipBytesBecomeLevelsThroughTheMaps) {
    const TLevelMaps maps = TLevelMaps::Defaults();
    forge::TFrameData beat(1, 1);
    beat.SetCell(0, 0, RGB(1, 2, 3));
    ApplyChipLevel(Channel(0, 0, 1), beat, 31, maps); // red entry 5
    EXPECT_EQ(beat.GetCell(0, 0), RGB(85, 2, 3));
    ApplyChipLevel(Channel(0, 0, 2), beat, 127, maps); // green entry 15
    EXPECT_EQ(beat.GetCell(0, 0), RGB(85, 255, 3));
    ApplyChipLevel(Channel(0, 0, 4), beat, 200, maps); // in no entry
    EXPECT_EQ(beat.GetCell(0, 0), RGB(85, 255, 0));
    ApplyChipLevel(Channel(0, 0, 6), beat, 0, maps); // green before blue
    EXPECT_EQ(beat.GetCell(0, 0), RGB(85, 0, 0));
    ApplyChipLevel(Channel(0, 0, 0), beat, 0, maps); // no primary
    ApplyChipLevel(Channel(3, 3, 1), beat, 0, maps); // outside the beat
    EXPECT_EQ(beat.GetCell(0, 0), RGB(85, 0, 0));
}

TEST(ChipImport, HandMadeImageWithAShortSecondFile) {
    // 2 x 5 grid; ten red channels of cells (0,0)..(1,4): file 0 holds channels 1..8, file 1 the rest.
    std::vector<TLineData> records;
    for (int i = 0; i < 10; ++i)
        records.push_back(Record(i / 5, i % 5, 1));
    TWiringFile wiring;
    TMemoryStream w(WiringBytes(2, 5, records));
    ASSERT_TRUE(ReadWiringHeader(w, wiring).isEmpty());

    // Program offset 16 (beat 2, channel 1) is stored at offset 128 (bit 4 on line 7), offset 18
    // (beat 2, channel 3) at 130; offsets below 16 keep their place.
    TBytes file0(ChipImageSize, 0);
    file0[130] = 31;
    file0[128] = 110;
    file0[0] = 12;
    // The second file ends after 2 bytes: only program offsets 0 and 1 (channels 9 and 10 of beat 0) exist.
    TBytes file1 = {127, 0};
    TLayer layer;
    Blank(layer, 1, 1, 1, 0);
    layer.GetFrame(0).SetCell(0, 0, RGB(9, 9, 9));
    const TChipImport r = ImportChipImages(wiring, {file0, file1}, TLevelMaps::Defaults(), layer);
    ASSERT_TRUE(r.Message.isEmpty());
    EXPECT_EQ(r.Channels.size(), 10u);
    ASSERT_EQ(layer.FrameCount(), ChipImageBeats);
    EXPECT_EQ(layer.Rows(), 2);
    EXPECT_EQ(layer.Cols(), 5);
    EXPECT_EQ(layer.CellWidth, 20);
    EXPECT_EQ(layer.CellHeight, 20);
    EXPECT_EQ(layer.BaseColors, 3);
    EXPECT_EQ(layer.ScanType, 1);
    EXPECT_FALSE(layer.Placeholder());
    // Beat 0: channel 1 at level 12 (red entry 1); channel 9 at 127, in no red entry: 0.
    EXPECT_EQ(layer.GetFrame(0).GetCell(0, 0), RGB(17, 0, 0));
    EXPECT_EQ(layer.GetFrame(0).GetCell(1, 3), RGB(0, 0, 0));
    // Beat 2: channel 1 at 110 (entry 15), channel 3 at 31 (entry 5).
    EXPECT_EQ(layer.GetFrame(2).GetCell(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(layer.GetFrame(2).GetCell(0, 2), RGB(85, 0, 0));
    EXPECT_EQ(layer.GetFrame(1).GetCell(0, 0), RGB(0, 0, 0));
}

TEST(ChipImport, ExportedImagesComeBackAtSixteenSteps) {
    // A gradient program of 2 beats and 16 channels (a red and a blue of 8 cells) written by the
    // 128-level output with the default maps, then read back.
    QTemporaryDir dir;
    TLayer program;
    Blank(program, 1, 8, 2, 1);
    std::vector<TLineData> records;
    for (int c = 0; c < 8; ++c) {
        records.push_back(Record(0, c, 5, 1, 0, 1, 1));
        program.GetFrame(0).SetCell(0, c, RGB(30 * c, 77, 255 - 30 * c));
        program.GetFrame(1).SetCell(0, c, RGB(255 - 20 * c, 0, 20 * c));
    }
    std::vector<TLineData> channels;
    ASSERT_TRUE(ExpandWiring(records, channels));
    const TChipNames names = ChipNames(dir.filePath("show.obj"), false);
    ASSERT_EQ(WriteChipImages(TChipKind::Level128, program, channels, names, TLevelMaps::Defaults()).Files,
              2);
    TestFiles::WriteAll(dir.filePath("show/show.lnf"), WiringBytes(1, 8, records));

    TLayer layer;
    const TChipImport r =
        ImportChipFiles(dir.filePath("show/show.lnf"), {names.ImageName(1), names.ImageName(2)},
                        TLevelMaps::Defaults(), layer);
    ASSERT_TRUE(r.Message.isEmpty());
    ASSERT_EQ(layer.FrameCount(), ChipImageBeats);
    for (int i : {0, 1, 2, 3, 16382, 16383})
        for (int c = 0; c < 8; ++c) {
            const TColor want = program.GetFrame(i % 2).GetCell(0, c);
            const int red = (want & 0xFF) >> 4, blue = ((want >> 16) & 0xFF) >> 4;
            ASSERT_EQ(layer.GetFrame(i).GetCell(0, c), RGB(red * 17, 0, blue * 17)) << i << " " << c;
        }
}

TEST(ChipImport, BadWiringFilesLeaveTheLayer) {
    TLayer layer;
    Blank(layer, 1, 1, 2, 0);
    struct Case {
        TBytes bytes;
        const char* message;
    };
    TBytes noSig = WiringBytes(1, 1, {Record(0, 0, 1)});
    noSig[0] = 'Q';
    const Case cases[] = {
        {noSig, "文件格式错误"},
        {TBytes{'q', 'v'}, "文件格式错误"},
        {WiringBytes(1, 1, {Record(0, 0, 1)}, 1000000), "文件格式错误"}, // more records than bytes
        {WiringBytes(1, 1, {Record(0, 0, 1)}, -2), "文件格式错误"},
        {WiringBytes(0, 4, {}), "文件格式错误"},
        // Grids a program file cannot hold (16 bits a side).
        {WiringBytes(65536, 1, {Record(0, 0, 1)}), "网格太大,无法转换芯片文件"},
        {WiringBytes(1, 65536, {Record(0, 0, 1)}), "网格太大,无法转换芯片文件"},
        // Beats larger than any grid a user makes, whatever memory the machine has free.
        {WiringBytes(65535, 65535, {Record(0, 0, 1)}), "网格太大,无法转换芯片文件"},
        {WiringBytes(3000, 3001, {Record(0, 0, 1)}), "网格太大,无法转换芯片文件"},
        {WiringBytes(1, 1, {Record(0, 0, 1, 0x7fffffff)}), "输出线路数不能超过147456路"},
        // Wirings that expand to no channel would give black beats.
        {WiringBytes(300, 300, {}), "没有可输出的线路"},
        {WiringBytes(2, 2, {Record(0, 0, 0), Record(1, 1, 7, 1, 1, 1, 9)}), "没有可输出的线路"},
    };
    for (const Case& c : cases) {
        TMemoryStream s(c.bytes);
        TWiringFile wiring;
        QString message = ReadWiringHeader(s, wiring);
        if (message.isEmpty())
            message = ImportChipImages(wiring, {TBytes(10, 0)}, TLevelMaps::Defaults(), layer).Message;
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        EXPECT_EQ(layer.FrameCount(), 2);
        EXPECT_EQ(layer.ScanType, 0);
    }
}

TEST(ChipImport, TheGridIsLimitedByTheMemoryItsBeatsNeed) {
    // 16384 beats of 3-byte cells and the beat's own bytes.
    EXPECT_EQ(ImportMemory(2, 3), 16384u * (2 * 3 * 3 + ImportBeatOverhead));
    EXPECT_EQ(ImportMemory(3000, 3000), 16384ull * (9000000ull * 3 + ImportBeatOverhead));
    const uint64_t budget = ImportMemory(4, 5);
    const struct {
        int rows, cols;
        uint64_t budget;
        bool imported;
    } cases[] = {
        {4, 5, budget, true},
        {5, 4, budget, true},
        {4, 6, budget, false},
        {1, 21, budget, false},
        // Far beyond the 16384 cells of old, as far as memory goes.
        {200, 200, ImportMemory(200, 200) - 1, false},
        // What the system can give decides by default: no machine gives 440 GB.
        {3000, 3000, 0, false},
    };
    for (const auto& c : cases) {
        TLayer layer;
        Blank(layer, 1, 1, 2, 0);
        TWiringFile wiring;
        wiring.Rows = c.rows;
        wiring.Cols = c.cols;
        wiring.Records = {Record(0, 0, 1)};
        const TChipImport r =
            ImportChipImages(wiring, {TBytes(16, 31)}, TLevelMaps::Defaults(), layer, c.budget);
        EXPECT_EQ(r.Message.isEmpty(), c.imported)
            << c.rows << " x " << c.cols << ": " << r.Message.toStdString();
        EXPECT_EQ(layer.FrameCount(), c.imported ? ChipImageBeats : 2) << c.rows << " x " << c.cols;
        if (!c.imported)
            EXPECT_TRUE(r.Message.startsWith(QStringLiteral("内存不足"))) << r.Message.toStdString();
        else
            EXPECT_EQ(r.Records, wiring.Records);
    }
}

TEST(ChipImport, WideAndTallGridsImport) {
    const struct {
        int rows, cols;
    } cases[] = {{1, 6000}, {6000, 1}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.rows) + " x " + std::to_string(c.cols);
        // The far cell is wired red, the first one green: a chip byte of 31 is red's entry 5,
        // 127 green's entry 15.
        TWiringFile wiring;
        wiring.Rows = c.rows;
        wiring.Cols = c.cols;
        wiring.Records = {Record(c.rows - 1, c.cols - 1, 1), Record(0, 0, 2)};
        TBytes program(ChipImageSize, 0);
        for (int i = 0; i < ChipImageBeats; ++i) {
            program[size_t(8 * i)] = i % 2 ? 31 : 0;
            program[size_t(8 * i + 1)] = 127;
        }
        TBytes image(ChipImageSize, 0);
        for (int at = 0; at < ChipImageSize; ++at)
            image[size_t((at & ~4095) + MapAddress(at & 4095))] = program[size_t(at)];
        TLayer layer;
        Blank(layer, 1, 1, 2, 0);
        const TChipImport r = ImportChipImages(wiring, {image}, TLevelMaps::Defaults(), layer,
                                               ImportMemory(c.rows, c.cols));
        ASSERT_TRUE(r.Message.isEmpty()) << what << ": " << r.Message.toStdString();
        ASSERT_EQ(layer.FrameCount(), ChipImageBeats) << what;
        EXPECT_EQ(layer.Rows(), c.rows);
        EXPECT_EQ(layer.Cols(), c.cols);
        for (int i : {0, 1, ChipImageBeats - 1}) {
            EXPECT_EQ(layer.GetFrame(i).GetCell(c.rows - 1, c.cols - 1), RGB(i % 2 ? 85 : 0, 0, 0)) << what;
            EXPECT_EQ(layer.GetFrame(i).GetCell(0, 0), RGB(0, 255, 0)) << what;
        }
    }
}

// The chip files go in the order of their numbers, however the file dialog listed them.
TEST(ChipImport, ChipFilesGoInTheOrderOfTheirNumbers) {
    const struct {
        QStringList given, ordered;
    } cases[] = {
        // A dialog sorted by name, descending.
        {{"/c/lv_003.obj", "/c/lv_002.obj", "/c/lv_001.obj"},
         {"/c/lv_001.obj", "/c/lv_002.obj", "/c/lv_003.obj"}},
        // Numbers compare as numbers: past three digits, and without leading zeros.
        {{"/c/lv_1000.obj", "/c/lv_999.obj"}, {"/c/lv_999.obj", "/c/lv_1000.obj"}},
        {{"a_10.bin", "a_2.bin", "a_1.bin"}, {"a_1.bin", "a_2.bin", "a_10.bin"}},
        {{"a_10.bin", "a_09.bin"}, {"a_09.bin", "a_10.bin"}},
        // Letters without regard to case; a name that is a prefix of another comes first.
        {{"B_1.obj", "a_2.obj", "a.obj"}, {"a.obj", "a_2.obj", "B_1.obj"}},
        // Names equal by number keep one order whichever came first.
        {{"x_1.obj", "x_01.obj"}, {"x_01.obj", "x_1.obj"}},
        {{"x_01.obj", "x_1.obj"}, {"x_01.obj", "x_1.obj"}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChipFileOrder(c.given), c.ordered) << c.given.join(", ").toStdString();
}

TEST(ChipImport, WiringFileWithTheDisplayFrameReadsLikeAPlainOne) {
    // The file written beside 128-level images: the plain file, then the display frame's rows,
    // columns and raw cells, then the next line number.
    TBytes b = WiringBytes(1, 2, {Record(0, 1, 1)});
    const TBytes tail = {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 2, 0, 0, 0};
    b.insert(b.end(), tail.begin(), tail.end());
    TMemoryStream m(b);
    TWiringFile wiring;
    ASSERT_TRUE(ReadWiringHeader(m, wiring).isEmpty());
    EXPECT_EQ(wiring.Rows, 1);
    EXPECT_EQ(wiring.Cols, 2);
    EXPECT_EQ(wiring.Records, std::vector<TLineData>{Record(0, 1, 1)});
}
