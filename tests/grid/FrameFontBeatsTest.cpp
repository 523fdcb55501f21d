// Text to beats without a window: the marquees and the diagonal slide on tiny pictures, and the
// editable picture with its floating piece.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "studio/grid/FontPicture.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDataUnit.h"
#include "studio/grid/FrameFontBeats.h"

namespace {

// Colours that 7-bit cells keep exactly, one letter each.
const std::vector<std::pair<char, TColor>> kColours = {{'a', 0x0000FE}, {'b', 0x00FE00}, {'c', 0xFE0000},
                                                       {'d', 0xFEFE00}, {'e', 0xFE00FE}, {'f', 0x00FEFE},
                                                       {'W', 0xFEFEFE}};

// Letters outside kColours, '.' included, give 0, which is black.
TColor ColourOf(char letter) {
    for (const auto& [l, c] : kColours)
        if (l == letter) return c;
    return 0;
}

char LetterOf(TColor colour) {
    // Black reads as '.', and any colour outside the table as '?', so a wrong colour shows in the
    // compared rows.
    if (colour == 0) return '.';
    for (const auto& [l, c] : kColours)
        if (c == colour) return l;
    return '?';
}

/// A layer of rows x cols with one current section holding `beats` white beats.
struct Layer {
    TFrameDataLayer L;
    // RebuildFrameList runs after AddSection, so FrameList counts the section's beats, as the
    // horizontal marquee test checks.
    Layer(int rows, int cols, int beats) {
        L.SetRows(rows);
        L.SetCols(cols);
        auto section = std::make_unique<TSection>();
        for (int i = 0; i < beats; ++i) {
            auto beat = TFrameData::Create(rows, cols);
            beat->Fill(ColourOf('W'));
            section->Add(std::move(beat));
        }
        L.AddSection(std::move(section));
        L.RebuildFrameList();
    }
    int Count() const { return L.CurrentSection()->Count(); }
    // Turns beat i of the current section into one letter string per row, for direct comparison
    // with expected rows.
    std::vector<std::string> Beat(int i) const {
        const TFrameData* beat = L.CurrentSection()->GetFrame(i);
        std::vector<std::string> out;
        for (int r = 0; r < beat->Rows(); ++r) {
            std::string row;
            for (int c = 0; c < beat->Cols(); ++c)
                row += LetterOf(beat->GetColor(r, c));
            out.push_back(row);
        }
        return out;
    }
};

/// A picture from rows of letters ('.' black).
QImage Picture(const std::vector<std::string>& rows) {
    // The width comes from the first row, so every row must be as long.
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const TColor c = ColourOf(rows[size_t(y)][size_t(x)]);
            // TColor keeps red in its low byte and blue in its high byte, so the channels are
            // reordered for qRgb.
            image.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
    return image;
}

using Rows = std::vector<std::string>;

} // namespace

