#include "view/PlayerRenderer.h"

#include <algorithm>

#include "platform/Polygons.h"
#include "view/SuiteMovie.h"

namespace view {

namespace {

// The pixels a shape's drawing writes at most inside the frame: its box, or for an outline
// without a fill the box's rim as wide as the pen.
int64_t DrawingPixels(const TMetaGraphic& shape, const QRect& box, const QRect& frame) {
    const QRect shown = box & frame;
    if (shown.isEmpty()) return 0;
    const int64_t area = int64_t(shown.width()) * shown.height();
    if (shape.Filled || dynamic_cast<const TMetaBitmap*>(&shape) || dynamic_cast<const TMetaGroup*>(&shape))
        return area;
    const int64_t pen = std::clamp<int64_t>(shape.PenWidth, 1, 1000);
    return std::min(area, 2 * (int64_t(shown.width()) + shown.height()) * pen);
}

// The frame of the box in the colour, when the pass can take its pixels: what a shape past the
// budget of its frame shows.
void DrawBoxFrame(TCanvas& frame, const QRect& box, uint32_t colour) {
    QPainter* p = frame.Painter();
    if (!p) return;
    std::vector<QRect> rects;
    PixelFrameRects(box, rects);
    const QRect all(0, 0, frame.Width(), frame.Height());
    int64_t pixels = 0;
    for (QRect& r : rects) {
        r &= all;
        pixels += r.isEmpty() ? 0 : int64_t(r.width()) * r.height();
    }
    if (!TRasterBudget::TakePixels(pixels)) return;
    for (const QRect& r : rects)
        if (!r.isEmpty()) p->fillRect(r, WinColor(colour));
}

} // namespace

void TFrameRenderer::ClearMovie() {
    while (!Display.empty())
        Display.pop_back();
}

void TFrameRenderer::PrepareMovieShapes(TPlayerDocument& doc) {
    ClearMovie();
    auto add = [&](const TMetaGraphic& shape) {
        std::unique_ptr<TMetaGraphic> clone = shape.CloneForDisplay();
        if (!clone) return;
        if (auto* pic = dynamic_cast<TMetaBitmap*>(clone.get())) pic->PreparePicture();
        clone->Canvas = &Frame;
        Display.push_back(std::move(clone));
    };
    for (int i = 0; i < doc.Shapes.GetCount(); ++i) {
        const TMetaGraphic* shape = doc.Shapes.GetItem(i);
        if (auto* group = dynamic_cast<const TMetaGroup*>(shape))
            for (int m = 0; m < group->GetCount(); ++m)
                add(*group->Get(m));
        else
            add(*shape);
    }
    const int64_t w = int64_t(doc.Right) - doc.Left, h = int64_t(doc.Bottom) - doc.Top;
    if (w > 0 && h > 0 && w <= TPlayerLimits::MaxBitmapSide && h <= TPlayerLimits::MaxBitmapSide)
        Frame.SetSize(int(w), int(h));
    else
        Frame.SetSize(0, 0);
    Frame.Fill(0);
    for (auto& s : Display) {
        s->Offset(-doc.Left, -doc.Top);
        s->Canvas = &Frame;
    }
    doc.Shapes.Clear();
}

void TFrameRenderer::SizeForGrid(const TPlayerDocument& doc) {
    const int64_t w = (int64_t(doc.CellWidth) + 1) * doc.Cols - 1,
                  h = (int64_t(doc.CellHeight) + 1) * doc.Rows - 1;
    if (w > 0 && h > 0 && w * h <= TPlayerLimits::MaxBitmapArea && w <= INT32_MAX && h <= INT32_MAX)
        Frame.SetSize(int(w), int(h));
    else
        Frame.SetSize(0, 0);
}

void TFrameRenderer::RenderGridFrame(const TPlayerDocument& doc, int index) {
    if (index < 0 || index >= doc.FrameCount()) return;
    QPainter* p = Frame.Painter();
    if (!p) return;
    Frame.Fill(0);
    const TFrameData& f = *doc.Frames[size_t(index)];
    const int cw = doc.CellWidth, ch = doc.CellHeight;
    for (int r = 0; r < f.Rows(); ++r)
        for (int c = 0; c < f.Cols(); ++c)
            p->fillRect(QRect(c * (cw + 1), r * (ch + 1), cw, ch), WinColor(f.GetColor(r, c)));
}

uint32_t TFrameRenderer::ScaleChannelColor(uint32_t base, int value) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t b = (base >> shift) & 0xFF;
        // b × value / 255 is never exactly halfway, so rounding up from .5 is the same as to even.
        const uint32_t scaled = (2 * b * uint32_t(value) + 255) / 510;
        out |= scaled << shift;
    }
    return out;
}

