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
        TCodeListModel model;
        model.SetListing([&] { return &p.Layer; }, p.Channels);
        ASSERT_EQ(model.rowCount(), 2);
        EXPECT_EQ(model.data(model.index(0)).toString(), c.Lines[0]) << c.ScanType;
        EXPECT_EQ(model.data(model.index(1)).toString(), c.Lines[1]) << c.ScanType;
        EXPECT_EQ(BuildBeatText(p.Layer.GetFrame(0), p.Channels, c.ScanType == 1), c.Lines[0]);

        TMemoryStream memory;
        WriteCodeListing(memory, p.Layer, p.Channels);
        const QByteArray text = (c.Lines[0] + "\r\n" + c.Lines[1] + "\r\n").toLatin1();
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(memory.Memory()), int(memory.GetSize())), text);
    }
}

TEST(CodeListing, WithoutChannelsEveryBeatHasAnEmptyLine) {
    Program p(1);
    TCodeListModel model;
    model.SetListing([&] { return &p.Layer; }, {});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1)).toString(), QString());
    TMemoryStream memory;
    WriteCodeListing(memory, p.Layer, {});
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(memory.Memory()), int(memory.GetSize())),
              QByteArray("\r\n\r\n"));
    TLayer empty;
    Blank(empty, 1, 2, 0, 1);
    model.SetListing([&] { return &empty; }, p.Channels);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(CodeListing, TheModelListsEveryBeatOfALargeProgramLineByLine) {
    // 1000 channels (red, green and blue of 334 cells, the last cell red only) over 8400 beats:
    // 8.4 million digits, more than any listing held whole.
    constexpr int Beats = 8400, Channels = 1000;
    TLayer layer;
    Blank(layer, 1, 334, Beats, 1);
    std::vector<TLineData> channels;
    for (int i = 0; i < Channels; ++i)
        channels.push_back(Channel(0, i / 3, uint8_t(1 << (i % 3))));
    for (int b = 0; b < Beats; ++b)
        for (int c = 0; c < 334; ++c)
            layer.GetFrame(b).SetCell(0, c, RGB((b + c) * 16, (b * 7 + c) * 16, (b + 3 * c) * 16));
    const TLayer* shown = &layer;
    TCodeListModel model;
    model.SetListing([&] { return shown; }, channels);

    // A row per beat, none left out and no closing line; each row is its beat's line.
    ASSERT_EQ(model.rowCount(), Beats);
    for (int b : {0, Beats / 2, Beats - 1}) {
        const QString line = model.data(model.index(b)).toString();
        EXPECT_EQ(line, BuildBeatText(layer.GetFrame(b), channels, true)) << b;
        EXPECT_EQ(line.size(), Channels) << b;
    }
    EXPECT_FALSE(model.data(model.index(0), Qt::EditRole).isValid());
    EXPECT_FALSE(model.index(Beats).isValid());

    // The rows follow the program: cells changed, beats removed, the program gone.
    layer.GetFrame(Beats - 1).SetCell(0, 0, RGB(0xF0, 0, 0));
    EXPECT_EQ(model.Line(Beats - 1).left(3), QStringLiteral("F00"));
    layer.DeleteFrames(10, Beats - 10);
    EXPECT_EQ(model.rowCount(), Beats);
    EXPECT_EQ(model.data(model.index(Beats - 1)).toString(), QString()); // no beat read past the end
    model.Refresh();
    EXPECT_EQ(model.rowCount(), 10);
    shown = nullptr;
    EXPECT_EQ(model.Line(0), QString());
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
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
