/*
 * Paints the engine's current grid layer into a view buffer. ShownFrame picks what to show: the
 * wiring frame while it is switched on, otherwise the beat at BeatSource's index in the current
 * section, otherwise the layer's blank frame. Paint fills each cell's mapped rectangle with its
 * colour, draws grid lines when cells are large enough on screen, and then hands the buffer to
 * OnPaint. Paint stores the view transform in Transform before it draws.
 */
#include "studio/grid/FrameLayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>

#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"

// Null comes back only when there is no engine, no current layer or the layer is empty.
const TFrameData* TFrameLayer::ShownFrame() const {
    TFrameDataLayer* layer = Engine ? Engine->CurrentLayer() : nullptr;
    if (!layer || layer->Count() == 0) return nullptr;
    if (layer->ShowWiringFrame && layer->WiringFrame) return layer->WiringFrame.get();
    TSection* section = layer->CurrentSection();
    if (!section || section->Count() == 0) return &layer->BlankFrame;
    // Without a BeatSource, beat 0 is shown. An index outside the section falls back to the blank
    // frame instead of failing.
    const int index = BeatSource ? BeatSource() : 0;
    if (index < 0 || index >= section->Count()) return &layer->BlankFrame;
    return section->GetFrame(index);
}

void TFrameLayer::Paint(QImage& buffer, const QTransform& bitmapToView) {
    Transform = bitmapToView;
    const TFrameData* frame = ShownFrame();
    TFrameDataLayer* layer = Engine ? Engine->CurrentLayer() : nullptr;
    if (frame && layer) {
        const int cw = layer->CellWidth, ch = layer->CellHeight;
        // Only the rows and columns that the frame and the layer share are painted, so a larger
        // frame is cut to the grid.
        const int rows = std::min(frame->Rows(), layer->Rows()),
                  cols = std::min(frame->Cols(), layer->Cols());
        QPainter p(&buffer);
        // Cells: each corner goes through the transform, so neighbouring cells share their edges.
        std::vector<int> xs(size_t(cols) + 1), ys(size_t(rows) + 1);
        // xs[c] is the rounded view x of column edge c. With cw 10, a scale of 1.5 and no shift,
        // edge 3 maps to 45.
        for (int c = 0; c <= cols; ++c)
            xs[size_t(c)] = int(std::lround(Transform.map(QPointF(c * cw, 0)).x()));
        for (int r = 0; r <= rows; ++r)
            ys[size_t(r)] = int(std::lround(Transform.map(QPointF(0, r * ch)).y()));
        const QRect clip = buffer.rect();
        for (int r = 0; r < rows; ++r) {
            // Rows that lie wholly outside the buffer are skipped, and so are columns on the next
            // check.
            if (ys[size_t(r) + 1] <= clip.top() || ys[size_t(r)] > clip.bottom()) continue;
            for (int c = 0; c < cols; ++c) {
                if (xs[size_t(c) + 1] <= clip.left() || xs[size_t(c)] > clip.right()) continue;
                const TColor colour = frame->GetColor(r, c);
                // The rectangle runs from one edge to one pixel before the next edge, so
                // neighbouring cells never overlap. The stored colour keeps red in the low byte,
                // then green, then blue.
                p.fillRect(QRect(QPoint(xs[size_t(c)], ys[size_t(r)]),
                                 QPoint(xs[size_t(c) + 1] - 1, ys[size_t(r) + 1] - 1)),
                           QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
            }
        }
        // Grid lines, only where a cell is more than one pixel on screen.
        const TColor g = layer->GridColor;
        p.setPen(QColor(int(g & 0xFF), int((g >> 8) & 0xFF), int((g >> 16) & 0xFF)));
        // Horizontal lines test the vertical scale (m22), and vertical lines test the horizontal
        // scale (m11).
        const double scale = Transform.m11();
        if (ch * Transform.m22() > 1)
            for (int e = 0; e <= rows; ++e)
                p.drawLine(Transform.map(QPointF(0, e * ch)).toPoint(),
                           Transform.map(QPointF(cols * cw, e * ch)).toPoint());
        if (cw * scale > 1)
            for (int e = 0; e <= cols; ++e)
                p.drawLine(Transform.map(QPointF(e * cw, 0)).toPoint(),
                           Transform.map(QPointF(e * cw, rows * ch)).toPoint());
    }
    // OnPaint runs even when no frame was painted.
    if (OnPaint) OnPaint(buffer);
}
