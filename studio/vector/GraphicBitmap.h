#pragma once

#include <memory>

#include "studio/vector/GRIntegerMap.h"
#include "studio/vector/GraphicsExt.h"

/// A raster picture placed in the drawing, moved, scaled, rotated and skewed by the shape's
/// transformation. For playback it renders its transformed pixels once into `Cache`, which each
/// frame copies, blends or colour-keys onto the frame; with `PictureAlphaMode` 2 the cached pixels
/// take the grid colour of each beat.
class TGraphicBitmap : public TGraphicBase {
public:
    explicit TGraphicBitmap(TLayerCollection* layerCollection = nullptr);
    ~TGraphicBitmap() override;

    /// Largest picture side a record may hold, and the largest pixel count.
    static constexpr int MaxSide = TBitmap32::MaxSide;
    static constexpr int64_t MaxPixels = int64_t(64) << 20;

    /// The picture (owned). Call `PictureChanged` after replacing its pixels.
    TPictureBitmap Picture;
    /// Rendered pixels while the cache is on.
    std::unique_ptr<TMemMap> Cache;
    /// Canvas position of the cache's top-left pixel.
    int32_t CacheX = 0;
    int32_t CacheY = 0;

    /// The transformation's source rectangle follows the picture: (0, 0, width − 1, height − 1).
    void PictureChanged();
    /// Replaces the picture (pixels, draw mode, outer colour), then `PictureChanged`.
    void SetPicture(const TPictureBitmap& picture);

    void Assign(const TGraphicBase& source) override;
    std::unique_ptr<TGraphicBase> Clone() const override;
    /// The point mapped back into own coordinates lies inside (0, 0, width, height) of the picture.
    bool HitTest(int x, int y) override;
    /// The closed polygon of the four transformed corners, integer points.
    void DrawPath(QPainterPath& path) override;
    void GetBounds(TFixedRect& rect) override;
    void Draw(TBitmap32* bitmap, uint32_t colour) override;
    void SetCached(bool on, TBitmap32* bitmap) override;
    void SetMask(const TBitmap32* mask) override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    void LoadOldBody(TStream& stream) override;
    void SaveOldRecord(TStream& stream) override;

    /// The matrix has a coefficient of y in x' or of x in y' (rotation or skew).
    bool IsRotated() const;
    /// The picture takes its transformed pixels and shows at the same place, unrotated and unscaled.
    void BakePicture();

private:
    QRect TransformedBounds() const;
};
