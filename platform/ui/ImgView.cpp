/*
 * Renders a bitmap-sized drawing into a viewport-sized back buffer and shows it zoomed and
 * scrolled. Each render fills the background colour, runs the background painter, then paints each
 * visible layer in `Order` through the bitmap-to-view transform. That transform comes from
 * `Shift`, which reads the scroll bars that `UpdateScrollBars` sizes from the scaled bitmap and
 * margin. `Repaint` only marks the buffer stale and schedules a paint, and it does not schedule
 * one while a `BeginUpdate` is open. Mouse, wheel and key input is passed on as signals.
 */
#include "platform/ui/ImgView.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

TImgView::TImgView(QWidget* parent) : QAbstractScrollArea(parent) {
    // Mouse tracking lets `MouseMove` fire with no button held. The opaque attribute suits a paint
    // event that covers every viewport pixel with the buffer.
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    UpdateScrollBars();
}

TImgView::~TImgView() = default;

void TImgView::SetBitmapSize(int width, int height) {
    // Negative sizes become zero, so the scroll ranges and `Shift` never see a negative bitmap.
    Bitmap = QSize(std::max(width, 0), std::max(height, 0));
    UpdateScrollBars();
    Repaint();
}

void TImgView::SetScale(double scale) {
    // `!(scale > 0)` also rejects NaN. With this check `ScaleValue` stays positive and finite, so
    // `ViewToBitmap` never divides by zero.
    if (!(scale > 0) || !std::isfinite(scale)) return;
    // Keep the bitmap point at the viewport's centre where it was.
    const QPointF centre = ViewToBitmap(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    ScaleValue = scale;
    UpdateScrollBars();
    // Example: the centre shows bitmap (100, 50) at scale 1, and the scale becomes 2. The point
    // now maps twice as far from the shift, and each scroll bar moves by its offset from the
    // viewport centre. `setValue` clamps to the new range, and a bitmap that fits stays centred
    // whatever the scroll bars say.
    const QPointF now = BitmapToView(centre);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    int(std::lround(now.x() - viewport()->width() / 2.0)));
    verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                  int(std::lround(now.y() - viewport()->height() / 2.0)));
    Repaint();
}

void TImgView::SetOverSize(int pixels) {
    Margin = std::max(pixels, 0);
    UpdateScrollBars();
    Repaint();
}

void TImgView::SetBackground(const QColor& colour) {
    BackColour = colour;
    Repaint();
}

TImgViewLayer* TImgView::AddLayer(std::unique_ptr<TImgViewLayer> layer) {
    TImgViewLayer* out = layer.get();
    // `Owned` holds the only owner, and `Order` holds the same pointer for painting.
    Owned.push_back(std::move(layer));
    Order.push_back(out);
    Repaint();
    return out;
}

void TImgView::AddSharedLayer(TImgViewLayer* layer) {
    if (!layer) return;
    Order.push_back(layer);
    Repaint();
}

void TImgView::RemoveLayer(TImgViewLayer* layer) {
    // Every entry of the pointer leaves `Order` before an owned layer is freed, so no freed
    // pointer remains to paint. A pointer that is not held changes nothing.
    Order.erase(std::remove(Order.begin(), Order.end(), layer), Order.end());
    Owned.erase(
        std::remove_if(Owned.begin(), Owned.end(), [layer](const auto& l) { return l.get() == layer; }),
        Owned.end());
    Repaint();
}

void TImgView::ClearLayers() {
    Order.clear();
    Owned.clear();
    Repaint();
}

void TImgView::SetBackgroundPainter(std::function<void(QImage&)> painter) {
    BackgroundPainter = std::move(painter);
    Repaint();
}

void TImgView::EndUpdate() {
    // An `EndUpdate` without a matching `BeginUpdate` does nothing.
    if (UpdateDepth > 0 && --UpdateDepth == 0) Repaint();
}

QPointF TImgView::Shift() const {
    // Example: a 100-pixel-wide bitmap at scale 2 with margin 10 in a 300-pixel viewport fits (220
    // <= 300), so x = floor(100 / 2) = 50. In a 150-pixel viewport it does not fit, so x = 10 -
    // scroll value.
    const double w = Bitmap.width() * ScaleValue, h = Bitmap.height() * ScaleValue;
    const int vw = viewport()->width(), vh = viewport()->height();
    // Centred when it fits; otherwise placed by the scroll bars with the margin around it.
    const double x =
        w + 2 * Margin <= vw ? std::floor((vw - w) / 2) : Margin - horizontalScrollBar()->value();
    const double y = h + 2 * Margin <= vh ? std::floor((vh - h) / 2) : Margin - verticalScrollBar()->value();
    return {x, y};
}

QTransform TImgView::BitmapToViewTransform() const {
    const QPointF s = Shift();
    return QTransform(ScaleValue, 0, 0, ScaleValue, s.x(), s.y());
}

QPointF TImgView::BitmapToView(const QPointF& p) const {
    return BitmapToViewTransform().map(p);
}

QPointF TImgView::ViewToBitmap(const QPointF& p) const {
    const QPointF s = Shift();
    return {(p.x() - s.x()) / ScaleValue, (p.y() - s.y()) / ScaleValue};
}

