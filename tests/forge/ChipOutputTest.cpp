#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "forge/ChannelUnit.h"
#include "forge/ChipOutputUnit.h"
#include "tests/forge/ChipTestUtil.h"
#include "tests/support/TestFiles.h"

using namespace forge;
using ChipTestUtil::Blank;
using ChipTestUtil::Channel;
using ChipTestUtil::RedRow;

using TBytes = std::vector<uint8_t>;

TEST(ChipOutput, LevelsOfAChannelByte) {
    const TLevelMaps maps = TLevelMaps::Defaults();
    struct Case {
        uint8_t c;
        int gradient, normal, seven, five, red, green, blue;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {15, 0, 0, 7, 1, 0, 0, 0},
        {16, 1, 0, 8, 2, 12, 10, 11},
        {80, 5, 0, 40, 10, 31, 31, 32},
        {253, 15, 0, 126, 31, 110, 127, 127},
        {254, 15, 1, 127, 31, 110, 127, 127},
        {255, 15, 1, 127, 31, 110, 127, 127},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(GradientLevel(k.c), k.gradient) << int(k.c);
        EXPECT_EQ(NormalLevel(k.c), k.normal) << int(k.c);
        EXPECT_EQ(SevenBitLevel(k.c), k.seven) << int(k.c);
        EXPECT_EQ(FiveBitLevel(k.c), k.five) << int(k.c);
        EXPECT_EQ(MappedLevel(maps, 0, k.c), k.red) << int(k.c);
        EXPECT_EQ(MappedLevel(maps, 1, k.c), k.green) << int(k.c);
        EXPECT_EQ(MappedLevel(maps, 2, k.c), k.blue) << int(k.c);
    }
}

TEST(ChipOutput, BeatStringsReadThePrimaryOfEachChannelAndPad) {
    TLayer layer;
    Blank(layer, 1, 2, 1, 1);
    layer.GetFrame(0).SetCell(0, 0, RGB(0x10, 0x20, 0x30));
    layer.GetFrame(0).SetCell(0, 1, RGB(0xFF, 0, 0));
    // A channel outside the grid (a wiring kept from another program) reads 0.
    const std::vector<TLineData> channels = {Channel(0, 0, 4), Channel(0, 0, 2), Channel(0, 1, 1),
                                             Channel(5, 5, 1), Channel(0, 0, 0)};
    TBeatStrings s = BuildBeatStrings(layer, channels, 8);
    EXPECT_EQ(s.Length, 8);
    EXPECT_EQ(TBytes(s.Beat(0), s.Beat(0) + 8), (TBytes{3, 2, 15, 0, 0, 0, 0, 0}));
    s = BuildBeatStrings(layer, channels, 3);
    EXPECT_EQ(s.Length, 6);
    s = BuildSevenBitStrings(layer, channels, 3);
    EXPECT_EQ(TBytes(s.Beat(0), s.Beat(0) + 6), (TBytes{0x18, 0x10, 127, 0, 0, 0}));
    s = BuildMappedStrings(layer, channels, 8, TLevelMaps::Defaults());
    EXPECT_EQ(TBytes(s.Beat(0), s.Beat(0) + 4), (TBytes{21, 17, 110, 0}));
    // Normal-scan programs: scan levels on/off, the 128-step builders zeros.
    layer.ScanType = 0;
    s = BuildBeatStrings(layer, channels, 8);
    EXPECT_EQ(TBytes(s.Beat(0), s.Beat(0) + 4), (TBytes{0, 0, 1, 0}));
    s = BuildSevenBitStrings(layer, channels, 3);
    EXPECT_EQ(s.Bytes, TBytes(6, 0));
}

