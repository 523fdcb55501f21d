#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "forge/MainRules.h"
#include "support/TestFiles.h"

using namespace forge;

TEST(MainRules, CellAtFindsCellsGridLinesAndClamps) {
    const TCanvasGeometry g{3, 4, 10, 10}; // drawn 45 x 34
    ASSERT_EQ(g.DrawnWidth(), 45);
    ASSERT_EQ(g.DrawnHeight(), 34);
    struct Case {
        QPoint P;
        QSize Box;
        bool Clamp;
        int Row, Col;
        bool On;
    };
    const QSize drawn(45, 34);
    const Case cases[] = {
        {{0, 0}, drawn, false, -1, -1, false}, // the top-left border line
        {{5, 0}, drawn, false, -1, 0, false},  // top border: row -1
        {{1, 1}, drawn, false, 0, 0, true},    // first pixel of the first cell
        {{10, 10}, drawn, false, 0, 0, true},  // last pixel of the first cell
        {{11, 5}, drawn, false, 0, 1, true},   // the grid line after column 0 counts as column 1
        {{5, 22}, drawn, false, 2, 0, true},   // grid line after row 1
        {{44, 5}, drawn, false, 0, 4, false},  // right border: beyond the columns
        {{44, 5}, drawn, true, 0, 3, true},    // clamped to the last column
        {{200, 200}, drawn, true, 2, 3, true}, // far beyond: the last cell
        {{0, 5}, drawn, true, 0, -1, true},    // clamping keeps -1 for the caller to refuse
        {{6, 6}, {55, 44}, false, 0, 0, true}, // a larger box centres the grid: 5 pixels off
        {{5, 5}, {55, 44}, false, -1, -1, false},
    };
    for (const Case& c : cases) {
        const TCellHit h = CellAt(c.P, c.Box, g, 3, 4, c.Clamp);
        EXPECT_EQ(h.Row, c.Row) << c.P.x() << "," << c.P.y();
        EXPECT_EQ(h.Col, c.Col) << c.P.x() << "," << c.P.y();
        EXPECT_EQ(h.OnCell, c.On) << c.P.x() << "," << c.P.y();
    }
}

TEST(MainRules, OutlineAndNormalisedBlock) {
    const TCanvasGeometry g{3, 4, 10, 8};
    EXPECT_EQ(g.Outline(CellRect(1, 0, 2, 1)), QRect(QPoint(12, 1), QPoint(33, 18)));
    EXPECT_EQ(NormaliseCells({3, 2}, {1, 0}), CellRect(1, 0, 3, 2));
    EXPECT_EQ(NormaliseCells({2, -1}, {0, 1}), CellRect(0, 0, 2, 1));
    EXPECT_EQ(NormaliseCells({-1, 2}, {1, 2}), CellRect(0, 2, 1, 2));
}

TEST(MainRules, ZoomSequencesStopAtTheirLimits) {
    std::vector<double> smaller{1.0};
    while (ZoomSmaller(smaller.back()) != smaller.back())
        smaller.push_back(ZoomSmaller(smaller.back()));
    ASSERT_EQ(smaller.size(), 8u); // seven steps
    EXPECT_NEAR(smaller.back(), 0.2097152, 1e-12);
    std::vector<double> larger{1.0};
    while (ZoomLarger(larger.back()) != larger.back())
        larger.push_back(ZoomLarger(larger.back()));
    ASSERT_EQ(larger.size(), 6u); // five steps
    EXPECT_DOUBLE_EQ(larger.back(), 3.0517578125);

    struct Case {
        int Size;
        double Scale;
        int Expected;
    };
    for (const Case& c : {Case{10, 1.25, 12}, Case{22, 1.25, 28}, Case{14, 1.25, 18}, Case{18, 1.25, 22},
                          Case{10, 1.0, 10}, Case{35, 0.8, 28}, Case{2, 0.2097152, 0}, Case{1, 0.5, 0},
                          // A file's cell of 65535 pixels is drawn at most 32000 wide.
                          Case{65535, 1.0, MaxScreenCell}, Case{30000, 3.0517578125, MaxScreenCell}})
        EXPECT_EQ(ScaledCell(c.Size, c.Scale), c.Expected) << c.Size << " x " << c.Scale;
}

