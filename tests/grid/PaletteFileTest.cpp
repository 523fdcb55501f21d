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
    bytes[11 + 5] = '1';   // second record is of a gradient program
    bytes.push_back(0x55); // a trailing partial record is ignored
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
    for (const Case& c : cases) {
        const TPaletteRead r = ReadTextPalette(c.lines);
        EXPECT_EQ(r.Colours, c.colours) << c.lines.join(",").toStdString();
        EXPECT_EQ(r.Error, c.error);
    }
}

TEST(PaletteFile, LibraryRowsByMode) {
    const auto pure = BuildLibrary(BaseColors(1, true), true, 16, TLibraryMode::Pure);
    ASSERT_EQ(pure.size(), 1u);
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(pure[0][size_t(j)], RGBColor(255 - 17 * j, 0, 0)) << j;

    // Mixed rows run from about colour c (column 0) to exactly colour c + 1 (last column).
    const auto mix = BuildLibrary(BaseColors(2, true), true, 8, TLibraryMode::Mix);
    ASSERT_EQ(mix.size(), 3u);
    EXPECT_EQ(mix[0][7], RGBColor(255, 255, 0));
    EXPECT_EQ(mix[0][0], RGBColor(255, 3, 0)); // green: 255 + 7 * trunc(-255 / 7) = 3
    EXPECT_EQ(mix[2][7], RGBColor(255, 0, 0));

    const auto custom = BuildLibrary(BaseColors(2, true), true, 8, TLibraryMode::Custom, RGBColor(0, 0, 255),
                                     RGBColor(0, 0, 0));
    EXPECT_EQ(custom[0][7], RGBColor(0, 0, 0));
    EXPECT_EQ(custom[0][0], RGBColor(0, 0, 252));
    EXPECT_EQ(custom[1], mix[1]);

    EXPECT_EQ(BuildLibrary(BaseColors(3, false), false, 16, TLibraryMode::Pure).size(), 1u);
    EXPECT_EQ(BaseColors(3, false).size(), 8u);
    EXPECT_EQ(BaseColors(2, false).back(), 0u);
    EXPECT_EQ(PureColorCount(3), 7);
}

TEST(PaletteFile, LevelValuesFromFilesAreKeptDivisible) {
    const std::pair<int, int> cases[] = {{-5, 2},  {0, 2},     {1, 2},     {2, 2},
                                         {16, 16}, {128, 128}, {129, 128}, {1 << 30, 128}};
    for (auto [in, out] : cases)
        EXPECT_EQ(ClampLevels(in), out) << in;
}

TEST(PaletteFile, CtrlRangeRunsForwardOrBackwardThroughTheRows) {
    // Two rows of 16 levels whose entries are their own row-major index.
    std::vector<std::vector<TColor>> lib(2, std::vector<TColor>(16));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 16; ++c)
            lib[size_t(r)][size_t(c)] = TColor(r * 16 + c);
    auto seq = [](int from, int to) {
        std::vector<TColor> v;
        for (int k = from;; k += from <= to ? 1 : -1) {
            v.push_back(TColor(k));
            if (k == to) break;
        }
        return v;
    };
    struct Case {
        int sc, sr, ec, er;
        std::vector<TColor> expected;
    } cases[] = {
        {14, 0, 2, 0, seq(14, 2)},   // back along one row: 13 colours 14, 13, ..., 2
        {2, 0, 14, 0, seq(2, 14)},   // forward along one row
        {14, 0, 3, 1, seq(14, 19)},  // a later row comes after, whatever the columns
        {3, 1, 14, 0, seq(19, 14)},  // an earlier row comes before
        {5, 1, 5, 1, {TColor(21)}},  // the same cell twice gives it once
        {40, 9, -3, -1, seq(31, 0)}, // cells outside the library are kept at its edges
    };
    for (const Case& c : cases)
        EXPECT_EQ(LibraryRange(lib, 16, c.sc, c.sr, c.ec, c.er), c.expected) << c.sc << "," << c.sr;
    EXPECT_EQ(LibraryRange(lib, 16, 14, 0, 2, 0).size(), 13u);
    EXPECT_TRUE(LibraryRange({}, 16, 0, 0, 3, 0).empty());
}

TEST(PaletteFile, DeleteTakesFromEitherEndOrEmpties) {
    const std::vector<TColor> five{1, 2, 3, 4, 5};
    struct Case {
        int count;
        bool fromStart;
        std::vector<TColor> expected;
    } cases[] = {
        {3, false, {1, 2}}, {3, true, {4, 5}}, {4, true, {5}},
        {5, false, {}},     {256, true, {}},   {0, false, five},
    };
    for (const Case& c : cases) {
        std::vector<TColor> p = five;
        DeleteColours(p, c.count, c.fromStart);
        EXPECT_EQ(p, c.expected) << c.count << c.fromStart;
    }
}

TEST(PaletteFile, StripAndLibraryGeometry) {
    EXPECT_EQ(PaletteSlotWidth(353, 100), 3);
    EXPECT_EQ(PaletteSlotWidth(353, 400), 0);
    struct Case {
        int x, width, count, index;
    } cases[] = {
        {0, 353, 100, 0}, {299, 353, 100, 99}, {300, 353, 100, -1},  // right of the last slot
        {352, 353, 1, 0}, {176, 353, 2, 1},    {352, 353, 706, 704}, // squeezed: x * count div width
        {0, 353, 706, 0}, {-1, 353, 3, -1},    {353, 353, 3, -1},    {10, 353, 0, -1}, {10, 0, 3, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaletteIndexAt(c.x, c.width, c.count), c.index) << c.x << " " << c.width << " " << c.count;

    const struct {
        int levels, rows;
        bool gradient;
        int width, height;
    } sizes[] = {{16, 7, true, 640, 126},
                 {128, 3, true, 640, 129},
                 {48, 1, true, 624, 129},
                 {16, 8, false, 640, 128},
                 {16, 0, true, 640, 129}};
    for (const auto& s : sizes) {
        const TLibrarySize size = LibrarySize(s.levels, s.rows, s.gradient);
        EXPECT_EQ(size.Width, s.width) << s.levels;
        EXPECT_EQ(size.Height, s.height) << s.rows;
    }
    const TLibraryCell cell = LibraryCellAt(639, 125, 640, 126, 7, 16);
    EXPECT_EQ(cell.Row, 6);
    EXPECT_EQ(cell.Col, 15);
    const TLibraryCell clamped = LibraryCellAt(5000, -3, 640, 126, 7, 16);
    EXPECT_EQ(clamped.Row, 0);
    EXPECT_EQ(clamped.Col, 15);
}
