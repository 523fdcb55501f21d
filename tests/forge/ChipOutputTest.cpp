/*
 * Tests chip output from a layer and a channel list. Each channel byte first becomes a level. The
 * string builders then lay out one padded byte string per beat, and the image builders pack those
 * strings into chip images of fixed sizes. WriteChipImages splits the channels into numbered files
 * named by ChipNames. Refusals for beat limits, scan type and channel count come back before any
 * folder or file exists. Expected bytes are worked out by hand from the cells each test sets, so a
 * change in packing order, padding or address mapping shows as a byte mismatch.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "forge/ChannelUnit.h"
#include "forge/ChipOutputUnit.h"
#include "platform/Errors.h"
#include "tests/forge/ChipTestUtil.h"
#include "tests/support/TestFiles.h"

using namespace forge;
using ChipTestUtil::Blank;
using ChipTestUtil::Channel;
using ChipTestUtil::Record;
using ChipTestUtil::RedRow;

using TBytes = std::vector<uint8_t>;

// Each row is one channel byte with its level in every scale. The plain scales are shifts:
// gradient is c >> 4 (80 gives 5), seven-bit c >> 1 (253 gives 126) and five-bit c >> 3 (15 gives
// 1). Normal is 1 only from 254 up.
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
        // The mapped columns come from the default red, green and blue maps, picked by index 0, 1
        // and 2, and are not shifts of the byte.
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
    // Five channels are padded to 8. Blue 0x30 gives 3, green 0x20 gives 2 and red 0xFF gives 15,
    // while the channel outside the grid and the one with no primary both give 0.
    TBeatStrings s = BuildBeatStrings(layer, channels, 8);
    EXPECT_EQ(s.Length, 8);
    EXPECT_EQ(TBytes(s.Beat(0), s.Beat(0) + 8), (TBytes{3, 2, 15, 0, 0, 0, 0, 0}));
    // With a group size of 3, the same five channels pad to 6, the next multiple of 3.
    s = BuildBeatStrings(layer, channels, 3);
    EXPECT_EQ(s.Length, 6);
    // Seven-bit levels halve the byte: 0x30 becomes 0x18, 0x20 becomes 0x10 and 0xFF becomes 127.
    s = BuildSevenBitStrings(layer, channels, 3);
    EXPECT_EQ(TBytes(s.Beat(0), s.Beat(0) + 6), (TBytes{0x18, 0x10, 127, 0, 0, 0}));
    s = BuildMappedStrings(layer, channels, 8, TLevelMaps::Defaults());
    EXPECT_EQ(TBytes(s.Beat(0), s.Beat(0) + 4), (TBytes{21, 17, 110, 0}));
    // Normal-scan programs: scan levels on/off, the 128-step builders zeros.
    layer.ScanType = 0;
    // Only the red 0xFF cell reaches the normal threshold, so only the third channel reads 1.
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
    // Eight channels at two to a byte make 4 bytes per beat, so the 3 beats form a 12-byte block.
    const TBeatStrings s = BuildBeatStrings(layer, RedRow(8), 8);
    const TBytes image = FillChipImage(s, 0, true);
    ASSERT_EQ(image.size(), 65536u);
    // Levels 1..8, 9..15 0, 1..8: two channels to a byte, the first in the high nibble.
    const TBytes block = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 0x56, 0x78};
    // 65536 / 12 is 5461 whole blocks, which end at offset 65532.
    for (int rep = 0; rep < 5461; ++rep)
        ASSERT_EQ(TBytes(image.begin() + rep * 12, image.begin() + rep * 12 + 12), block) << rep;
    // The last 4 bytes hold only the first 4 bytes of a block, so the final repetition is cut, not
    // padded or dropped.
    EXPECT_EQ(TBytes(image.begin() + 65532, image.end()), TBytes(block.begin(), block.begin() + 4));
}

TEST(ChipOutput, NormalImagePacksBitsFirstChannelHighest) {
    // Two red channels padded to 8: stored 254 is lit, 253 dark.
    TLayer layer;
    Blank(layer, 1, 2, 2, 0);
    layer.GetFrame(0).SetCell(0, 0, RGB(254, 0, 0));
    layer.GetFrame(0).SetCell(0, 1, RGB(253, 0, 0));
    layer.GetFrame(1).SetCell(0, 1, RGB(255, 0, 0));
    // Two channels padded to 8 take one byte per beat, with the first channel in bit 7. Beat 0
    // lights channel 1 (0x80) and beat 1 lights channel 2 (0x40), and the two beats alternate
    // through all 8192 bytes.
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
    // The board's lines for bits 11..4 are 9, 6, 11, 4, 10, 5, 8, 7; bits 3..0 keep their lines.
    EXPECT_EQ(MapAddress(QStringLiteral("100000000000")), 512);
    EXPECT_EQ(MapAddress(QStringLiteral("000000000001")), 1);
    EXPECT_EQ(MapAddress(QStringLiteral("000000010000")), 128);
    EXPECT_EQ(MapAddress(QStringLiteral("000000110011")), 256 + 128 + 2 + 1);
    EXPECT_EQ(MapAddress(QStringLiteral("001000000000")), 2048);
    // Strings that are not exactly 12 characters long map to 0.
    EXPECT_EQ(MapAddress(QStringLiteral("10")), 0);
    EXPECT_EQ(MapAddress(QStringLiteral("0000000000001")), 0);
    EXPECT_EQ(MapAddress(16), 128);
    EXPECT_EQ(MapAddress(17), 129);
    EXPECT_EQ(MapAddress(256), 16);
    EXPECT_EQ(MapAddress(2048), 512);
    // Every 12-bit address must land on a distinct result and come back through UnmapAddress, so
    // the map is a permutation of 0..4095.
    std::vector<int> seen(4096, 0);
    for (int j = 0; j < 4096; ++j) {
        ++seen[size_t(MapAddress(j))];
        ASSERT_EQ(UnmapAddress(MapAddress(j)), j);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 4096);
}

TEST(ChipOutput, ImagesOf29C010KindsArePermutedWithinEachBlock) {
    // 8 beats of 8 red channels; in beat b every channel has the gradient level b + 1, so the
    // program repeats every 32 bytes: offsets 4b..4b+3 hold (b + 1) x 0x11.
    TLayer layer;
    Blank(layer, 1, 8, 8, 1);
    for (int b = 0; b < 8; ++b)
        for (int c = 0; c < 8; ++c)
            layer.GetFrame(b).SetCell(0, c, RGB(16 * (b + 1), 0, 0));
    // Eight channels give 4 bytes per beat, so 8 beats make a 32-byte program. The image is 32
    // blocks of 4096 bytes.
    const TBytes g = Build29C010Image(BuildBeatStrings(layer, RedRow(8), 8), 0);
    ASSERT_EQ(g.size(), 131072u);
    // Image offset 128 holds program offset 16 (beat 4), 132 offset 20 (beat 5), 140 offset 28
    // (beat 7), 16 offset 256 (beat 0), 144 offset 272 (beat 4); 0..15 stay.
    for (size_t k : {size_t(0), size_t(17), size_t(31)}) {
        // Blocks 0, 17 and 31 are checked at the same offsets, which shows the permutation starts
        // again in each block.
        const uint8_t* b = g.data() + k * 4096;
        EXPECT_EQ(b[0], 0x11);
        EXPECT_EQ(b[15], 0x44);
        EXPECT_EQ(b[128], 0x55);
        EXPECT_EQ(b[132], 0x66);
        EXPECT_EQ(b[140], 0x88);
        EXPECT_EQ(b[16], 0x11);
        EXPECT_EQ(b[144], 0x55);
    }

    // 4 beats whose channel j of beat b has red 2 x (8b + j + 1): the seven-bit program byte at
    // offset o (below 32) is o + 1, repeated every 32 bytes.
    Blank(layer, 1, 8, 4, 1);
    for (int b = 0; b < 4; ++b)
        for (int c = 0; c < 8; ++c)
            layer.GetFrame(b).SetCell(0, c, RGB(2 * (8 * b + c + 1), 0, 0));
    const TBytes s = Build128Image(BuildSevenBitStrings(layer, RedRow(8), 8), 0);
    ASSERT_EQ(s.size(), 131072u);
    for (size_t k : {size_t(0), size_t(31)}) {
        const uint8_t* b = s.data() + k * 4096;
        EXPECT_EQ(b[0], 1);
        EXPECT_EQ(b[15], 16);
        EXPECT_EQ(b[128], 17);
        EXPECT_EQ(b[129], 18);
        EXPECT_EQ(b[16], 1);
        EXPECT_EQ(b[144], 17);
    }
    // Mapped: offset 16 is red 34, step 2, level 17 in the default red map; offset 0 red 2, step 0.
    const TBytes m = Build128LevelImage(BuildMappedStrings(layer, RedRow(8), 8, TLevelMaps::Defaults()), 0);
    EXPECT_EQ(m[128], 17);
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[15], 17);  // red 32, step 2
    EXPECT_EQ(m[143], 27); // offset 31 (bits 4..0): red 64, step 4
}

TEST(ChipOutput, R5M1ImageHeaderAndBeats) {
    TLayer layer;
    Blank(layer, 1, 9, 2, 1);
    for (int c = 0; c < 9; ++c)
        layer.GetFrame(1).SetCell(0, c, RGB(2 * (c + 1), 0, 0));
    // Nine channels at group size 3 make 9 bytes per beat. Red 2 x (c + 1) halves to the seven-bit
    // level c + 1.
    const TBeatStrings s = BuildSevenBitStrings(layer, RedRow(9), 3);
    // The image holds channels 7..9 only. The header sits in bytes 0..7, its first four bytes
    // appear again at 252, and each beat takes 3 bytes from 256, so beat 1 sits at 259..261.
    const TBytes image = BuildR5M1Image(s, 6, 3);
    ASSERT_EQ(image.size(), 8192u);
    TBytes expected(8192, 0);
    // Byte 3 is 3 here and 7 for the seventh LED file below, following the file's number. Byte 7
    // is 2 here and 1 below, following the beat count.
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
    // File numbers are zero-padded to three digits, and three-digit numbers stay as they are.
    EXPECT_EQ(FileNumber(7), QStringLiteral("007"));
    EXPECT_EQ(FileNumber(42), QStringLiteral("042"));
    EXPECT_EQ(FileNumber(100), QStringLiteral("100"));
    EXPECT_EQ(FileNumber(123), QStringLiteral("123"));
    // The folder is the chosen name without its extension, and images inside it are named base_NNN
    // plus the extension.
    TChipNames n = ChipNames(QStringLiteral("/d/show.obj"), false);
    EXPECT_EQ(n.Folder, QStringLiteral("/d/show"));
    EXPECT_EQ(n.Base, QStringLiteral("show"));
    EXPECT_EQ(n.ImageName(1), QStringLiteral("/d/show/show_001.obj"));
    EXPECT_EQ(n.ImageName(100), QStringLiteral("/d/show/show_100.obj"));
    // The filter entry decides the images' extension; either extension is cut off the folder.
    EXPECT_EQ(ChipNames(QStringLiteral("/d/show.BIN"), true).ImageName(2),
              QStringLiteral("/d/show/show_002.bin"));
    EXPECT_EQ(ChipNames(QStringLiteral("/d/show.obj"), true).ImageName(2),
              QStringLiteral("/d/show/show_002.bin"));
    EXPECT_EQ(ChipNames(QStringLiteral("/d/show.bin"), false).ImageName(2),
              QStringLiteral("/d/show/show_002.obj"));
    // A name with no known extension is the folder itself, not cut short.
    EXPECT_EQ(ChipNames(QStringLiteral("/d/prog"), true).Folder, QStringLiteral("/d/prog"));
    // A name that is only the extension leaves no base name: writing raises instead of making
    // nameless files.
    EXPECT_TRUE(ChipNames(QStringLiteral("/d/.obj"), true).Base.isEmpty());
    TLayer layer;
    Blank(layer, 1, 1, 1, 1);
    // An empty base name makes WriteChipImages throw EFOpenError rather than return a message.
    EXPECT_THROW(WriteChipImages(TChipKind::Chip27C, layer, RedRow(1),
                                 ChipNames(QStringLiteral("/d/.obj"), false), {}),
                 EFOpenError);
}

TEST(ChipOutput, BeatLimitsAcceptTheLimitItself) {
    struct Case {
        TChipKind kind;
        int scan, beats;
        const char* message;
    };
    // Each kind is tried at its limit, which passes, and at one beat more, which gets that kind's
    // message. Level128 shares the 27C gradient message, while Image128 has its own.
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

    // The third file holds channels 17..20, so Chip27C puts 8 channels in a file and 20 channels
    // need 3 files.
    const TChipNames names = ChipNames(dir.filePath("show.obj"), false);
    TChipRun run = WriteChipImages(TChipKind::Chip27C, layer, channels, names, {});
    EXPECT_TRUE(run.Message.isEmpty());
    EXPECT_EQ(run.Files, 3);
    EXPECT_EQ(QDir(dir.filePath("show")).entryList(QDir::Files),
              (QStringList{"show_001.obj", "show_002.obj", "show_003.obj"}));
    // The third file: channels 17..20 at levels 2, 3, 4, 5 and four zero channels.
    const TBytes third = TestFiles::ReadAll(dir.filePath("show/show_003.obj"));
    ASSERT_EQ(third.size(), 65536u);
    // Cells 16..19 hold 16 x (c % 15 + 1), levels 2..5, packed two to a byte before four zero
    // channels. The single beat then repeats every 4 bytes.
    EXPECT_EQ(TBytes(third.begin(), third.begin() + 8), (TBytes{0x23, 0x45, 0, 0, 0x23, 0x45, 0, 0}));

    // R5M1 files hold 3 channels each, so 20 channels need 7 files, and the last holds channels 19
    // and 20 plus one zero channel.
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
    // 16385 gradient beats exceed the 27C limit, and the refusal comes before the folder is made.
    TChipRun run = WriteChipImages(TChipKind::Chip27C, layer, RedRow(8), names, {});
    EXPECT_EQ(run.Message, QStringLiteral("渐变程序节拍必须小于16384拍"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a")));

    TLayer normal;
    Blank(normal, 1, 8, 3, 0);
    // These four kinds refuse a normal-scan program outright.
    for (TChipKind kind :
         {TChipKind::Chip29C010, TChipKind::Level128, TChipKind::R5M1, TChipKind::Image128}) {
        run = WriteChipImages(kind, normal, RedRow(8), names, {});
        EXPECT_EQ(run.Message, QStringLiteral("该输出只适用于渐变程序"));
    }
    // An empty channel list gets the shared no-channels message and still creates nothing.
    run = WriteChipImages(TChipKind::Chip27C, normal, {}, names, {});
    EXPECT_EQ(run.Message, NoChannelsMessage());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a")));
}

TEST(ChipOutput, ChannelLimitIsTheOneBothProgramsShare) {
    // The chip output limit and the ChipConstants limit must be the same value.
    EXPECT_EQ(MaxOutputChannels, ChipConstants::MaxOutputChannels);
    TLayer layer;
    Blank(layer, 1, 1, 1, 1);
    const struct {
        size_t channels;
        QString refusal;
    } cases[] = {
        {0, NoChannelsMessage()},
        {1, {}},
        {16385, {}},
        {size_t(MaxOutputChannels), {}},
        {size_t(MaxOutputChannels) + 1, QStringLiteral("输出线路数不能超过147456路")},
    };
    // Counts from 1 up to MaxOutputChannels pass, while zero and one over the limit are refused.
    for (const auto& c : cases) {
        const std::vector<TLineData> channels(c.channels, Channel(0, 0, 1));
        EXPECT_EQ(ChipOutputRefusal(TChipKind::Chip27C, layer, channels), c.refusal) << c.channels;
    }
    // A wiring is cut at the limit while it is expanded.
    std::vector<TLineData> list;
    // ExpandWiring succeeds when records expand to exactly the limit. It returns false once more
    // channels would follow, leaving the list cut at the limit.
    EXPECT_TRUE(ExpandWiring({Record(0, 0, 1, MaxOutputChannels)}, list));
    list.clear();
    EXPECT_FALSE(ExpandWiring({Record(0, 0, 1, MaxOutputChannels), Record(0, 0, 1)}, list));
    EXPECT_EQ(list.size(), size_t(MaxOutputChannels));
}