TEST(FrameFontBeats, HorizontalMarqueeEntersRightCentredAndLeavesLeft) {
    Layer layer(4, 3, 1);
    const auto picture = FrameFontBeats::PictureToFrame(Picture({"abc", "def"}));
    // Six beats: the grid's 3 columns plus the picture's 3.
    EXPECT_EQ(FrameFontBeats::HorizontalBeatCount(layer.L, *picture), 3 + 3);
    ASSERT_TRUE(FrameFontBeats::MarqueeHorizontal(layer.L, *picture));
    // Appended after the beat that was there; rows 1 and 2 carry the text.
    ASSERT_EQ(layer.Count(), 1 + 6);
    // The white beat that was there stays first; the marquee appends after it.
    EXPECT_EQ(layer.Beat(0), Rows(4, "WWW"));
    // The 2-row picture sits in rows 1..2, (4 - 2) / 2 rows down. Each beat shifts it one column
    // left, from only column a at the right edge to all black.
    const Rows expected[] = {{"...", "..a", "..d", "..."}, {"...", ".ab", ".de", "..."},
                             {"...", "abc", "def", "..."}, {"...", "bc.", "ef.", "..."},
                             {"...", "c..", "f..", "..."}, {"...", "...", "...", "..."}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(layer.Beat(1 + i), expected[i]) << i;
    EXPECT_EQ(int(layer.L.FrameList.Count()), 7);
}

TEST(FrameFontBeats, VerticalMarqueeEntersAtTheBottomCentred) {
    Layer layer(3, 4, 0);
    const auto picture = FrameFontBeats::PictureToFrame(Picture({"ab", "cd"}));
    // Picture height 2 plus the grid's 3 rows.
    EXPECT_EQ(FrameFontBeats::VerticalBeatCount(layer.L, *picture), 2 + 3);
    ASSERT_TRUE(FrameFontBeats::MarqueeVertical(layer.L, *picture));
    ASSERT_EQ(layer.Count(), 5);
    // Centred in columns 1..2, (4 - 2) / 2 across. Each beat moves the picture up one row,
    // starting with its top row on the bottom grid row.
    EXPECT_EQ(layer.Beat(0), (Rows{"....", "....", ".ab."}));
    EXPECT_EQ(layer.Beat(1), (Rows{"....", ".ab.", ".cd."}));
    EXPECT_EQ(layer.Beat(2), (Rows{".ab.", ".cd.", "...."}));
    EXPECT_EQ(layer.Beat(3), (Rows{".cd.", "....", "...."}));
    EXPECT_EQ(layer.Beat(4), Rows(3, "...."));
}

TEST(FrameFontBeats, APictureLargerThanTheGridAppendsNothing) {
    struct Case {
        Rows Pic;
        bool Horizontal;
    };
    // For the horizontal marquee, a 4-row picture is taller than 3 rows. For the vertical one, a
    // 5-wide picture is wider than 4 columns.
    const Case cases[] = {{{"a", "b", "c", "d"}, true}, {{"abcde"}, false}};
    for (const Case& c : cases) {
        Layer layer(3, 4, 2);
        const auto picture = FrameFontBeats::PictureToFrame(Picture(c.Pic));
        EXPECT_FALSE(c.Horizontal ? FrameFontBeats::MarqueeHorizontal(layer.L, *picture)
                                  : FrameFontBeats::MarqueeVertical(layer.L, *picture));
        // The two existing beats are left untouched.
        EXPECT_EQ(layer.Count(), 2);
    }
    // A layer without a current section takes nothing either.
    TFrameDataLayer empty;
    empty.SetRows(3);
    empty.SetCols(3);
    // The layer has rows and columns but no section, so both calls return false.
    EXPECT_FALSE(FrameFontBeats::MarqueeHorizontal(empty, *FrameFontBeats::PictureToFrame(Picture({"a"}))));
    EXPECT_FALSE(FrameFontBeats::ScrollImageIntoBeats(empty, Picture({"a"})));
}

TEST(FrameFontBeats, DiagonalSlideRunsFromTheLowerRightOut) {
    Layer layer(3, 3, 1);
    const QImage picture = Picture({"ab", "cd"});
    // Grid side 3 plus picture side 2.
    EXPECT_EQ(FrameFontBeats::SlideBeatCount(layer.L, picture), 3 + 2);
    ASSERT_TRUE(FrameFontBeats::ScrollImageIntoBeats(layer.L, picture));
    ASSERT_EQ(layer.Count(), 1 + 5);
    // Each beat moves the picture one cell up and left. Its top-left corner goes from (3, 3), just
    // outside, through (2, 2), (1, 1) and (0, 0) to (-1, -1), where only d remains, at (0, 0).
    const Rows expected[] = {{"...", "...", "..."},
                             {"...", "...", "..a"},
                             {"...", ".ab", ".cd"},
                             {"ab.", "cd.", "..."},
                             {"d..", "...", "..."}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(layer.Beat(1 + i), expected[i]) << i;
}

TEST(FontPicture, FitSizeKeepsTheRatioInsideThePicture) {
    struct Case {
        int W, H, PicW, PicH, OutW, OutH;
    };
    // A wide target of 200 x 50 is scaled by 0.5 to fit 100 across, giving 100 x 25.
    const Case cases[] = {
        {40, 20, 100, 50, 40, 20},   // fits: unchanged
        {200, 50, 100, 50, 100, 25}, // wide
        {50, 200, 100, 50, 12, 50},  // tall: 0.25 x 50
        {300, 100, 100, 20, 60, 20}, // wide, then limited by the height
        {0, 80, 100, 50, 100, 50},   // a side of 0: the picture's size
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFontPicture::FitSize(c.W, c.H, c.PicW, c.PicH), QSize(c.OutW, c.OutH))
            << c.W << "x" << c.H;
    // Fitted inside 800 x 640: 1600 x 600 halves to 800 x 300, 600 x 1600 scales by 0.4 to 240 x
    // 640, and a picture of exactly that size stays.
    EXPECT_EQ(TFontPicture::FitPictureSize(1600, 600), QSize(800, 300));
    EXPECT_EQ(TFontPicture::FitPictureSize(600, 1600), QSize(240, 640));
    EXPECT_EQ(TFontPicture::FitPictureSize(800, 640), QSize(800, 640));
}

TEST(FontPicture, LongThinPictureKeepsOnePixelAcross) {
    // Fitted to 800 x 640 by the ratio alone, it would be 800 x 0: no picture, and no reason given.
    EXPECT_EQ(TFontPicture::FitPictureSize(720898, 2), QSize(800, 1));
    // The tall case likewise keeps one pixel of width.
    EXPECT_EQ(TFontPicture::FitPictureSize(2, 720898), QSize(1, 640));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("thin.png"));
    QImage thin(4000, 1, QImage::Format_RGB32);
    thin.fill(qRgb(254, 0, 0));
    ASSERT_TRUE(thin.save(file));
    QString error;
    const QImage loaded = TFontPicture::LoadPicture(file, &error);
    ASSERT_FALSE(loaded.isNull()) << error.toStdString();
    // 4000 x 1 loads fitted to 800 x 1, still red.
    EXPECT_EQ(loaded.size(), QSize(800, 1));
    EXPECT_EQ(loaded.pixel(400, 0), qRgb(254, 0, 0));
}

TEST(FontPicture, LiftingCroppingAndClearing) {
    TFontPicture p;
    ASSERT_TRUE(p.NewPicture(4, 3, qRgb(0, 0, 0)));
    for (int x = 0; x < 4; ++x)
        p.SetPixel(x, 1, qRgb(254, 0, 0));
    // A selection reaching past the picture lifts only the part inside; the place is filled with
    // the background.
    ASSERT_TRUE(p.LiftSelection(QRect(QPoint(2, 1), QPoint(9, 9)), qRgb(0, 0, 254)));
    ASSERT_TRUE(p.Piece());
    // The location is clipped to (2, 1)..(3, 2).
    EXPECT_EQ(p.Piece()->Location, QRect(QPoint(2, 1), QPoint(3, 2)));
    // The lifted place is blue; (1, 1), outside it, stays red.
    EXPECT_EQ(p.Picture().pixel(3, 2), qRgb(0, 0, 254));
    EXPECT_EQ(p.Picture().pixel(1, 1), qRgb(254, 0, 0));
    // Moved one pixel left and merged: the piece's top-left colour (red) is its transparent
    // colour, so only its black pixels land.
    p.SetPieceLocation(QRect(1, 1, 2, 2));
    // The piece holds red red over black black, and red is transparent. So (1, 2) and (2, 2) turn
    // black, (1, 1) and (2, 1) keep red and blue, and (3, 2), outside the new place, stays blue.
    p.Flatten();
    EXPECT_FALSE(p.Piece());
    EXPECT_EQ(p.Picture().pixel(1, 1), qRgb(254, 0, 0));
    EXPECT_EQ(p.Picture().pixel(1, 2), qRgb(0, 0, 0));
    EXPECT_EQ(p.Picture().pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(p.Picture().pixel(2, 1), qRgb(0, 0, 254));
    EXPECT_EQ(p.Picture().pixel(3, 2), qRgb(0, 0, 254));
    // Crop to an inner rectangle; an empty one does nothing.
    EXPECT_FALSE(p.Crop(QRect(10, 10, 2, 2)));
    ASSERT_TRUE(p.Crop(QRect(1, 1, 3, 1)));
    EXPECT_EQ(p.Picture().size(), QSize(3, 1));
    // Delete: black picture, no piece.
    p.PlaceFloating(Picture({"ab"}), QPoint(0, 0));
    p.ClearAll();
    EXPECT_FALSE(p.Piece());
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(p.Picture().pixel(x, 0), qRgb(0, 0, 0));
}

TEST(FontPicture, AbsurdSizesAreRefusedAndLeaveThePicture) {
    TFontPicture p;
    ASSERT_TRUE(p.NewPicture(5, 5, qRgb(0, 0, 0)));
    for (auto [w, h] : {std::pair{TFontPicture::MaxSide + 1, 1}, std::pair{1, TFontPicture::MaxSide + 1},
                        std::pair{8000, 8000}, std::pair{-1, 4}}) {
        // Each of the four sizes is refused both for a new picture and for a resize.
        EXPECT_FALSE(p.NewPicture(w, h, 0)) << w << "x" << h;
        EXPECT_FALSE(p.Resize(w, h)) << w << "x" << h;
    }
    // The refusals left the 5 x 5 picture as it was.
    EXPECT_EQ(p.Picture().size(), QSize(5, 5));
    // Resizing keeps the top-left part.
    p.SetPixel(1, 1, qRgb(0, 254, 0));
    ASSERT_TRUE(p.Resize(3, 2));
    EXPECT_EQ(p.Picture().pixel(1, 1), qRgb(0, 254, 0));
    // One string per character, also for the non-Latin one in the middle.
    EXPECT_EQ(TFontPicture::SplitCharacters(QStringLiteral("A中b")),
              (std::vector<QString>{QStringLiteral("A"), QStringLiteral("中"), QStringLiteral("b")}));
}
