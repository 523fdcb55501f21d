/*
 * Tests the frame renderer: grid frames drawn as cells with one black pixel between them, the
 * table that turns a shape's channel mode and its cell's colour into a drawing colour, and movie
 * frames whose shapes are lit, hidden or left in their own colour by their grid cell. TScene
 * builds a one-frame movie document and renders it by calling PrepareMovieShapes before
 * RenderMovieFrame. Colour words keep red in the low byte, so 0x00FFFF reads back as qRgb(255,
 * 255, 0).
 */
#include <gtest/gtest.h>

#include "MovieBytes.h"
#include "platform/Polygons.h"
#include "view/PlayerRenderer.h"

using namespace view;

namespace {

/// A movie document whose display list holds the given shapes, on a grid with one frame.
struct TScene {
    TPlayerDocument Doc;
    TFrameRenderer R;
    // Cells come in row-major order and must number rows × cols; in a 1 × 2 scene {0xF00, 0x000},
    // index 1 goes to row 1 / 2 = 0, column 1 % 2 = 1.
    TScene(int rows, int cols, std::vector<uint16_t> cells) {
        Doc.MovieMode = true;
        Doc.Rows = rows, Doc.Cols = cols;
        // The picture test below shows the bitmap is Right − Left by Bottom − Top, here 40 × 40.
        Doc.Right = 40, Doc.Bottom = 40;
        auto f = std::make_unique<TFrameData>(rows, cols);
        for (int i = 0; i < rows * cols; ++i)
            f->SetCell(i / cols, i % cols, cells[size_t(i)]);
        Doc.Frames.push_back(std::move(f));
    }
    // A 3-pixel-wide line across y = 20, so pixel (20, 20) tells whether it was drawn and in which
    // colour; Doc.Shapes owns it and the returned pointer only refers to it.
    TLine* AddLine(int row, int col, uint8_t mode) {
        auto l = std::make_unique<TLine>(nullptr);
        l->StartPoint = QPoint(0, 20), l->EndPoint = QPoint(39, 20);
        l->PenWidth = 3;
        l->GridRow = row, l->GridCol = col, l->ChannelMode = mode;
        l->PenColor = 0x00FFFF;
        TLine* raw = l.get();
        Doc.Shapes.Add(std::move(l));
        return raw;
    }
    QImage Render() {
        R.PrepareMovieShapes(Doc);
        R.RenderMovieFrame(Doc, 0);
        return R.Frame.Bitmap();
    }
};

} // namespace

TEST(PlayerRenderer, GridCellsAreSeparatedByOneBlackPixel) {
    TPlayerDocument doc;
    doc.Rows = 2, doc.Cols = 3, doc.CellWidth = 10, doc.CellHeight = 10;
    auto f = std::make_unique<TFrameData>(2, 3);
    f->SetCell(1, 2, 0xF00);
    f->SetCell(0, 0, 0x0F0);
    doc.Frames.push_back(std::move(f));
    TFrameRenderer r;
    r.SizeForGrid(doc);
    r.RenderGridFrame(doc, 0);
    const QImage img = r.Frame.Bitmap();
    // Three 10-pixel cells and two separators give 3 × 10 + 2 = 32 across, and 2 × 10 + 1 = 21
    // down.
    ASSERT_EQ(img.size(), QSize(32, 21));
    // Cell (1, 2) starts at x = 2 × 11 = 22 and y = 1 × 11 = 11, and ends at (31, 20), the last
    // pixel.
    EXPECT_EQ(img.pixel(22, 11), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(31, 20), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(21, 11), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(22, 10), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(9, 9), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(10, 9), qRgb(0, 0, 0));
    // A negative index draws nothing.
    r.Frame.Fill(0x123456);
    r.RenderGridFrame(doc, -1);
    // The bitmap keeps the fill untouched; its low byte 0x56 reads back as red.
    EXPECT_EQ(r.Frame.Bitmap().pixel(0, 0), qRgb(0x56, 0x34, 0x12));
}

TEST(PlayerRenderer, ChannelModeTable) {
    TLine s(nullptr);
    const uint32_t cell = 136 | (0 << 8) | (255u << 16); // RGB(136, 0, 255)
    struct {
        uint8_t Mode;
        uint32_t Want;
    } rows[] = {{7, cell},           {1, 136},      {2, 0}, {3, 136}, {4, 0xFF0000},
                {5, 136 | 0xFF0000}, {6, 0xFF0000}, {0, 0}, {8, 0},   {255, 0}};
    for (auto r : rows) {
        s.ChannelMode = r.Mode;
        EXPECT_EQ(TFrameRenderer::ChannelModeColor(s, cell), r.Want) << int(r.Mode);
    }
    // Mode 1 with the red base RGB(255, 128, 0) and a cell red of 17 gives RGB(17, 9, 0).
    s.ChannelMode = 1;
    s.RedColor = 255 | (128 << 8);
    EXPECT_EQ(TFrameRenderer::ChannelModeColor(s, 17 | (200 << 8)), 17u | (9u << 8));
    // With a cell red of 0 the result is black, whatever the cell's green and blue.
    EXPECT_EQ(TFrameRenderer::ChannelModeColor(s, 0 | (255 << 8) | (255u << 16)), 0u);
    EXPECT_EQ(TFrameRenderer::ScaleChannelColor(0xFFFFFF, 255), 0xFFFFFFu);
    // Each channel is scaled by level / 255 and rounded: 128 × 17 / 255 = 8.53 gives 9.
    EXPECT_EQ(TFrameRenderer::ScaleChannelColor(0x808080, 17), 0x090909u);
}

