/*
 * Turns pictures into beats. Each cell takes the source pixel nearest its centre, laid over white
 * where that pixel is see-through. ConvertPictures then appends one such beat per picture to the
 * current layer of a new layer list, after setting that layer's geometry and scan settings.
 */
#include "sampler/FrameConvert.h"

#include <algorithm>

namespace sampler {

std::unique_ptr<TFrameData> FrameFromPicture(const QImage& picture, int rows, int cols) {
    auto frame = std::make_unique<TFrameData>(rows, cols);
    const uint32_t white = RGB(255, 255, 255);
    // There is nothing to sample, so the whole beat is white.
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                frame->SetCellColor(y, x, white);
        return frame;
    }
    // RGB32 and premultiplied ARGB32 pixels are read as they are; every other format is converted,
    // so the channels are always premultiplied.
    const bool opaque = picture.format() == QImage::Format_RGB32;
    const QImage source = opaque || picture.format() == QImage::Format_ARGB32_Premultiplied
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int64_t w = source.width();
    const int64_t h = source.height();
    // Each cell samples the source pixel under its centre.
    std::vector<int> sourceX(static_cast<size_t>(cols));
    for (int x = 0; x < cols; ++x)
        sourceX[size_t(x)] = int(((2 * int64_t(x) + 1) * w) / (2 * int64_t(cols)));
    for (int y = 0; y < rows; ++y) {
        const int sy = int(((2 * int64_t(y) + 1) * h) / (2 * int64_t(rows)));
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        for (int x = 0; x < cols; ++x) {
            const QRgb p = line[sourceX[size_t(x)]];
            // Premultiplied pixels over white: what the pixel lets through is white.
            const uint32_t through = opaque ? 0 : 255 - uint32_t(qAlpha(p));
            frame->SetCellColor(y, x, RGB(qRed(p) + through, qGreen(p) + through, qBlue(p) + through));
        }
    }
    return frame;
}

std::unique_ptr<TLayers> ConvertPictures(const std::vector<QImage>& pictures, int count, int rows, int cols,
                                         const TProgressEvent& progress) {
    auto layers = std::make_unique<TLayers>();
    TLayer& layer = *layers->CurrentLayer();
    layer.Rows = rows;
    layer.Cols = cols;
    layer.ColorCount = 3;
    layer.CellHeight = 10;
    layer.CellWidth = 10;
    layer.ScanType = 1;
    // Never past the pictures really held.
    const int n = std::clamp(count, 0, int(pictures.size()));
    layer.Frames.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        layer.AddFrame(FrameFromPicture(pictures[size_t(i)], rows, cols));
        // With 4 pictures this reports 0, 25, 50 and 75; the percent is sent before each picture
        // is finished, never 100.
        if (progress) progress(int(int64_t(i) * 100 / n));
    }
    return layers;
}

} // namespace sampler
