#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "forge/CodeListUnit.h"
#include "platform/Stream.h"
#include "tests/forge/ChipTestUtil.h"

using namespace forge;
using ChipTestUtil::Blank;
using ChipTestUtil::Channel;

namespace {

/// A 1 x 2 program of two beats, and channels: cell (0,0) red, green, blue, cell (0,1) red, a
/// cell outside the grid, and cell (0,1) blue.
struct Program {
    TLayer Layer;
    std::vector<TLineData> Channels{Channel(0, 0, 1), Channel(0, 0, 2), Channel(0, 0, 4),
                                    Channel(0, 1, 1), Channel(3, 7, 1), Channel(0, 1, 4)};
    explicit Program(int scanType) {
        Blank(Layer, 1, 2, 2, scanType);
        Layer.GetFrame(0).SetCell(0, 0, RGB(0xFF, 0x10, 0x0F));
        Layer.GetFrame(0).SetCell(0, 1, RGB(0xA5, 0, 0xFE));
        Layer.GetFrame(1).SetCell(0, 0, RGB(0xFD, 0xC0, 0x3F));
        Layer.GetFrame(1).SetCell(0, 1, RGB(0x01, 0, 0x7E));
    }
};

} // namespace

TEST(CodeListing, OneHexDigitPerChannelPerBeat) {
    // Lines written out by hand from the cell bytes above: gradient digits are byte >> 4,
    // normal digits 1 only for 254 and 255; the cell outside the grid reads 0.
    struct Case {
        int ScanType;
        QStringList Lines;
    };
    const Case cases[] = {
        {1, {QStringLiteral("F10A0F"), QStringLiteral("FC3007")}},
        {0, {QStringLiteral("100001"), QStringLiteral("000000")}},
        {2, {QStringLiteral("100001"), QStringLiteral("000000")}},
    };
    for (const Case& c : cases) {
        Program p(c.ScanType);
        const TCodeListing listing = BuildCodeListing(p.Layer, p.Channels);
        EXPECT_EQ(listing.Lines, c.Lines) << c.ScanType;
        EXPECT_EQ(listing.Beats, 2);
        EXPECT_EQ(listing.Shown, 2);
        EXPECT_EQ(BuildBeatText(p.Layer.GetFrame(0), p.Channels, c.ScanType == 1), c.Lines[0]);

        TMemoryStream memory;
        WriteCodeListing(memory, p.Layer, p.Channels);
        const QByteArray text = (c.Lines[0] + "\r\n" + c.Lines[1] + "\r\n").toLatin1();
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(memory.Memory()), int(memory.GetSize())), text);
    }
}

TEST(CodeListing, WithoutChannelsEveryBeatHasAnEmptyLine) {
    Program p(1);
    EXPECT_EQ(BuildCodeListing(p.Layer, {}).Lines, QStringList({QString(), QString()}));
    TMemoryStream memory;
    WriteCodeListing(memory, p.Layer, {});
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(memory.Memory()), int(memory.GetSize())),
              QByteArray("\r\n\r\n"));
    TLayer empty;
    Blank(empty, 1, 2, 0, 1);
    EXPECT_TRUE(BuildCodeListing(empty, p.Channels).Lines.isEmpty());
}

TEST(CodeListing, TheWindowsListingStopsAtItsSizeAndSaysSo) {
    TLayer layer;
    Blank(layer, 1, 3, 5, 1);
    for (int b = 0; b < 5; ++b)
        layer.GetFrame(b).SetCell(0, 0, RGB(uint8_t(b << 4), 0, 0));
    const auto channels = ChipTestUtil::RedRow(3);
    struct Case {
        int64_t MaxChars;
        int Shown;
    };
    for (const Case c : {Case{15, 5}, Case{14, 4}, Case{7, 2}, Case{6, 2}, Case{1, 1}, Case{0, 1}}) {
        const TCodeListing listing = BuildCodeListing(layer, channels, c.MaxChars);
        EXPECT_EQ(listing.Shown, c.Shown) << c.MaxChars;
        QStringList expected;
        for (int b = 0; b < c.Shown; ++b)
            expected << QString::number(b) + QStringLiteral("00");
        if (c.Shown < 5) expected << CodeCutLine(c.Shown, 5);
        EXPECT_EQ(listing.Lines, expected) << c.MaxChars;
    }
    EXPECT_TRUE(CodeCutLine(2, 5).contains(QStringLiteral("5")));
}

TEST(CodeListing, SavingWritesEveryBeatWhateverTheWindowShows) {
    TLayer layer;
    Blank(layer, 1, 1, 3, 0);
    layer.GetFrame(1).SetCell(0, 0, RGB(255, 0, 0));
    QTemporaryDir dir;
    const QString name = dir.filePath("code.txt");
    SaveCodeListing(name, layer, {Channel(0, 0, 1), Channel(0, 0, 2)});
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("00\r\n10\r\n00\r\n"));
    EXPECT_THROW(SaveCodeListing(dir.filePath("missing/code.txt"), layer, {}), EVexoError);
}