TEST(MainRules, SwatchesFollowTheBaseColourCount) {
    const TColor R = RGB(255, 0, 0), Y = RGB(255, 255, 0), G = RGB(0, 255, 0), C = RGB(0, 255, 255),
                 B = RGB(0, 0, 255), M = RGB(255, 0, 255), W = RGB(255, 255, 255);
    EXPECT_EQ(*BaseSwatches(1), (std::vector<TColor>{R}));
    EXPECT_EQ(*CompositeSwatches(1), (std::vector<TColor>{R, 0}));
    EXPECT_EQ(*BaseSwatches(2), (std::vector<TColor>{R, G}));
    EXPECT_EQ(*CompositeSwatches(2), (std::vector<TColor>{R, Y, G, 0})); // fourth is black
    EXPECT_EQ(*BaseSwatches(3), (std::vector<TColor>{R, G, B}));
    EXPECT_EQ(*CompositeSwatches(3), (std::vector<TColor>{R, Y, G, C, B, M, W, 0}));
    for (int n : {0, 4, -1}) {
        EXPECT_FALSE(BaseSwatches(n).has_value());
        EXPECT_FALSE(CompositeSwatches(n).has_value());
    }
}

TEST(MainRules, PaletteStripPicksBySlotAndNeverDividesByZero) {
    struct Case {
        int X, Width, Count;
        bool Background;
        int Expected;
    };
    const Case cases[] = {
        {0, 100, 4, false, 0},  {24, 100, 4, false, 0}, {25, 100, 4, false, 1},
        {99, 100, 4, false, 3}, {99, 100, 3, false, 2}, // past the last whole slot: the last index
        {60, 100, 4, true, 0},                          // the strip's background
        {9, 10, 20, false, 18},                         // more colours than pixels: by proportion
        {0, 10, 20, false, 0},  {5, 0, 3, false, 0},    {5, 100, 0, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaletteIndexAt(c.X, c.Width, c.Count, c.Background), c.Expected)
            << c.X << " " << c.Width << " " << c.Count;
    EXPECT_EQ(PaletteSlot(2, 100, 20, 4), QRect(50, 0, 25, 20));
    EXPECT_GT(PaletteSlot(19, 10, 20, 20).width(), 0);
}

TEST(MainRules, EnablingRulesFollowTheState) {
    // The commands that follow the program, as the window's table would give them.
    TActionStates s({ECmd::Play, ECmd::Pause, ECmd::SaveFile, ECmd::LineSet, ECmd::BeatCut, ECmd::BeatCopy,
                     ECmd::EffectChoice, ECmd::FillBeat, ECmd::RandomBlock, ECmd::StepA, ECmd::Zoom100});
    s.Set(ECmd::Options, true); // not in the list: no program rule switches it
    s.EnableCommands(false, false, false);
    for (ECmd c : {ECmd::Play, ECmd::SaveFile, ECmd::BlockDefine, ECmd::BlockCut, ECmd::BlockPaste,
                   ECmd::BeatPaste, ECmd::RandomBlock, ECmd::StepA, ECmd::Zoom100})
        EXPECT_FALSE(s.Enabled(c)) << int(c);
    EXPECT_TRUE(s.Enabled(ECmd::Options));

    // A program: the set on, block actions by the (clear) block flag, "块定义" armed.
    s.EnableCommands(true, false, false);
    for (ECmd c : {ECmd::Play, ECmd::Pause, ECmd::SaveFile, ECmd::BlockDefine, ECmd::LineSet, ECmd::BeatCut,
                   ECmd::EffectChoice, ECmd::FillBeat, ECmd::RandomBlock})
        EXPECT_TRUE(s.Enabled(c)) << int(c);
    for (ECmd c : {ECmd::BlockCut, ECmd::BlockAction, ECmd::BlockCancel, ECmd::BlockPaste, ECmd::BeatPaste,
                   ECmd::ColourReplace})
        EXPECT_FALSE(s.Enabled(c)) << int(c);

    // A block is defined.
    EXPECT_TRUE(s.SetBlockMode(true, false));
    s.EnableBlockActions(true, false);
    for (ECmd c : {ECmd::BlockAction, ECmd::BlockCancel, ECmd::BlockCut, ECmd::BlockCopy, ECmd::BlockClear})
        EXPECT_TRUE(s.Enabled(c)) << int(c);
    for (ECmd c : {ECmd::BeatCut, ECmd::BeatCopy, ECmd::BeatPaste, ECmd::BlockPaste, ECmd::BlockOffsetPaste,
                   ECmd::LineSet})
        EXPECT_FALSE(s.Enabled(c)) << int(c);
    EXPECT_FALSE(s.SetBlockMode(true, false)); // no change: nothing done

    // With a block clipboard the block pastes follow the block flag.
    s.EnableCommands(true, true, true);
    EXPECT_TRUE(s.Enabled(ECmd::BlockPaste));
    EXPECT_TRUE(s.Enabled(ECmd::BeatPaste));

    EXPECT_TRUE(s.SetBlockMode(false, true));
    EXPECT_TRUE(s.Enabled(ECmd::BeatCut));
    EXPECT_TRUE(s.Enabled(ECmd::BeatPaste));
    EXPECT_TRUE(s.Enabled(ECmd::BlockDefine));
    EXPECT_FALSE(s.Enabled(ECmd::BlockAction));
    EXPECT_FALSE(s.Enabled(ECmd::BlockCancel));
    EXPECT_TRUE(s.SetBlockMode(true, true));
    EXPECT_TRUE(s.SetBlockMode(false, false));
    EXPECT_FALSE(s.Enabled(ECmd::BeatPaste));
}

TEST(MainRules, RecentListKeepsEightNewestFirst) {
    QStringList list;
    for (int i = 1; i <= 9; ++i)
        list = TRecentFiles::Update(list, QStringLiteral("/p/%1.tol").arg(i));
    ASSERT_EQ(list.size(), 8);
    EXPECT_EQ(list.first(), "/p/9.tol");
    EXPECT_EQ(list.last(), "/p/2.tol");

    const QStringList moved = TRecentFiles::Update(list, "/p/7.tol"); // third in the list
    EXPECT_EQ(moved.size(), 8);
    EXPECT_EQ(moved.mid(0, 3), (QStringList{"/p/7.tol", "/p/9.tol", "/p/8.tol"}));
    EXPECT_EQ(moved.mid(3), list.mid(3));

    EXPECT_EQ(TRecentFiles::Update(list, QString()), list); // a cancelled save adds nothing

    QStringList tooLong;
    for (int i = 0; i < 12; ++i)
        tooLong << QStringLiteral("f%1").arg(i);
    EXPECT_EQ(TRecentFiles::Update(tooLong, "new").size(), 8);

    QTemporaryDir dir;
    const QString path = dir.filePath("History.txt");
    EXPECT_TRUE(TRecentFiles::Load(path).isEmpty());
    TRecentFiles::Save(path, {"/a/网格.tol", "/b.tol"});
    EXPECT_EQ(TRecentFiles::Load(path), (QStringList{"/a/网格.tol", "/b.tol"}));
    TestFiles::WriteAll(path, {'a', '\r', '\n', '\n', 'b', '\n'});
    EXPECT_EQ(TRecentFiles::Load(path), (QStringList{"a", "b"}));
}

TEST(MainRules, DrawFramePaintsGridLinesAndCells) {
    const TCanvasGeometry g{2, 2, 3, 2}; // drawn 9 x 7
    TFrameData frame(2, 2);
    frame.SetCell(0, 0, RGB(255, 0, 0));
    frame.SetCell(1, 1, RGB(0, 0, 255));
    const TColor grid = RGB(10, 20, 30);
    QImage image(12, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawFrame(image, QPoint(1, 1), g, &frame, grid);
    const QColor G = ToQColor(grid);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)); // outside the origin
    EXPECT_EQ(image.pixelColor(1, 1), G);                 // border
    EXPECT_EQ(image.pixelColor(9, 4), G);                 // right border x = 8
    EXPECT_EQ(image.pixelColor(5, 2), G);                 // vertical line at x = 4
    EXPECT_EQ(image.pixelColor(2, 4), G);                 // horizontal line at y = 3
    EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(4, 3), QColor(255, 0, 0)); // last pixel of cell (0, 0)
    EXPECT_EQ(image.pixelColor(6, 2), QColor(0, 0, 0));   // cell (0, 1)
    EXPECT_EQ(image.pixelColor(8, 6), QColor(0, 0, 255)); // cell (1, 1)
    EXPECT_EQ(image.pixelColor(10, 4), QColor(Qt::white));

    // Cells of width 0 leave only grid lines; an origin off the image is clipped.
    QImage small(6, 6, QImage::Format_RGB32);
    small.fill(Qt::white);
    DrawFrame(small, QPoint(-3, -3), TCanvasGeometry{40, 40, 0, 0}, &frame, grid);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(small.pixelColor(x, y), G);
}