TEST(PlayerRenderer, MappedUnmappedAndOutsideShapes) {
    struct TCase {
        const char* Name;
        int Row, Col;
        uint8_t Mode;
        QRgb Want;
    } cases[] = {
        {"mapped lit", 0, 0, 7, qRgb(255, 0, 0)},
        {"mapped black cell", 0, 1, 7, qRgb(0, 0, 0)},
        {"mode 0 never drawn", 0, 0, 0, qRgb(0, 0, 0)},
        {"unmapped own colour", -1, -1, 7, qRgb(255, 255, 0)},
        {"unmapped column only", 0, -1, 7, qRgb(255, 255, 0)},
        {"row outside grid is dark", 5, 0, 7, qRgb(0, 0, 0)},
        {"column outside grid is dark", 0, 9, 7, qRgb(0, 0, 0)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh scene for each case, so no earlier case's shape is still on the display list.
        TScene scene(1, 2, {0xF00, 0x000});
        scene.AddLine(c.Row, c.Col, c.Mode);
        EXPECT_EQ(scene.Render().pixel(20, 20), c.Want);
    }
}

TEST(PlayerRenderer, GroupMembersBecomeDisplayShapesMappedOnTheirOwn) {
    TScene scene(1, 3, {0xF00, 0x0F0, 0x000});
    auto group = std::make_unique<TMetaGroup>(nullptr);
    for (int m = 0; m < 3; ++m) {
        auto l = std::make_unique<TLine>(nullptr);
        l->StartPoint = QPoint(m * 10 + 2, 5), l->EndPoint = QPoint(m * 10 + 2, 30);
        l->GridRow = 0, l->GridCol = m;
        group->AddMember(std::move(l));
    }
    scene.Doc.Shapes.Add(std::move(group));
    const QImage img = scene.Render();
    // Preparing moves the group out of Doc.Shapes and puts each of its three members on the
    // display list.
    EXPECT_EQ(scene.R.DisplayList().size(), 3u);
    EXPECT_EQ(scene.Doc.Shapes.GetCount(), 0);
    EXPECT_EQ(img.pixel(2, 20), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(12, 20), qRgb(0, 255, 0));
    // The line at x = 22 is mapped to the black third cell, so it stays dark.
    EXPECT_EQ(img.pixel(22, 20), qRgb(0, 0, 0));
}

TEST(PlayerRenderer, PicturesShowOrHideByTheirCellAndShapesMoveToTheRectangle) {
    TScene scene(1, 2, {0x111, 0x000});
    // The document rectangle starts at (100, 50), so a picture at document x 120 lands at bitmap x
    // 20.
    scene.Doc.Left = 100, scene.Doc.Top = 50, scene.Doc.Right = 140, scene.Doc.Bottom = 90;
    for (int col : {0, 1}) {
        auto pic = std::make_unique<TMetaBitmap>(nullptr);
        pic->Left = 100 + col * 20, pic->Top = 50, pic->Width = 10, pic->Height = 10;
        pic->TransparentColor = 0x00FF00;
        QImage src(1, 1, QImage::Format_RGB32);
        src.fill(qRgb(1, 2, 3));
        pic->BuildPicture(src);
        pic->GridRow = 0, pic->GridCol = col;
        scene.Doc.Shapes.Add(std::move(pic));
    }
    const QImage img = scene.Render();
    ASSERT_EQ(img.size(), QSize(40, 40));
    // A dim lit cell shows the picture unchanged; a black cell hides it.
    EXPECT_EQ(img.pixel(5, 5), qRgb(1, 2, 3));
    EXPECT_EQ(img.pixel(25, 5), qRgb(0, 0, 0));
}

// A frame's shapes share one drawing pass: a filled rectangle past what is left of its budget
// shows the frame of its box, over what the shapes before it drew.
TEST(PlayerRenderer, AShapePastTheFramesBudgetShowsTheFrameOfItsBox) {
    auto rect = [](QRect r, uint32_t colour) {
        auto s = std::make_unique<TRectangle>(nullptr);
        // Corners run clockwise and close on the first; the right and bottom edges sit one past
        // QRect's inclusive edges, so QRect(0, 0, 40, 40) spans 0 to 40.
        for (QPoint p : {r.topLeft(), r.topRight() + QPoint(1, 0), r.bottomRight() + QPoint(1, 1),
                         r.bottomLeft() + QPoint(0, 1), r.topLeft()}) {
            // Raw points are the pixel points times 100.
            s->Points.Raw.push_back(p * 100);
            s->Points.Pixels.push_back(p);
        }
        s->Filled = 1;
        s->BrushColor = s->PenColor = colour;
        return s;
    };
    // With the full budget the second rectangle is filled; with the small one only its outline is
    // drawn, and its centre shows the first rectangle's red.
    for (const bool small : {false, true}) {
        SCOPED_TRACE(small);
        TScene scene(1, 1, {0x000});
        scene.Doc.Shapes.Add(rect(QRect(0, 0, 40, 40), 0x0000FF));
        scene.Doc.Shapes.Add(rect(QRect(10, 10, 20, 20), 0x00FF00));
        scene.R.PrepareMovieShapes(scene.Doc);
        {
            // Room for the first rectangle's pixels and the second's frame, not its area.
            TRasterBudget pass(small ? TRasterBudget::PixelWork(40 * 40) + 4 : TRasterBudget::MaxPassWork);
            // The budget applies only to the render made while it exists in this block.
            scene.R.RenderMovieFrame(scene.Doc, 0);
        }
        const QImage img = scene.R.Frame.Bitmap();
        EXPECT_EQ(img.pixel(5, 5), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(10, 10), qRgb(0, 255, 0));
        EXPECT_EQ(img.pixel(29, 20), qRgb(0, 255, 0));
        EXPECT_EQ(img.pixel(20, 20), small ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
    }
}