TEST(ChipOutput, GradientImageRepeatsTheProgramAndCutsTheLastRepetition) {
    // 3 beats of 8 red channels; cell c of beat b holds (16 * (b * 8 + c + 1)) & 0xF0.
    TLayer layer;
    Blank(layer, 1, 8, 3, 1);
    for (int b = 0; b < 3; ++b)
        for (int c = 0; c < 8; ++c)
            layer.GetFrame(b).SetCell(0, c, RGB((16 * (b * 8 + c + 1)) & 0xF0, 0, 0));
    const TBeatStrings s = BuildBeatStrings(layer, RedRow(8), 8);
    const TBytes image = FillChipImage(s, 0, true);
    ASSERT_EQ(image.size(), 65536u);
    // Levels 1..8, 9..15 0, 1..8: two channels to a byte, the first in the high nibble.
    const TBytes block = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 0x56, 0x78};
    for (int rep = 0; rep < 5461; ++rep)
        ASSERT_EQ(TBytes(image.begin() + rep * 12, image.begin() + rep * 12 + 12), block) << rep;
    EXPECT_EQ(TBytes(image.begin() + 65532, image.end()), TBytes(block.begin(), block.begin() + 4));
}

TEST(ChipOutput, NormalImagePacksBitsFirstChannelHighest) {
    // Two red channels padded to 8: stored 254 is lit, 253 dark.
    TLayer layer;
    Blank(layer, 1, 2, 2, 0);
    layer.GetFrame(0).SetCell(0, 0, RGB(254, 0, 0));
    layer.GetFrame(0).SetCell(0, 1, RGB(253, 0, 0));
    layer.GetFrame(1).SetCell(0, 1, RGB(255, 0, 0));
    const TBeatStrings s = BuildBeatStrings(layer, RedRow(2), 8);
    const TBytes image = FillChipImage(s, 0, false);
    ASSERT_EQ(image.size(), 8192u);
    for (size_t i = 0; i < image.size(); i += 2) {
        ASSERT_EQ(image[i], 0x80) << i;
        ASSERT_EQ(image[i + 1], 0x40) << i;
    }
}

TEST(ChipOutput, AddressLinesOfTheBoard) {
    EXPECT_EQ(AddressBits(5), QStringLiteral("000000000101"));
    EXPECT_EQ(AddressBits(4095), QStringLiteral("111111111111"));
    // Entries of the order for bit 11 (position 0) and bit 0 (position 11) are 7 and 5.
    EXPECT_EQ(MapAddress(QStringLiteral("100000000000")), 128);
    EXPECT_EQ(MapAddress(QStringLiteral("000000000001")), 32);
    EXPECT_EQ(MapAddress(QStringLiteral("000000000011")), 32 + 8);
    EXPECT_EQ(MapAddress(QStringLiteral("10")), 0);
    EXPECT_EQ(MapAddress(QStringLiteral("0000000000001")), 0);
    EXPECT_EQ(MapAddress(1), 32);
    EXPECT_EQ(MapAddress(2048), 128);
    EXPECT_EQ(MapAddress(10), 1 + 8); // bits 3 and 1: positions 8 and 10, entries 0 and 3
    std::vector<int> seen(4096, 0);
    for (int j = 0; j < 4096; ++j) {
        ++seen[size_t(MapAddress(j))];
        ASSERT_EQ(UnmapAddress(MapAddress(j)), j);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 4096);
}