uint32_t TFrameRenderer::ChannelModeColor(const TMetaGraphic& s, uint32_t cell) {
    const int r = int(cell & 0xFF), g = int((cell >> 8) & 0xFF), b = int((cell >> 16) & 0xFF);
    switch (s.ChannelMode) {
    case 7:
        return ScaleChannelColor(s.RedColor, r) | ScaleChannelColor(s.GreenColor, g) |
               ScaleChannelColor(s.BlueColor, b);
    case 1:
        return ScaleChannelColor(s.RedColor, r);
    case 2:
        return ScaleChannelColor(s.GreenColor, g);
    case 3:
        return ScaleChannelColor(s.RedColor, r) | ScaleChannelColor(s.GreenColor, g);
    case 4:
        return ScaleChannelColor(s.BlueColor, b);
    case 5:
        return ScaleChannelColor(s.RedColor, r) | ScaleChannelColor(s.BlueColor, b);
    case 6:
        return ScaleChannelColor(s.GreenColor, g) | ScaleChannelColor(s.BlueColor, b);
    default:
        return 0;
    }
}

void TFrameRenderer::RenderMovieFrame(const TPlayerDocument& doc, int index) {
    if (!Frame.Painter()) return;
    if (doc.Suite) {
        doc.Suite->RenderFrame(index, Frame);
        return;
    }
    Frame.Fill(0);
    const TFrameData* frame =
        index >= 0 && index < doc.FrameCount() ? doc.Frames[size_t(index)].get() : nullptr;
    // A frame is one drawing pass: the pixels its shapes write share one budget, so that however
    // many large shapes a small file holds, a frame costs a bounded time; a shape past it shows
    // the frame of its box.
    const QRect all(0, 0, Frame.Width(), Frame.Height());
    TRasterBudget pass(TRasterBudget::MaxPassWork + int64_t(Frame.Width()) * Frame.Height());
    for (auto& shape : Display) {
        const bool mapped = shape->GridRow >= 0 && shape->GridCol >= 0;
        uint32_t cell = 0xFFFFFF;
        if (mapped) {
            // A cell outside the grid (or a frame that does not exist) shows as a dark cell.
            cell = frame && shape->GridRow < frame->Rows() && shape->GridCol < frame->Cols()
                       ? frame->GetColor(shape->GridRow, shape->GridCol)
                       : 0;
        }
        auto* picture = dynamic_cast<TMetaBitmap*>(shape.get());
        if (picture) {
            picture->PenColor = cell;
        } else if (mapped) {
            const uint32_t c = ChannelModeColor(*shape, cell);
            shape->PenColor = c;
            shape->BrushColor = c;
        }
        if (mapped && shape->PenColor == 0) continue;
        const QRect pixels = shape->PixelBox();
        // Paths replayed from the pen position reach back to it.
        const QRect box = pixels | QRect(Frame.PenPos, QSize(1, 1));
        if (!TRasterBudget::TakePixels(DrawingPixels(*shape, box, all))) {
            DrawBoxFrame(Frame, pixels, picture || !shape->Filled ? shape->PenColor : shape->BrushColor);
            continue;
        }
        if (picture && mapped)
            picture->DrawPicture();
        else
            shape->DrawToDIB(Frame);
    }
}

} // namespace view
