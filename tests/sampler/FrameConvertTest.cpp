#include <gtest/gtest.h>

#include "sampler/FrameConvert.h"

using namespace sampler;

namespace {

/// A picture whose pixel (x, y) has red x × 16 and green y × 16, so each cell tells which
/// pixel it took.
QImage Ramp(int w, int h, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 16, y * 16, 0x50));
    return image.convertToFormat(format);
}

uint16_t Sampled(int x, int y) {
    return uint16_t((x << 8) | (y << 4) | 5);
}

} // namespace

TEST(SamplerConvert, EachCellTakesThePixelUnderItsCentre) {
    struct Case {
        int W, H, Rows, Cols;
        std::vector<std::vector<uint16_t>> Cells;
    };
    const Case cases[] = {
        // shrinking 4 × 2 to 2 × 1: centres at x 1 and 3, y 1
        {4, 2, 1, 2, {{Sampled(1, 1), Sampled(3, 1)}}},
        // shrinking 6 × 3 to 3 × 3: x 1, 3, 5
        {6,
         3,
         3,
         3,
         {{Sampled(1, 0), Sampled(3, 0), Sampled(5, 0)},
          {Sampled(1, 1), Sampled(3, 1), Sampled(5, 1)},
          {Sampled(1, 2), Sampled(3, 2), Sampled(5, 2)}}},
        // stretching 2 × 1 to 4 × 2: every pixel is taken twice across
        {2,
         1,
         2,
         4,
         {{Sampled(0, 0), Sampled(0, 0), Sampled(1, 0), Sampled(1, 0)},
          {Sampled(0, 0), Sampled(0, 0), Sampled(1, 0), Sampled(1, 0)}}},
        // the same size: one pixel per cell
        {2, 2, 2, 2, {{Sampled(0, 0), Sampled(1, 0)}, {Sampled(0, 1), Sampled(1, 1)}}},
    };
    for (const Case& c : cases) {
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_ARGB32}) {
            const auto frame = FrameFromPicture(Ramp(c.W, c.H, format), c.Rows, c.Cols);
            ASSERT_EQ(frame->Rows(), c.Rows);
            ASSERT_EQ(frame->Cols(), c.Cols);
            for (int y = 0; y < c.Rows; ++y)
                for (int x = 0; x < c.Cols; ++x)
                    EXPECT_EQ(frame->Cell(y, x), c.Cells[size_t(y)][size_t(x)])
                        << c.W << "x" << c.H << " -> " << c.Cols << "x" << c.Rows << " format " << format
                        << " cell " << x << "," << y;
        }
    }
}

TEST(SamplerConvert, SeeThroughPixelsShowWhite) {
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));        // clear
    picture.setPixel(1, 0, qRgba(255, 0, 0, 128));    // half red over white
    picture.setPixel(2, 0, qRgba(200, 100, 20, 255)); // opaque
    const auto frame = FrameFromPicture(picture, 1, 3);
    EXPECT_EQ(frame->Cell(0, 0), 0xFFF);
    EXPECT_EQ(frame->Cell(0, 1), 0xF77);
    EXPECT_EQ(frame->Cell(0, 2), 0xC61);

    const auto empty = FrameFromPicture(QImage(), 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(empty->Cell(y, x), 0xFFF);
}

TEST(SamplerConvert, LayerOfTheHeldPictures) {
    const std::vector<QImage> pictures = {Ramp(4, 4), Ramp(8, 2)};
    std::vector<int> progress;
    // Asked for more pictures than are held, it stops at the last one.
    const auto layers = ConvertPictures(pictures, 3, 2, 3, [&](int p) { progress.push_back(p); });
    ASSERT_EQ(layers->Count(), 1);
    const TLayer& layer = *layers->CurrentLayer();
    EXPECT_EQ(layer.Name, QStringLiteral("底管"));
    EXPECT_EQ(layer.FrameCount(), 2);
    EXPECT_EQ(layer.Rows, 2);
    EXPECT_EQ(layer.Cols, 3);
    EXPECT_EQ(layer.CellHeight, 10);
    EXPECT_EQ(layer.CellWidth, 10);
    EXPECT_EQ(layer.ColorCount, 3);
    EXPECT_EQ(layer.ScanType, 1);
    EXPECT_EQ(progress, (std::vector<int>{0, 50}));
}