TEST(ChipOutput, ImagesOf29C010KindsArePermutedWithinEachBlock) {
    // One beat of 8 red channels: gradient levels 1..8 (29C010) and seven-bit levels.
    TLayer layer;
    Blank(layer, 1, 8, 1, 1);
    for (int c = 0; c < 8; ++c)
        layer.GetFrame(0).SetCell(0, c, RGB(16 * (c + 1), 0, 0));
    const TBytes g = Build29C010Image(BuildBeatStrings(layer, RedRow(8), 8), 0);
    ASSERT_EQ(g.size(), 131072u);
    // Program bytes 0..3 are 0x12 0x34 0x56 0x78, repeated every 4 bytes; offsets 0, 1, 2, 3 of a
    // block go to 0, 32, 8, 40 (bits 0 and 1 map to lines 5 and 3).
    for (size_t k = 0; k < 32; ++k) {
        EXPECT_EQ(g[k * 4096 + 0], 0x12);
        EXPECT_EQ(g[k * 4096 + 32], 0x34);
        EXPECT_EQ(g[k * 4096 + 8], 0x56);
        EXPECT_EQ(g[k * 4096 + 40], 0x78);
    }
    const TBytes s = Build128Image(BuildSevenBitStrings(layer, RedRow(8), 8), 0);
    // Seven-bit levels 8, 16, ..., 64; offsets 0..7 go to 0, 32, 8, 40, 64, 96, 72, 104 (bit 2
    // maps to line 6).
    const int at[8] = {0, 32, 8, 40, 64, 96, 72, 104};
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(s[size_t(at[j])], 8 * (j + 1)) << j;
        EXPECT_EQ(s[size_t(31 * 4096 + at[j])], 8 * (j + 1)) << j;
    }
    const TBytes m = Build128LevelImage(BuildMappedStrings(layer, RedRow(8), 8, TLevelMaps::Defaults()), 0);
    const int red[8] = {12, 17, 22, 27, 31, 34, 38, 44};
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(m[size_t(at[j])], red[j]) << j;
}

TEST(ChipOutput, R5M1ImageHeaderAndBeats) {
    TLayer layer;
    Blank(layer, 1, 9, 2, 1);
    for (int c = 0; c < 9; ++c)
        layer.GetFrame(1).SetCell(0, c, RGB(2 * (c + 1), 0, 0));
    const TBeatStrings s = BuildSevenBitStrings(layer, RedRow(9), 3);
    const TBytes image = BuildR5M1Image(s, 6, 3);
    ASSERT_EQ(image.size(), 8192u);
    TBytes expected(8192, 0);
    const TBytes head = {0x55, 0xAA, 0x00, 0x03, 0x01, 0x00, 0x00, 0x02};
    std::copy(head.begin(), head.end(), expected.begin());
    const TBytes tail = {0x55, 0xAA, 0x00, 0x03};
    std::copy(tail.begin(), tail.end(), expected.begin() + 252);
    // Beat 0 black, beat 1 channels 7..9 at levels 7, 8, 9.
    expected[259] = 7;
    expected[260] = 8;
    expected[261] = 9;
    EXPECT_EQ(image, expected);
}

TEST(ChipOutput, FileNumbersAndNames) {
    EXPECT_EQ(FileNumber(7), QStringLiteral("007"));
    EXPECT_EQ(FileNumber(42), QStringLiteral("042"));
    EXPECT_EQ(FileNumber(100), QStringLiteral("100"));
    EXPECT_EQ(FileNumber(123), QStringLiteral("123"));
    TChipNames n = ChipNames(QStringLiteral("/d/show.obj"), true);
    EXPECT_EQ(n.Folder, QStringLiteral("/d/show"));
    EXPECT_EQ(n.Base, QStringLiteral("show"));
    EXPECT_EQ(n.ImageName(1), QStringLiteral("/d/show/show_001.obj"));
    EXPECT_EQ(n.ImageName(100), QStringLiteral("/d/show/show_100.obj"));
    EXPECT_EQ(ChipNames(QStringLiteral("/d/show.BIN"), true).ImageName(2),
              QStringLiteral("/d/show/show_002.bin"));
    EXPECT_EQ(ChipNames(QStringLiteral("/d/show.bin"), false).ImageName(2),
              QStringLiteral("/d/show/show_002.obj"));
    // A name with no known extension is the folder itself, not cut short.
    EXPECT_EQ(ChipNames(QStringLiteral("/d/prog"), true).Folder, QStringLiteral("/d/prog"));
}

