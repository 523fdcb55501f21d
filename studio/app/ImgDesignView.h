#pragma once

#include <functional>

#include "platform/Bitmap32.h"
#include "platform/ImgViewLayer.h"
#include "studio/vector/Design.h"

class TImgView;

/// The canvas bitmap of a drawing as an image-view layer: drawn through the view's transform with
/// nearest-neighbour sampling, under the shapes.
class TCanvasBitmapLayer : public TImgViewLayer {
public:
    explicit TCanvasBitmapLayer(const TBitmap32* bitmap) : Bitmap(bitmap) {}
    void Paint(QImage& buffer, const QTransform& bitmapToView) override;

private:
    const TBitmap32* Bitmap;
};

/// The designer engine's view over our image view widget: the layer collection follows the
/// widget's scale and shift, feedback is drawn into the widget's back buffer and the engine's
/// paint layers join the widget's paint order without being owned by it.
class TImgDesignView : public TDesignView {
public:
    explicit TImgDesignView(TImgView* view);

    TLayerCollection* GetLayerCollection() override;
    QSize GetBitmapSize() override;
    QSize GetBufferSize() override;
    QPoint ControlToBitmap(QPoint viewPoint) override;
    bool HasFocus() override;
    void SetFocus() override;
    void Changed() override;
    void Invalidate() override;
    void BeginUpdate() override;
    void EndUpdate() override;
    QImage* GetCanvas() override;
    void FlushCanvas() override;
    void SetCursor(int id) override;
    void AddPaintLayer(TImgViewLayer* layer) override;
    void RemovePaintLayer(TImgViewLayer* layer) override;
    void SetBackgroundPainter(std::function<void(QImage&)> painter) override;

    /// Copies the widget's present scale and shift into the layer collection; true when they
    /// changed (the shapes then rebuild their view mapping through `OnMoved`).
    bool SyncCollection();
    /// Called after the scale or shift changed, before the layers paint.
    std::function<void()> OnMoved;
    /// The program cursor last asked for (0 the default arrow).
    int CursorId = 0;

private:
    TImgView* View;
    TLayerCollection Collection;
};
