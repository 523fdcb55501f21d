/*
 * Tests PaletteFile's readers and writers. These cover .col files of 11-byte records, each
 * starting with its 1-based index as a little-endian 32-bit number and holding the colour's red,
 * green and blue bytes, as well as text palettes of one hex colour per line. They also cover
 * colour library rows built from base colours in pure, mixed and custom modes. Readers return the
 * colours together with an error text that is empty on success.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "studio/grid/PaletteFile.h"
#include "support/TestFiles.h"

using namespace PaletteFile;

TEST(PaletteFile, ColRecordsOfAThreeColourGradientPalette) {
    const std::vector<TColor> colours{RGBColor(255, 0, 0), RGBColor(1, 2, 3), RGBColor(0, 0, 255)};
    const std::vector<uint8_t> expected{
        0x01, 0, 0, 0, 0x01, 0x31, 0x00, 0xFF, 0x00, 0x00, 0x00, //
        0x02, 0, 0, 0, 0x01, 0x31, 0x00, 0x01, 0x02, 0x03, 0x00, //
        0x03, 0, 0, 0, 0x01, 0x31, 0x00, 0x00, 0x00, 0xFF, 0x00,
    };
    // Bytes built in memory must equal what SaveColFile writes, and loading the file must give
    // back the same colours.
    EXPECT_EQ(ColBytes(colours, true), expected);

    QTemporaryDir dir;
    SaveColFile(dir.filePath("p.col"), colours, true);
    EXPECT_EQ(TestFiles::ReadAll(dir.filePath("p.col")), expected);
    const TPaletteRead r = LoadColFile(dir.filePath("p.col"), true);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Colours, colours);
}

TEST(PaletteFile, GradientColInNormalProgramStopsAtFirstGradientRecord) {
    std::vector<uint8_t> bytes = ColBytes({RGBColor(1, 1, 1), RGBColor(2, 2, 2)}, false);
    // Offset 16 is the sixth byte of the second 11-byte record, which marks a record as belonging
    // to a gradient program.
    bytes[11 + 5] = '1'; // second record is of a gradient program
    bytes.push_back(0x55); // a trailing partial record is ignored
    // In normal mode, reading stops at the gradient record, which is left as 0, and an error is
    // set. The trailing lone byte is not a full record and is skipped, so the same bytes read
    // cleanly in gradient mode.
    const TPaletteRead r = ReadColBytes(bytes, false);
    EXPECT_EQ(r.Error, QString("调色盘颜色为渐变色不可调用"));
    EXPECT_EQ(r.Colours, (std::vector<TColor>{RGBColor(1, 1, 1), 0}));
    EXPECT_TRUE(ReadColBytes(bytes, true).Ok());
}

TEST(PaletteFile, TextPaletteLinesAndErrors) {
    struct Case {
        QStringList lines;
        std::vector<TColor> colours;
        QString error;
    } cases[] = {
        {{"7F0001", "FF0000", "800000", " 12abcd"},
         {RGBColor(255, 0, 3), RGBColor(255, 0, 0), RGBColor(1, 0, 0), RGBColor(0x25, 0x57, 0x9B)},
         ""},
        {{"000000", "12345"}, {0, 0}, "在第2行应是红绿蓝三种颜色"},
        {{"00G000"}, {0}, "在第1行非法字符G"},
    };
    // Each line yields one colour. A bad line still yields a 0 entry and an error naming its
    // 1-based line.
    for (const Case& c : cases) {
        const TPaletteRead r = ReadTextPalette(c.lines);
        EXPECT_EQ(r.Colours, c.colours) << c.lines.join(",").toStdString();
        EXPECT_EQ(r.Error, c.error);
    }
}

TEST(PaletteFile, LibraryRowsByMode) {
    const auto pure = BuildLibrary(BaseColors(1, true), true, 16, TLibraryMode::Pure);
    ASSERT_EQ(pure.size(), 1u);
    // One base colour in pure mode gives one row of 16 reds, stepping down by 17 from 255 to 0.
    for (int j = 0; j < 16; ++j) EXPECT_EQ(pure[0][size_t(j)], RGBColor(255 - 17 * j, 0, 0)) << j;

    // Mixed rows run from about colour c (column 0) to exactly colour c + 1 (last column).
    const auto mix = BuildLibrary(BaseColors(2, true), true, 8, TLibraryMode::Mix);
    ASSERT_EQ(mix.size(), 3u);
    EXPECT_EQ(mix[0][7], RGBColor(255, 255, 0));
    EXPECT_EQ(mix[0][0], RGBColor(255, 3, 0)); // green: 255 + 7 * trunc(-255 / 7) = 3
    EXPECT_EQ(mix[2][7], RGBColor(255, 0, 0));

    // In custom mode, the first row runs from near the first given colour (blue 252) to exactly
    // the second (black), and the remaining rows match mixed mode.
    const auto custom = BuildLibrary(BaseColors(2, true), true, 8, TLibraryMode::Custom, RGBColor(0, 0, 255),
                                     RGBColor(0, 0, 0));
    EXPECT_EQ(custom[0][7], RGBColor(0, 0, 0));
    EXPECT_EQ(custom[0][0], RGBColor(0, 0, 252));
    EXPECT_EQ(custom[1], mix[1]);

    // Without the gradient flag, three base colours give eight entries, and the two-colour set
    // ends in black (0).
    EXPECT_EQ(BuildLibrary(BaseColors(3, false), false, 16, TLibraryMode::Pure).size(), 1u);
    EXPECT_EQ(BaseColors(3, false).size(), 8u);
    EXPECT_EQ(BaseColors(2, false).back(), 0u);
    EXPECT_EQ(PureColorCount(3), 7);
}