TEST(ChipOutput, BeatLimitsAcceptTheLimitItself) {
    struct Case {
        TChipKind kind;
        int scan, beats;
        const char* message;
    };
    const Case cases[] = {
        {TChipKind::Chip27C, 0, 8192, ""},
        {TChipKind::Chip27C, 0, 8193, "普通程序节拍必须小于8192拍"},
        {TChipKind::Chip27C, 1, 16384, ""},
        {TChipKind::Chip27C, 1, 16385, "渐变程序节拍必须小于16384拍"},
        {TChipKind::Chip29C010, 1, 32768, ""},
        {TChipKind::Chip29C010, 1, 32769, "渐变程序节拍必须小于32768拍"},
        {TChipKind::Level128, 1, 16385, "渐变程序节拍必须小于16384拍"},
        {TChipKind::R5M1, 1, 2645, ""},
        {TChipKind::R5M1, 1, 2646, "LED渐变程序节拍必须小于2645拍"},
        {TChipKind::Image128, 1, 16385, "LED渐变程序节拍必须小于16384拍"},
    };
    for (const Case& c : cases) {
        TLayer layer;
        Blank(layer, 1, 1, c.beats, c.scan);
        EXPECT_EQ(ChipLimitMessage(c.kind, layer), QString::fromUtf8(c.message)) << c.beats;
    }
}

TEST(ChipOutput, WritingGroupsChannelsIntoNumberedFiles) {
    QTemporaryDir dir;
    TLayer layer;
    Blank(layer, 1, 20, 1, 1);
    for (int c = 0; c < 20; ++c)
        layer.GetFrame(0).SetCell(0, c, RGB(16 * (c % 15 + 1), 0, 0));
    const std::vector<TLineData> channels = RedRow(20);

    const TChipNames names = ChipNames(dir.filePath("show.obj"), true);
    TChipRun run = WriteChipImages(TChipKind::Chip27C, layer, channels, names, {});
    EXPECT_TRUE(run.Message.isEmpty());
    EXPECT_EQ(run.Files, 3);
    EXPECT_EQ(QDir(dir.filePath("show")).entryList(QDir::Files),
              (QStringList{"show_001.obj", "show_002.obj", "show_003.obj"}));
    // The third file: channels 17..20 at levels 2, 3, 4, 5 and four zero channels.
    const TBytes third = TestFiles::ReadAll(dir.filePath("show/show_003.obj"));
    ASSERT_EQ(third.size(), 65536u);
    EXPECT_EQ(TBytes(third.begin(), third.begin() + 8), (TBytes{0x23, 0x45, 0, 0, 0x23, 0x45, 0, 0}));

    run = WriteChipImages(TChipKind::R5M1, layer, channels, ChipNames(dir.filePath("led.obj"), false), {});
    EXPECT_EQ(run.Files, 7);
    const TBytes last = TestFiles::ReadAll(dir.filePath("led/led_007.obj"));
    ASSERT_EQ(last.size(), 8192u);
    EXPECT_EQ(TBytes(last.begin(), last.begin() + 8), (TBytes{0x55, 0xAA, 0, 7, 1, 0, 0, 1}));
    // Channels 19 and 20 (bytes 16 * 4 and 16 * 5, seven-bit 32 and 40) and one zero channel.
    EXPECT_EQ(TBytes(last.begin() + 256, last.begin() + 260), (TBytes{32, 40, 0, 0}));
}

TEST(ChipOutput, RefusalsWriteNothing) {
    QTemporaryDir dir;
    TLayer layer;
    Blank(layer, 1, 8, 16385, 1);
    const TChipNames names = ChipNames(dir.filePath("a.obj"), false);
    TChipRun run = WriteChipImages(TChipKind::Chip27C, layer, RedRow(8), names, {});
    EXPECT_EQ(run.Message, QStringLiteral("渐变程序节拍必须小于16384拍"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a")));

    TLayer normal;
    Blank(normal, 1, 8, 3, 0);
    for (TChipKind kind :
         {TChipKind::Chip29C010, TChipKind::Level128, TChipKind::R5M1, TChipKind::Image128}) {
        run = WriteChipImages(kind, normal, RedRow(8), names, {});
        EXPECT_EQ(run.Message, QStringLiteral("该输出只适用于渐变程序"));
    }
    run = WriteChipImages(TChipKind::Chip27C, normal, {}, names, {});
    EXPECT_EQ(run.Message, NoChannelsMessage());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a")));
}