QPoint TImgView::BitmapToViewPoint(const QPointF& p) const {
    const QPointF v = BitmapToView(p);
    return QPoint(int(std::lround(v.x())), int(std::lround(v.y())));
}

QPoint TImgView::ViewToBitmapPoint(const QPoint& p) const {
    const QPointF b = ViewToBitmap(QPointF(p));
    // Flooring, not truncation, maps view points left of or above the bitmap to negative pixels:
    // -0.5 gives -1, not 0.
    return QPoint(int(std::floor(b.x())), int(std::floor(b.y())));
}

void TImgView::UpdateScrollBars() {
    // `ceil` keeps a partly covered last pixel reachable. The range is 0 whenever the content fits
    // the viewport.
    const int w = int(std::ceil(Bitmap.width() * ScaleValue)) + 2 * Margin;
    const int h = int(std::ceil(Bitmap.height() * ScaleValue)) + 2 * Margin;
    const QSize vp = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, w - vp.width()));
    verticalScrollBar()->setRange(0, std::max(0, h - vp.height()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setPageStep(vp.height());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
}

void TImgView::RenderBuffer() {
    // A viewport of zero size still gets a 1×1 buffer, so `QImage` and the layers get a non-null
    // image.
    const QSize vp = viewport()->size().expandedTo(QSize(1, 1));
    if (Buffer.size() != vp) Buffer = QImage(vp, QImage::Format_RGB32);
    if (OnBeforePaint) OnBeforePaint();
    Buffer.fill(BackColour);
    if (BackgroundPainter) BackgroundPainter(Buffer);
    const QTransform t = BitmapToViewTransform();
    for (TImgViewLayer* layer : Order)
        if (layer->Visible) layer->Paint(Buffer, t);
    emit Painted(Buffer);
    BufferValid = true;
}

void TImgView::Repaint() {
    BufferValid = false;
    if (UpdateDepth == 0) viewport()->update();
}

QImage& TImgView::Canvas() {
    // The buffer is rendered first when it is stale, so not-xor overlays land on current content
    // and a second identical draw restores it.
    if (!BufferValid || Buffer.size() != viewport()->size().expandedTo(QSize(1, 1))) RenderBuffer();
    return Buffer;
}

void TImgView::FlushCanvas() {
    viewport()->update();
}

void TImgView::DrawNotXorRect(const QPoint& p1, const QPoint& p2, bool dashed) {
    QImage& canvas = Canvas();
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    QPen pen(Qt::red, 1, dashed ? Qt::DashLine : Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The outline runs over the pixels from p1 up to, not including, p2: an outline from a cell's
    // first pixel to the grid line after the last cell lies wholly on cells. On the grid line, the
    // not-xor of the red pen with the mid-grey line gives the same grey back, and two edges vanish.
    const QRect r = QRect(p1, p2).normalized();
    // `QRect(p1, p2)` is inclusive, so its width is p2.x - p1.x + 1. A 1-pixel pen's `drawRect(x,
    // y, w, h)` covers x to x + w, so width - 2 stops one pixel short of p2. Example: p1 = (0, 0)
    // and p2 = (10, 10) outline pixels 0 to 9.
    painter.drawRect(r.x(), r.y(), std::max(r.width() - 2, 0), std::max(r.height() - 2, 0));
    painter.end();
    FlushCanvas();
}

void TImgView::paintEvent(QPaintEvent*) {
    // While updates are suspended the last buffer stays on screen.
    if (UpdateDepth > 0 && !Buffer.isNull()) {
        QPainter painter(viewport());
        painter.drawImage(0, 0, Buffer);
        return;
    }
    if (!BufferValid || Buffer.size() != viewport()->size().expandedTo(QSize(1, 1))) RenderBuffer();
    QPainter painter(viewport());
    painter.drawImage(0, 0, Buffer);
}

void TImgView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    Repaint();
}

// The shift follows the scroll bars, so the whole buffer is rendered again instead of the
// viewport's pixels being scrolled.
void TImgView::scrollContentsBy(int, int) {
    Repaint();
}

void TImgView::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(event);
}
void TImgView::mouseDoubleClickEvent(QMouseEvent* event) {
    // An ignored event goes on to the parent widget.
    if (DoubleClickPress)
        emit MouseDown(event);
    else
        event->ignore();
}
void TImgView::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove(event);
}
void TImgView::mouseReleaseEvent(QMouseEvent* event) {
    emit MouseUp(event);
}

void TImgView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units. Smaller deltas, as from touchpads, give 0 steps and are
    // dropped, not added up.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) emit MouseWheel(steps, event->modifiers());
    // Accepted even with no steps, so the scroll area never scrolls the view by itself on the
    // wheel.
    event->accept();
}

void TImgView::keyPressEvent(QKeyEvent* event) {
    // Handlers accept what they use; anything else (the arrow keys) scrolls the view.
    event->ignore();
    emit KeyDown(event);
    if (!event->isAccepted()) QAbstractScrollArea::keyPressEvent(event);
}

void TImgView::keyReleaseEvent(QKeyEvent* event) {
    emit KeyUp(event);
}
