/*
 * Checks the RA32V256 output code byte for byte against hand-built expected files made of 512-byte
 * records. PXCardAddress, PXCardCount, PXSectorCount and PXPixelCount give the card and size
 * arithmetic. WritePXNumberedFile and WritePXSelfRunFile write a layer and its channel list into a
 * memory stream. The limit-message functions and the Save functions are checked last: an empty
 * message means the output is accepted, and a saved file must hold the same bytes as the stream.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "forge/PXOutputUnit.h"
#include "platform/Errors.h"
#include "tests/forge/ChipTestUtil.h"
#include "tests/support/TestFiles.h"

using namespace forge;
using ChipTestUtil::Blank;
using ChipTestUtil::Channel;
using ChipTestUtil::RedRow;

using TBytes = std::vector<uint8_t>;

namespace {

/// A 512-byte record that starts with the given bytes, the rest 0.
TBytes Rec(const TBytes& head, size_t size = 512) {
    // Copies head over the start of a zeroed record, so only the leading bytes need to be spelled
    // out.
    TBytes r(size, 0);
    std::copy(head.begin(), head.end(), r.begin());
    return r;
}

TBytes Cat(const std::vector<TBytes>& parts) {
    TBytes r;
    for (const TBytes& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

// Writes the numbered file into memory and returns its bytes, so a test can compare whole files or
// byte slices.
TBytes Numbered(const TLayer& layer, const std::vector<TLineData>& channels, TPXMode mode) {
    TMemoryStream m;
    WritePXNumberedFile(layer, channels, mode, m);
    return m.Data();
}

} // namespace

TEST(ChipPX, CardAddressesOfTheThreeModes) {
    // One row per TPXMode value (0, 1, 2), giving the expected address of cards 1 to 6.
    const int expected[3][6] = {{0, 1, 2, 3, 4, 5}, {0, 1, 4, 5, 8, 9}, {0, 1, 2, 3, 0, 1}};
    for (int mode = 0; mode < 3; ++mode)
        for (int c = 1; c <= 6; ++c)
            EXPECT_EQ(PXCardAddress(c, TPXMode(mode)), expected[mode][c - 1]) << mode << " " << c;
    // These are the boundary cases: 768 channels fit one card and 1000 need two; 252 fit one
    // sector and 253 need two; seven channels make two pixels.
    EXPECT_EQ(PXCardCount(1000), 2);
    EXPECT_EQ(PXCardCount(768), 1);
    EXPECT_EQ(PXSectorCount(252), 1);
    EXPECT_EQ(PXSectorCount(253), 2);
    EXPECT_EQ(PXPixelCount(7), 2);
}

TEST(ChipPX, NumberedFileOfOneCard) {
    // Normal scan: 255 is level 1, 0 level 0; two levels to a byte, the first in the high nibble.
    TLayer layer;
    Blank(layer, 1, 2, 1, 0);
    layer.GetFrame(0).SetCell(0, 0, RGB(255, 0, 0));
    // Only the leading bytes and the pair at offset 128 are set; every other header byte must stay
    // zero.
    TBytes header = Rec({0xAA, 0x55, 0, 0, 0xE8, 0x03, 0x04});
    header[128] = 0x80;
    header[129] = 0x01;
    // Header, then two records for the beat, then one more record; each carries the same channel
    // bytes behind different leading bytes.
    const TBytes expected = Cat({header, Rec({0x5A, 0x01, 0x00, 0x00, 0x80, 0x00, 0xCA, 0x10}),
                                 Rec({0x00, 0xC0, 0x00, 0x00, 0x80, 0x00, 0xCA, 0x10}),
                                 Rec({0x00, 0x55, 0x00, 0x00, 0x80, 0x00, 0xCA, 0x10})});
    EXPECT_EQ(Numbered(layer, RedRow(2), TPXMode::Skip), expected);
}

TEST(ChipPX, NumberedFileOfTwoCardsAndLongPrograms) {
    // 1000 channels, gradient: card 2 carries channels 769..1000 then zeros.
    TLayer layer;
    Blank(layer, 1, 1000, 1, 1);
    layer.GetFrame(0).SetCell(0, 768, RGB(0x30, 0, 0));
    layer.GetFrame(0).SetCell(0, 999, RGB(0xF0, 0, 0));
    for (TPXMode mode : {TPXMode::Continuous, TPXMode::Skip, TPXMode::Cycle}) {
        const TBytes f = Numbered(layer, RedRow(1000), mode);
        ASSERT_EQ(f.size(), 5u * 512);
        // Offset 128 holds one 0x80, 0x01 pair for each of the two cards, followed by zeros.
        EXPECT_EQ(TBytes(f.begin() + 128, f.begin() + 134), (TBytes{0x80, 0x01, 0x80, 0x01, 0, 0}));
        // Channel 769 is the card's first channel, so its level 0x30 puts 3 in the high nibble of
        // byte 3. The 0xF0 of channel 1000 becomes 0x0F.
        TBytes card2 = Rec({0x80, 0x01, 0xCA, 0x30});
        card2[3 + 115] = 0x0F; // channel 1000 is the 232nd of the card: low nibble of byte 115
        EXPECT_EQ(TBytes(f.begin() + 1024, f.begin() + 1536), card2);
        // The record after card 2 repeats its channel bytes and changes only the first two bytes,
        // as in the one-card file.
        card2[0] = 0x00;
        card2[1] = 0xC0;
        EXPECT_EQ(TBytes(f.begin() + 1536, f.begin() + 2048), card2);
    }
    // Beat 300: the end-of-beat copy keeps the beat number's high byte.
    TLayer longer;
    Blank(longer, 1, 1, 300, 1);
    const TBytes f = Numbered(longer, RedRow(1), TPXMode::Continuous);
    ASSERT_EQ(f.size(), 512u * (1 + 2 * 300 + 1));
    // The beat at index 299 starts after the header and two records for each of the 299 earlier
    // beats.
    const size_t last = 512 * (1 + 2 * 299);
    // Beat 300 is 0x012C and is written low byte first. The copy record after it keeps the 0x01 at
    // byte 2.
    EXPECT_EQ(TBytes(f.begin() + last, f.begin() + last + 4), (TBytes{0x5A, 0x2C, 0x01, 0x00}));
    EXPECT_EQ(TBytes(f.begin() + last + 512, f.begin() + last + 516), (TBytes{0x00, 0xC0, 0x01, 0x00}));
}

TEST(ChipPX, SelfRunningFileOfFifteenBitPixels) {
    TLayer layer;
    Blank(layer, 1, 3, 1, 1);
    layer.GetFrame(0).SetCell(0, 0, RGB(255, 0, 8));
    layer.GetFrame(0).SetCell(0, 1, RGB(0x80, 0x40, 0));
    layer.GetFrame(0).SetCell(0, 2, RGB(255, 255, 255));
    // 7 channels: two pixels; the seventh channel (cell 2) is dropped.
    std::vector<TLineData> channels;
    for (int c = 0; c < 3; ++c)
        for (uint8_t f : {1, 2, 4})
            channels.push_back(Channel(0, c, f));
    // Three cells with three primaries give nine channels; cutting the list to seven drops cell
    // 2's green and blue as well.
    channels.resize(7);
    TMemoryStream m;
    WritePXSelfRunFile(layer, channels, m);
    TBytes header = Rec({0xAA, 0x01, 0, 0, 0xE8, 0x03, 0x01, 0, 0x01, 0, 0xF2});
    header[128] = 4;
    const TBytes expected =
        Cat({header, Rec({0x5A, 0x01, 0x01, 0x00, 0x00, 0xCA, 0x02, 0x00, 0xFC, 0x01, 0xC1, 0x00}),
             Rec({0x00, 0x55, 0x01, 0x00, 0x00, 0xCA, 0x02, 0x00, 0xFC, 0x01, 0xC1, 0x00})});
    EXPECT_EQ(m.Data(), expected);

    // A normal-scan program writes levels 0 and 1 only.
    layer.ScanType = 0;
    TMemoryStream n;
    WritePXSelfRunFile(layer, channels, n);
    // Bytes 520 to 523 are bytes 8 to 11 of the first beat record.
    EXPECT_EQ(TBytes(n.Data().begin() + 520, n.Data().begin() + 524), (TBytes{0x84, 0x00, 0x80, 0x00}));
}

TEST(ChipPX, LimitsAndSavedFiles) {
    TLayer layer;
    Blank(layer, 1, 1, 2, 1);
    // 192 * 768 = 147456 channels is the largest list the numbered file accepts.
    EXPECT_TRUE(PXNumberedLimitMessage(layer, 192 * 768).isEmpty());
    EXPECT_FALSE(PXNumberedLimitMessage(layer, 192 * 768 + 1).isEmpty());
    EXPECT_FALSE(PXSelfRunLimitMessage(layer, 3 * 32768).isEmpty());
    TMemoryStream m;
    // The writer itself refuses an oversized list by throwing, not only the limit message.
    EXPECT_THROW(WritePXNumberedFile(layer, std::vector<TLineData>(192 * 768 + 1), TPXMode::Skip, m),
                 ERefused);

    QTemporaryDir dir;
    SavePXNumberedFile(dir.filePath("a.dat"), layer, RedRow(1), TPXMode::Continuous);
    EXPECT_EQ(TestFiles::ReadAll(dir.filePath("a.dat")), Numbered(layer, RedRow(1), TPXMode::Continuous));
    SavePXSelfRunFile(dir.filePath("a.pps"), layer, RedRow(3));
    // The layer has two beats here, so the file is four records long.
    EXPECT_EQ(TestFiles::ReadAll(dir.filePath("a.pps")).size(), 4u * 512);
}
