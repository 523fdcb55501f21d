#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>
#include <QString>

#include "platform/FixedPoint.h"

/// A 32-bit pixel 0xAARRGGBB. Stored little-endian, its bytes lie in memory in the order blue,
/// green, red, alpha, which is the byte order of the system's bitmaps.
using TColor32 = uint32_t;

constexpr TColor32 clBlack32 = 0xFF000000u;
constexpr TColor32 clWhite32 = 0xFFFFFFFFu;

constexpr TColor32 Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return (TColor32(a) << 24) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}
constexpr uint8_t RedComponent(TColor32 c) {
    return uint8_t(c >> 16);
}
constexpr uint8_t GreenComponent(TColor32 c) {
    return uint8_t(c >> 8);
}
constexpr uint8_t BlueComponent(TColor32 c) {
    return uint8_t(c);
}
constexpr uint8_t AlphaComponent(TColor32 c) {
    return uint8_t(c >> 24);
}

/// The opaque pixel of a Windows colour value (red in the low byte).
constexpr TColor32 Color32FromWinColor(uint32_t winColor) {
    return Color32(uint8_t(winColor), uint8_t(winColor >> 8), uint8_t(winColor >> 16));
}
/// The Windows colour value (red in the low byte) of a pixel; alpha is dropped.
constexpr uint32_t WinColor(TColor32 c) {
    return uint32_t(RedComponent(c)) | (uint32_t(GreenComponent(c)) << 8) |
           (uint32_t(BlueComponent(c)) << 16);
}

/// Weighted blend of two pixels, each channel (alpha included) on its own:
/// (a × weight + b × (255 - weight)) / 255, rounded to nearest. Weight 255 gives a, 0 gives b,
/// and two equal pixels give that pixel at every weight.
TColor32 CombinePixels(TColor32 a, TColor32 b, uint8_t weight);

/// How a stretch picks source pixels. The system chooses the kind by the resampler's class
/// name: "TNearestResampler" (the default of every bitmap) or "TLinearResampler".
enum class TResamplerKind { Nearest, Linear };

/// The kind for a resampler class name; false (and `kind` untouched) for an unknown name.
bool ResamplerKindByName(const QString& name, TResamplerKind& kind);
QString ResamplerClassName(TResamplerKind kind);

/// What bilinear sampling does at positions beyond the picture: repeat the edge pixels, or wrap
/// around to the opposite edge.
enum class TEdgeMode { Clamp, Wrap };

/// A 32-bit bitmap: Width × Height pixels, row-major from the top-left corner, headless and
/// deterministic (integer arithmetic only, so every machine computes the same pixels).
class TBitmap32 {
public:
    /// Largest width or height: fixed-point positions address at most 32767 pixels.
    static constexpr int MaxSide = 32767;

    TBitmap32() = default;
    TBitmap32(int width, int height, TColor32 fill = 0);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    QRect BoundsRect() const { return QRect(0, 0, FWidth, FHeight); }
    /// The part of the bitmap that drawing may change: rasterising, rectangle and checked pixel
    /// writes and picture transfers stay inside it. The whole bitmap unless set; always inside it.
    QRect ClipRect() const { return FClip; }
    /// Limits drawing to the rectangle (its part inside the bitmap, kept across size changes).
    void SetClipRect(const QRect& rect);
    /// Drawing may change the whole bitmap again.
    void ResetClipRect();
    bool Clipping() const { return FClipped; }

    /// New size; negatives become 0; a side above `MaxSide` raises ERefused. Nothing happens when
    /// the size is unchanged; otherwise every pixel becomes 0 (transparent black).
    void SetSize(int width, int height);
    /// Every pixel becomes the colour (opaque black by default).
    void Clear(TColor32 colour = clBlack32);

    TColor32* Bits() { return FBits.data(); }
    const TColor32* Bits() const { return FBits.data(); }
    TColor32* ScanLine(int y) { return FBits.data() + size_t(y) * size_t(FWidth); }
    const TColor32* ScanLine(int y) const { return FBits.data() + size_t(y) * size_t(FWidth); }

    /// The pixel at (x, y), which must lie inside the bitmap.
    TColor32 Pixel(int x, int y) const { return FBits[size_t(y) * size_t(FWidth) + size_t(x)]; }
    void SetPixel(int x, int y, TColor32 c) { FBits[size_t(y) * size_t(FWidth) + size_t(x)] = c; }
    /// Checked access: a pixel outside reads as `OuterColor` and is not written.
    TColor32 PixelS(int x, int y) const;
    void SetPixelS(int x, int y, TColor32 c);
    /// Colour read outside the bitmap by `PixelS` (transparent black unless set).
    TColor32 OuterColor = 0;

    /// Bilinear sample at a fixed-point position, pixel centres lying on whole numbers. The
    /// four pixels around the position are weighted with the top 8 bits of the fractions
    /// (fx, fy in 0..255 out of 256), each channel rounded to nearest; positions beyond the
    /// bitmap repeat its edge pixels (Clamp) or continue from the opposite edge (Wrap). An empty
    /// bitmap gives `OuterColor`.
    TColor32 PixelX(TFixed x, TFixed y, TEdgeMode edge) const;

    TResamplerKind Resampler = TResamplerKind::Nearest;
    /// Chooses the resampler by class name; false for an unknown name (the resampler is kept).
    bool SetResamplerClassName(const QString& name) { return ResamplerKindByName(name, Resampler); }
    QString ResamplerClassName() const { return ::ResamplerClassName(Resampler); }

    /// Stretches the whole bitmap over `dstRect` of the target with this bitmap's resampler.
    void DrawTo(TBitmap32& dst, const QRect& dstRect) const;
    /// Stretches `srcRect` of this bitmap over `dstRect` of the target with this bitmap's resampler.
    void DrawTo(TBitmap32& dst, const QRect& dstRect, const QRect& srcRect) const;

    /// A copy as an ARGB32 image (same pixel words), for image files and display.
    QImage ToImage() const;
    /// Takes the size and pixels of an image (converted to ARGB32 first).
    void FromImage(const QImage& image);

    /// Hands over the pixels, row by row, without copying them; the bitmap becomes empty.
    std::vector<TColor32> ReleaseBits();

    friend bool operator==(const TBitmap32& a, const TBitmap32& b) {
        return a.FWidth == b.FWidth && a.FHeight == b.FHeight && a.FBits == b.FBits;
    }

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<TColor32> FBits;
    bool FClipped = false;
    /// The rectangle asked for, and its part inside the bitmap.
    QRect FClipAsked;
    QRect FClip;
};
