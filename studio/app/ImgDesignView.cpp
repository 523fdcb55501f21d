/*
 * Adapts an image view to a layer-drawing interface by passing most calls straight to the view.
 * The view's scale and shift are copied into a layer collection at construction, before each
 * paint, and whenever the collection or canvas is read. OnMoved fires only when one of those
 * values changed. A separate paint layer draws a bitmap onto the view buffer without smoothing.
 */
#include "studio/app/ImgDesignView.h"

#include <QPainter>

#include "platform/ui/ImgView.h"
#include "studio/vector/ProgramCursors.h"

void TCanvasBitmapLayer::Paint(QImage& buffer, const QTransform& bitmapToView) {
    if (!Bitmap || Bitmap->Empty()) return;
    // The bitmap's pixels are 0xAARRGGBB words, the layout of an ARGB32 image.
    const QImage image(reinterpret_cast<const uchar*>(Bitmap->Bits()), Bitmap->Width(), Bitmap->Height(),
                       Bitmap->Width() * 4, QImage::Format_ARGB32);
    QPainter painter(&buffer);
    // With smoothing off, each bitmap pixel stays a sharp block when the transform zooms in.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setTransform(bitmapToView);
    painter.drawImage(0, 0, image);
}

TImgDesignView::TImgDesignView(TImgView* view) : View(view) {
    View->OnBeforePaint = [this] { SyncCollection(); };
    SyncCollection();
}

bool TImgDesignView::SyncCollection() {
    const QPointF shift = View->Shift();
    const float scale = float(View->Scale());
    const TLayerCollection now{scale, scale, float(shift.x()), float(shift.y())};
    // The floats are compared exactly, so even the smallest change counts as a move and fires
    // OnMoved.
    if (now.ScaleX == Collection.ScaleX && now.ScaleY == Collection.ScaleY &&
        now.ShiftX == Collection.ShiftX && now.ShiftY == Collection.ShiftY)
        return false;
    Collection = now;
    if (OnMoved) OnMoved();
    return true;
}

TLayerCollection* TImgDesignView::GetLayerCollection() {
    SyncCollection();
    return &Collection;
}

QSize TImgDesignView::GetBitmapSize() {
    return View->BitmapSize();
}

QSize TImgDesignView::GetBufferSize() {
    return View->viewport()->size();
}

QPoint TImgDesignView::ControlToBitmap(QPoint viewPoint) {
    return View->ViewToBitmapPoint(viewPoint);
}

bool TImgDesignView::HasFocus() {
    return View->hasFocus();
}

void TImgDesignView::SetFocus() {
    View->setFocus(Qt::OtherFocusReason);
}

void TImgDesignView::Changed() {
    View->Repaint();
}

void TImgDesignView::Invalidate() {
    View->Repaint();
}

void TImgDesignView::BeginUpdate() {
    View->BeginUpdate();
}

void TImgDesignView::EndUpdate() {
    View->EndUpdate();
}

QImage* TImgDesignView::GetCanvas() {
    SyncCollection();
    return &View->Canvas();
}

void TImgDesignView::FlushCanvas() {
    View->FlushCanvas();
}

void TImgDesignView::SetCursor(int id) {
    CursorId = id;
    // Id 0 restores the viewport's default cursor; any other id is looked up through ScreenCursor.
    if (id == 0)
        View->viewport()->unsetCursor();
    else
        View->viewport()->setCursor(ScreenCursor(id));
}

void TImgDesignView::AddPaintLayer(TImgViewLayer* layer) {
    View->AddSharedLayer(layer);
}

void TImgDesignView::RemovePaintLayer(TImgViewLayer* layer) {
    View->RemoveLayer(layer);
}

void TImgDesignView::SetBackgroundPainter(std::function<void(QImage&)> painter) {
    View->SetBackgroundPainter(std::move(painter));
}
