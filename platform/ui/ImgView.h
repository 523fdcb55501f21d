#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include "platform/ImgViewLayer.h"

/// A zoomable, scrollable view of a bitmap-sized drawing surface made of paint layers.
///
/// The "bitmap" is the drawing's own coordinate space (its size set with `SetBitmapSize`); the
/// view shows it scaled by `Scale` and shifted so that it is centred when it is smaller than the
/// viewport, with `OverSize` pixels of margin around it otherwise. Layers paint into a back
/// buffer of the viewport's size; overlays that must be drawn and erased again (rubber bands,
/// blinking frames) are drawn into the same buffer with a not-xor pen through `Canvas()` and
/// shown with `FlushCanvas()`, so drawing them twice leaves the buffer as it was.
class TImgView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TImgView(QWidget* parent = nullptr);
    ~TImgView() override;

    void SetBitmapSize(int width, int height);
    QSize BitmapSize() const { return Bitmap; }
    double Scale() const { return ScaleValue; }
    void SetScale(double scale);
    int OverSize() const { return Margin; }
    void SetOverSize(int pixels);
    void SetBackground(const QColor& colour);
    QColor Background() const { return BackColour; }

    /// Takes ownership of the layer and appends it to the paint order; returns it.
    TImgViewLayer* AddLayer(std::unique_ptr<TImgViewLayer> layer);
    /// Appends a layer that the caller keeps owning; it must stay valid until it is removed.
    void AddSharedLayer(TImgViewLayer* layer);
    /// Takes a layer out of the paint order (an owned one is freed).
    void RemoveLayer(TImgViewLayer* layer);
    /// Removes every layer (owned ones are freed).
    void ClearLayers();
    int LayerCount() const { return int(Order.size()); }
    TImgViewLayer* Layer(int i) const { return Order[size_t(i)]; }
    /// The first paint stage: paints the background of the whole buffer under every layer (after
    /// the background colour fill). An empty function leaves the plain colour.
    void SetBackgroundPainter(std::function<void(QImage&)> painter);
    /// Called before every repaint of the buffer, so that what paints through the view's
    /// transform can take its present scale and shift.
    std::function<void()> OnBeforePaint;
    /// Whether double clicks are reported through `MouseDown`.
    bool DoubleClickPress = false;

    /// Suspends repainting while many things change; the last `EndUpdate` repaints once.
    void BeginUpdate() { ++UpdateDepth; }
    void EndUpdate();
    bool Updating() const { return UpdateDepth > 0; }

    /// The view's shift: where bitmap (0, 0) lies in view pixels.
    QPointF Shift() const;
    /// Bitmap coordinates to view coordinates and back.
    QTransform BitmapToViewTransform() const;
    QPointF BitmapToView(const QPointF& p) const;
    QPointF ViewToBitmap(const QPointF& p) const;
    /// The view pixel nearest to a bitmap point.
    QPoint BitmapToViewPoint(const QPointF& p) const;
    /// The bitmap pixel (rounded down) under a view point.
    QPoint ViewToBitmapPoint(const QPoint& p) const;

    /// Repaints every layer into the back buffer and shows it.
    void Repaint();
    /// The back buffer, for overlays drawn straight into it; `FlushCanvas` shows it.
    QImage& Canvas();
    void FlushCanvas();
    /// Draws a dashed rectangle outline over the pixels from p1 up to, not including, p2 (view
    /// coordinates) into the back buffer with the not-xor raster operation and a clear brush, so
    /// a second call erases it.
    void DrawNotXorRect(const QPoint& p1, const QPoint& p2, bool dashed = true);

signals:
    void MouseDown(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseUp(QMouseEvent* event);
    /// `steps` > 0 for the wheel turned away from the user (up), < 0 towards the user (down).
    void MouseWheel(int steps, Qt::KeyboardModifiers modifiers);
    void KeyDown(QKeyEvent* event);
    void KeyUp(QKeyEvent* event);
    /// After the layers painted, before the buffer is shown.
    void Painted(QImage& buffer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    /// With `DoubleClickPress` a double click arrives as a second press (its event type tells it
    /// apart); otherwise it is dropped.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void UpdateScrollBars();
    void RenderBuffer();

    QSize Bitmap{0, 0};
    double ScaleValue = 1.0;
    int Margin = 0;
    QColor BackColour = Qt::black;
    std::vector<std::unique_ptr<TImgViewLayer>> Owned;
    /// The paint order: owned and shared layers alike.
    std::vector<TImgViewLayer*> Order;
    std::function<void(QImage&)> BackgroundPainter;
    int UpdateDepth = 0;
    QImage Buffer;
    bool BufferValid = false;
};
