#pragma once

#include <cstdint>
#include <vector>

#include <QRect>

#include "platform/Bitmap32.h"
#include "platform/Transformations.h"

/// How a picture's pixels reach the bitmap they are drawn on.
enum TPictureDrawMode : uint8_t {
    dmOpaque = 0,      ///< copied
    dmBlend = 1,       ///< blended by their alpha (and the master alpha)
    dmCustom = 2,      ///< drawn by no built-in rule: nothing is drawn
    dmTransparent = 3, ///< copied except the pixels equal to the outer (key) colour
};

/// A 32-bit bitmap that carries the way it is drawn: draw mode, master alpha and combine mode.
/// `OuterColor` (of the bitmap) is the key colour of the colour-key mode.
class TPictureBitmap : public TBitmap32 {
public:
    using TBitmap32::TBitmap32;
    uint8_t DrawMode = dmOpaque;
    int32_t MasterAlpha = 255;
    /// 0 blends by alpha; 1 merges (alpha of both kept); only blend mode uses it.
    uint8_t CombineMode = 0;

    /// Size, pixels and the drawing fields of another picture.
    void AssignPicture(const TPictureBitmap& source) { *this = source; }
};

class TStream;

/// Reads int32 width and height, then width × height pixels of 4 bytes (blue, green, red, alpha),
/// rows top to bottom, into the bitmap. Negative sizes, a side above the bitmap limit, more than
/// `maxPixels` pixels or more pixels than the stream holds raise `EFormatError` before anything is
/// allocated.
void ReadPicturePixels(TStream& stream, TBitmap32& bitmap, int64_t maxPixels);
/// Writes int32 width and height and the pixels as `ReadPicturePixels` reads them.
void WritePicturePixels(TStream& stream, const TBitmap32& bitmap);

/// Lays one source pixel on a destination pixel by a draw mode.
void CombinePixel(TColor32& dst, TColor32 src, uint8_t drawMode, int32_t masterAlpha, uint8_t combineMode,
                  TColor32 outerColor);

/// Every pixel's alpha becomes 255, then every pixel whose red, green and blue equal the key's gets
/// alpha 0.
void ApplyColourKey(TBitmap32& bitmap, TColor32 key);
/// A copy of the bitmap whose outermost one-pixel border has alpha 0, so that resampling fades out at
/// the edges instead of repeating the edge pixels. The picture itself keeps its pixels.
TBitmap32 WithTransparentBorder(const TBitmap32& bitmap);
/// Sets alpha 0 on the outermost one-pixel border of the bitmap in place.
void SetBorderTransparent(TBitmap32& bitmap);

/// Pixel bounds of the rectangle (0, 0)-(width, height) mapped through the transformation: the
/// pixels whose centres may fall inside the mapped rectangle (left and top floored, right and bottom
/// raised).
QRect TransformedPixelBounds(const TTransformation& t, double width, double height);

/// Draws `source` through the transformation onto the target (affine): every target pixel inside
/// `clip` whose centre maps back into the source's box (0, 0)-(width, height) takes the source
/// sample (nearest pixel or bilinear by the resampler kind) combined by the draw mode.
void TransformPicture(TBitmap32& target, const TBitmap32& source, const TTransformation& t,
                      TResamplerKind resampler, uint8_t drawMode, int32_t masterAlpha, uint8_t combineMode,
                      const QRect& clip);

/// Stretches the whole source over `dstRect` of the target, only inside `clip`, combining by the draw
/// mode. Nothing is drawn when the clipped rectangle is empty.
void StretchPicture(TBitmap32& target, const QRect& dstRect, const TBitmap32& source,
                    TResamplerKind resampler, uint8_t drawMode, int32_t masterAlpha, uint8_t combineMode,
                    const QRect& clip);

/// A plain 32-bit pixel map (row by row) with the way it is drawn: the rendered pixels of a picture
/// kept for playback.
class TMemMap {
public:
    TMemMap() = default;

    std::vector<TColor32> Pixels;
    uint8_t DrawMode = dmOpaque;
    int32_t MasterAlpha = 255;
    uint8_t CombineMode = 0;
    TColor32 OuterColor = 0;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    /// From another map: same size, pixels, draw mode, outer colour and combine mode.
    void Assign(const TMemMap& source);
    /// From a picture: same size and pixels, its draw mode, outer colour and combine mode.
    void Assign(const TPictureBitmap& source);
    /// The same, taking the picture's pixels over (the picture becomes empty).
    void Assign(TPictureBitmap&& source);
    /// Reallocates the pixels to w × h (negatives become 0; a side above the bitmap limit raises
    /// `ERefused`); every pixel becomes 0.
    void SetSize(int w, int h);
    bool IsEmpty() const { return Pixels.empty(); }
    TColor32* PixelPtr(int x, int y) { return Pixels.data() + size_t(y) * size_t(FWidth) + size_t(x); }
    /// Draws the map with its top-left pixel at (x, y): the rectangle clipped to the bitmap; mode 0
    /// copies, 1 blends, 3 copies every pixel that differs from `OuterColor` (all 32 bits), 2 draws
    /// nothing. Rows and columns that fall outside the bitmap are skipped, whichever side they lie on.
    void DrawTo(TBitmap32& bitmap, int x, int y) const;

private:
    int FWidth = 0;
    int FHeight = 0;
};
