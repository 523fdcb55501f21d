/*
 * Implements a 32-bit pixel bitmap: sizing with a side limit and memory reuse, checked reads and
 * clipped writes, bilinear sampling at 16.16 fixed-point positions, stretched drawing through
 * `StretchTransfer`, and copies to and from ARGB32 QImages. A clip rectangle is kept as asked in
 * `FClipAsked` and as applied in `FClip`, so a resize can fit the asked rectangle to the new
 * bounds again. Free helpers blend two pixels per byte and map resampler kinds to and from their
 * class names.
 */
#include "platform/Bitmap32.h"

#include <cstring>

#include "platform/Errors.h"
#include "platform/MemoryBlock.h"
#include "platform/Resamplers.h"

namespace {

// Weighted mean out of 255, rounded. For example a=200, b=100, weight=128 gives
// (25600+12700+127)/255 = 150. A weight of 255 returns a and a weight of 0 returns b.
uint32_t Blend255(uint32_t a, uint32_t b, uint32_t weight) {
    return (a * weight + b * (255 - weight) + 127) / 255;
}

/// Index of a whole pixel position along an axis of n pixels under the edge rule.
int EdgeIndex(int i, int n, TEdgeMode edge) {
    // C++ % keeps the sign of i, so -1 % 8 is -1, which the next line wraps to 7. Without
    // wrapping, the index is clamped to the edge pixel.
    if (edge == TEdgeMode::Wrap) {
        i %= n;
        return i < 0 ? i + n : i;
    }
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

} // namespace

// All four bytes are blended the same way, so alpha is blended too.
TColor32 CombinePixels(TColor32 a, TColor32 b, uint8_t weight) {
    TColor32 result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= Blend255((a >> shift) & 0xFF, (b >> shift) & 0xFF, weight) << shift;
    return result;
}

// An unknown name returns false and leaves `kind` untouched.
bool ResamplerKindByName(const QString& name, TResamplerKind& kind) {
    if (name == QLatin1String("TNearestResampler")) {
        kind = TResamplerKind::Nearest;
        return true;
    }
    if (name == QLatin1String("TLinearResampler")) {
        kind = TResamplerKind::Linear;
        return true;
    }
    return false;
}

// Every kind other than Linear maps to the nearest-neighbour name.
QString ResamplerClassName(TResamplerKind kind) {
    return kind == TResamplerKind::Linear ? QStringLiteral("TLinearResampler")
                                          : QStringLiteral("TNearestResampler");
}

// `SetSize` leaves zeros, which `Clear` then overwrites with the fill colour.
TBitmap32::TBitmap32(int width, int height, TColor32 fill) {
    SetSize(width, height);
    Clear(fill);
}

std::vector<TColor32> TBitmap32::ReleaseBits() {
    std::vector<TColor32> bits = std::move(FBits);
    // The moved-from vector is cleared so the bitmap is surely empty, and the sizes and clip then
    // describe a 0×0 bitmap.
    FBits.clear();
    FWidth = FHeight = 0;
    ResetClipRect();
    return bits;
}

void TBitmap32::SetSize(int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // Negative sides become 0. A side above `MaxSide` throws before any memory is touched.
    if (width > MaxSide || height > MaxSide)
        throw ERefused(QStringLiteral("图像%1×%2太大，内存不够").arg(width).arg(height));
    // Only at the same size are the pixels kept. Any other size leaves every pixel 0.
    if (width == FWidth && height == FHeight) return;
    const size_t pixels = size_t(width) * size_t(height);
    // A bitmap made much smaller gives its memory back: a canvas-sized scratch bitmap (hundreds of
    // megabytes on the largest canvas) must not stay resident once it serves a small view again.
    if (pixels > FBits.capacity() || pixels < FBits.capacity() / 2) {
        // A new vector is taken when the pixels exceed the capacity or fall below half of it. For
        // example, with room for 1,000,000 pixels, 400,000 reallocates while 600,000 reuses the
        // buffer.
        std::vector<TColor32> fresh;
        fresh.reserve(pixels);
        // Its pages are populated in one call, not one fault at a time while it is cleared.
        PopulateInBulk(fresh.data(), pixels * sizeof(TColor32));
        fresh.assign(pixels, 0);
        FBits.swap(fresh);
    } else {
        FBits.assign(pixels, 0);
    }
    FWidth = width;
    FHeight = height;
    // An asked clip is intersected with the new bounds; without one, the clip is the whole bitmap.
    FClip = FClipped ? FClipAsked & BoundsRect() : BoundsRect();
}

void TBitmap32::Clear(TColor32 colour) {
    std::fill(FBits.begin(), FBits.end(), colour);
}

TColor32 TBitmap32::PixelS(int x, int y) const {
    // Reads outside the bitmap return `OuterColor` instead of touching memory.
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return OuterColor;
    return Pixel(x, y);
}

void TBitmap32::SetPixelS(int x, int y, TColor32 c) {
    // Writes are limited by the clip rectangle, which may be smaller than the bitmap.
    if (!FClip.contains(x, y)) return;
    SetPixel(x, y, c);
}

void TBitmap32::SetClipRect(const QRect& rect) {
    FClipped = true;
    FClipAsked = rect;
    FClip = rect & BoundsRect();
}

void TBitmap32::ResetClipRect() {
    FClipped = false;
    FClip = BoundsRect();
}

TColor32 TBitmap32::PixelX(TFixed x, TFixed y, TEdgeMode edge) const {
    if (Empty()) return OuterColor;
    const int ix = FixedFloor(x), iy = FixedFloor(y);
    // The fraction is the low 16 bits, cut to 0 to 255. For example, 2.5 gives fx 128, so columns
    // 2 and 3 weigh equally.
    const uint32_t fx = uint32_t(x & 0xFFFF) >> 8, fy = uint32_t(y & 0xFFFF) >> 8;
    const int x0 = EdgeIndex(ix, FWidth, edge), x1 = EdgeIndex(ix + 1, FWidth, edge);
    const int y0 = EdgeIndex(iy, FHeight, edge), y1 = EdgeIndex(iy + 1, FHeight, edge);
    const TColor32 c00 = Pixel(x0, y0), c10 = Pixel(x1, y0), c01 = Pixel(x0, y1), c11 = Pixel(x1, y1);
    // Weights out of 256 on each axis; the four products sum to 65536, so equal pixels come back
    // unchanged.
    const uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
    TColor32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sum = ((c00 >> shift) & 0xFF) * w00 + ((c10 >> shift) & 0xFF) * w10 +
                             ((c01 >> shift) & 0xFF) * w01 + ((c11 >> shift) & 0xFF) * w11;
        // Adding 0x8000 before the shift rounds to the nearest level instead of down.
        result |= ((sum + 0x8000) >> 16) << shift;
    }
    return result;
}

void TBitmap32::DrawTo(TBitmap32& dst, const QRect& dstRect) const {
    StretchTransfer(dst, dstRect, *this, BoundsRect(), Resampler);
}

void TBitmap32::DrawTo(TBitmap32& dst, const QRect& dstRect, const QRect& srcRect) const {
    StretchTransfer(dst, dstRect, *this, srcRect, Resampler);
}

QImage TBitmap32::ToImage() const {
    QImage image(FWidth, FHeight, QImage::Format_ARGB32);
    // Rows are copied one at a time because QImage keeps its own scan-line layout.
    for (int y = 0; y < FHeight; ++y)
        std::memcpy(image.scanLine(y), ScanLine(y), size_t(FWidth) * sizeof(TColor32));
    return image;
}

void TBitmap32::FromImage(const QImage& image) {
    // The image is converted first so every row holds 32-bit ARGB pixels. `SetSize` throws for an
    // image too large.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SetSize(argb.width(), argb.height());
    for (int y = 0; y < FHeight; ++y)
        std::memcpy(ScanLine(y), argb.constScanLine(y), size_t(FWidth) * sizeof(TColor32));
}
