#pragma once

#include <QImage>
#include <QTransform>

/// One paint layer of an image view (platform/ui/ImgView.h). Layers paint in list order into
/// the view's back buffer, in view pixels, through the view's transform from bitmap coordinates
/// to view coordinates. Engine libraries implement layers without knowing any widget.
class TImgViewLayer {
public:
    virtual ~TImgViewLayer() = default;
    virtual void Paint(QImage& buffer, const QTransform& bitmapToView) = 0;
    bool Visible = true;
};
