/*
 * Pixel-level helpers for pictures: reading and writing raw pixel records, combining one pixel by
 * a draw mode, colour keys, transparent borders, and drawing a picture stretched or through an
 * affine transformation onto a bitmap within a clip. `CombinePixel` is the one rule every drawing
 * path uses. `TransformPicture`, `StretchPicture` and `TMemMap::DrawTo` each first cut their
 * target rectangle to the clip and the bitmap, then hand each source pixel to it with the
 * picture's draw mode, master alpha and combine mode. `TMemMap` holds a picture's pixels with
 * those drawing fields and copies them from another map or a `TPictureBitmap`.
 */
#include "studio/vector/GRIntegerMap.h"

#include <algorithm>
#include <cmath>

#include "platform/Errors.h"
#include "platform/Polygons.h"
#include "platform/Resamplers.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataUnit.h"

namespace {

// Keeps red, green and blue of c and puts alpha in the top byte; the callers here pass alphas of 0
// to 255.
TColor32 WithAlpha(TColor32 c, uint32_t alpha) {
    return (c & 0x00FFFFFFu) | (alpha << 24);
}

// Merge: the source laid over the destination by its alpha; the destination's alpha is kept.
TColor32 MergePixel(TColor32 src, TColor32 dst) {
    // The result's alpha is the larger of the destination's and the blend's, so a merge never
    // makes a pixel more transparent than it was.
    const TColor32 blended = BlendColor(src, dst);
    return WithAlpha(blended, std::max<uint32_t>(AlphaComponent(dst), AlphaComponent(blended)));
}

// Clamps to ±1e9 before converting, so huge values never overflow int; NaN fails the first test
// and lands on the low bound.
int FloorInt(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (!(v < 1e9)) return 1000000000;
    return int(std::floor(v));
}

int CeilInt(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (!(v < 1e9)) return 1000000000;
    return int(std::ceil(v));
}

} // namespace

// Every check runs before allocating: the sizes, the per-side limit, `maxPixels` (w × h multiplied
// in 64 bits so it cannot overflow) and whether the stream still holds w × h × 4 bytes.
void ReadPicturePixels(TStream& s, TBitmap32& bitmap, int64_t maxPixels) {
    const int32_t w = s.ReadInt32LE();
    const int32_t h = s.ReadInt32LE();
    if (w < 0 || h < 0) throw EFormatError("文件已损坏：图片大小为负数");
    if (w > TBitmap32::MaxSide || h > TBitmap32::MaxSide || int64_t(w) * h > maxPixels)
        throw EFormatError("文件已损坏：图片太大");
    if (!StreamHolds(s, int64_t(w) * h * 4)) throw EFormatError("文件已损坏或被截断：图片超出记录");
    TBitmap32 read(w, h);
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        s.ReadBuffer(row.data(), int64_t(row.size()));
        TColor32* line = read.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &row[size_t(x) * 4];
            // Bytes arrive as blue, green, red, alpha; `Color32` is given them as red, green,
            // blue, alpha.
            line[x] = Color32(p[2], p[1], p[0], p[3]);
        }
    }
    // The target is replaced only after every row is read, and it keeps its outer colour and
    // resampler.
    read.OuterColor = bitmap.OuterColor;
    read.Resampler = bitmap.Resampler;
    bitmap = std::move(read);
}

void WritePicturePixels(TStream& s, const TBitmap32& bitmap) {
    const int w = bitmap.Width(), h = bitmap.Height();
    s.WriteInt32LE(w);
    s.WriteInt32LE(h);
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        const TColor32* line = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &row[size_t(x) * 4];
            // Same byte order that `ReadPicturePixels` reads, with one buffer write per row.
            p[0] = BlueComponent(line[x]);
            p[1] = GreenComponent(line[x]);
            p[2] = RedComponent(line[x]);
            p[3] = AlphaComponent(line[x]);
        }
        s.WriteBuffer(row.data(), int64_t(row.size()));
    }
}

void CombinePixel(TColor32& dst, TColor32 src, uint8_t drawMode, int32_t masterAlpha, uint8_t combineMode,
                  TColor32 outerColor) {
    // Blend first scales the source alpha by `masterAlpha`, with negatives counted as 0 and the
    // result rounded: alpha 200 at master 128 gives (25600 + 127) / 255 = 100. Transparent
    // compares all 32 bits with `outerColor`. `dmCustom` and unknown modes leave dst untouched.
    switch (drawMode) {
    case dmOpaque:
        dst = src;
        break;
    case dmBlend: {
        TColor32 s = src;
        if (masterAlpha < 255) {
            const int m = std::max(0, masterAlpha);
            s = WithAlpha(s, uint32_t((AlphaComponent(s) * m + 127) / 255));
        }
        dst = combineMode == 1 ? MergePixel(s, dst) : BlendColor(s, dst);
        break;
    }
    case dmTransparent:
        if (src != outerColor) dst = src;
        break;
    default:
        break;
    }
}

void ApplyColourKey(TBitmap32& bitmap, TColor32 key) {
    const size_t n = size_t(bitmap.Width()) * size_t(bitmap.Height());
    TColor32* p = bitmap.Bits();
    for (size_t i = 0; i < n; ++i) {
        // Alpha becomes 255 first, so afterwards only the pixels matching the key are transparent;
        // the match ignores alpha on both sides.
        p[i] |= 0xFF000000u;
        if ((p[i] & 0x00FFFFFFu) == (key & 0x00FFFFFFu)) p[i] &= 0x00FFFFFFu;
    }
}

void SetBorderTransparent(TBitmap32& b) {
    const int w = b.Width(), h = b.Height();
    // Returns on an empty bitmap, where w - 1 or h - 1 would be -1; a one-pixel side clears the
    // same row or column twice, with the same result.
    if (w == 0 || h == 0) return;
    for (int x = 0; x < w; ++x) {
        b.SetPixel(x, 0, b.Pixel(x, 0) & 0x00FFFFFFu);
        b.SetPixel(x, h - 1, b.Pixel(x, h - 1) & 0x00FFFFFFu);
    }
    for (int y = 0; y < h; ++y) {
        b.SetPixel(0, y, b.Pixel(0, y) & 0x00FFFFFFu);
        b.SetPixel(w - 1, y, b.Pixel(w - 1, y) & 0x00FFFFFFu);
    }
}

TBitmap32 WithTransparentBorder(const TBitmap32& bitmap) {
    TBitmap32 copy = bitmap;
    SetBorderTransparent(copy);
    return copy;
}

QRect TransformedPixelBounds(const TTransformation& t, double width, double height) {
    // All four corners are mapped, since a rotation or skew can put any of them at an extreme.
    const TFloatPoint corners[4] = {t.Transform({0, 0}), t.Transform({width, 0}),
                                    t.Transform({width, height}), t.Transform({0, height})};
    double l = corners[0].X, r = l, tp = corners[0].Y, b = tp;
    for (const TFloatPoint& c : corners) {
        l = std::min(l, c.X);
        r = std::max(r, c.X);
        tp = std::min(tp, c.Y);
        b = std::max(b, c.Y);
    }
    // Rounding noise of the single-precision matrix must not add a row or column.
    constexpr double eps = 1e-4;
    // eps pulls each edge inward before rounding: x from 2.00001 to 5.99999 gives il =
    // floor(2.00011) = 2 and ir = ceil(5.99989) = 6, so columns 2 to 5.
    const int il = FloorInt(l + eps), it = FloorInt(tp + eps), ir = CeilInt(r - eps), ib = CeilInt(b - eps);
    if (ir <= il || ib <= it) return QRect();
    // `QRect`'s bottom-right corner is inclusive, hence ir - 1 and ib - 1.
    return QRect(QPoint(il, it), QPoint(ir - 1, ib - 1));
}

void TransformPicture(TBitmap32& target, const TBitmap32& source, const TTransformation& t,
                      TResamplerKind resampler, uint8_t drawMode, int32_t masterAlpha, uint8_t combineMode,
                      const QRect& clip) {
    if (source.Empty() || target.Empty() || drawMode == dmCustom) return;
    const int w = source.Width(), h = source.Height();
    // Only the transformed bounds cut to the clip and the target are visited; each target pixel
    // centre is mapped back, and pixels whose centre falls outside the source box are skipped.
    const QRect d = TransformedPixelBounds(t, w, h) & clip & target.BoundsRect();
    if (d.isEmpty()) return;
    for (int y = d.top(); y <= d.bottom(); ++y) {
        TColor32* row = target.ScanLine(y);
        for (int x = d.left(); x <= d.right(); ++x) {
            const TFloatPoint s = t.ReverseTransform({x + 0.5, y + 0.5});
            if (!(s.X >= 0 && s.X < w && s.Y >= 0 && s.Y < h)) continue;
            TColor32 c;
            // Linear sampling shifts by half a pixel because source pixel centres lie at +0.5, and
            // it clamps at the edges; nearest takes the pixel the point falls in, clamped to the
            // last column and row.
            if (resampler == TResamplerKind::Linear)
                c = source.PixelX(Fixed(s.X - 0.5), Fixed(s.Y - 0.5), TEdgeMode::Clamp);
            else
                c = source.Pixel(std::min(int(s.X), w - 1), std::min(int(s.Y), h - 1));
            CombinePixel(row[x], c, drawMode, masterAlpha, combineMode, source.OuterColor);
        }
    }
}

void StretchPicture(TBitmap32& target, const QRect& dstRect, const TBitmap32& source,
                    TResamplerKind resampler, uint8_t drawMode, int32_t masterAlpha, uint8_t combineMode,
                    const QRect& clip) {
    if (source.Empty() || drawMode == dmCustom) return;
    const QRect d = dstRect & clip & target.BoundsRect();
    if (d.isEmpty()) return;
    // Only the visible part is resampled: the stretch keeps its scale when its target reaches outside.
    TBitmap32 part(d.width(), d.height());
    // `dstRect` is shifted so that the visible corner d sits at (0, 0) of part, so part receives
    // exactly the visible slice of the full-scale stretch.
    StretchTransfer(part, dstRect.translated(-d.topLeft()), source, source.BoundsRect(), resampler);
    for (int y = 0; y < d.height(); ++y) {
        // Row y of part is target row d.top() + y, starting at column d.left().
        TColor32* row = target.ScanLine(d.top() + y) + d.left();
        const TColor32* src = part.ScanLine(y);
        for (int x = 0; x < d.width(); ++x)
            CombinePixel(row[x], src[x], drawMode, masterAlpha, combineMode, source.OuterColor);
    }
}

void TMemMap::Assign(const TMemMap& source) {
    if (&source == this) return;
    FWidth = source.FWidth;
    FHeight = source.FHeight;
    Pixels = source.Pixels;
    DrawMode = source.DrawMode;
    OuterColor = source.OuterColor;
    CombineMode = source.CombineMode;
}

void TMemMap::Assign(const TPictureBitmap& source) {
    FWidth = source.Width();
    FHeight = source.Height();
    // Copies width × height pixels straight from the picture's bits, in their stored row order.
    Pixels.assign(source.Bits(), source.Bits() + size_t(FWidth) * size_t(FHeight));
    DrawMode = source.DrawMode;
    OuterColor = source.OuterColor;
    CombineMode = source.CombineMode;
}

void TMemMap::Assign(TPictureBitmap&& source) {
    FWidth = source.Width();
    FHeight = source.Height();
    DrawMode = source.DrawMode;
    OuterColor = source.OuterColor;
    CombineMode = source.CombineMode;
    // The pixels are taken last, after the size and fields have been read from the picture that
    // `ReleaseBits` empties.
    Pixels = source.ReleaseBits();
}

void TMemMap::SetSize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    if (w > TBitmap32::MaxSide || h > TBitmap32::MaxSide) throw ERefused("变形图太大");
    FWidth = w;
    FHeight = h;
    Pixels.assign(size_t(w) * size_t(h), 0);
    // An emptied map also gives up its capacity, so it holds no memory.
    if (Pixels.empty()) Pixels.shrink_to_fit();
}

void TMemMap::DrawTo(TBitmap32& bitmap, int x, int y) const {
    if (Pixels.empty() || bitmap.Empty() || DrawMode == dmCustom) return;
    const QRect d = QRect(x, y, FWidth, FHeight) & bitmap.ClipRect();
    if (d.isEmpty()) return;
    for (int row = d.top(); row <= d.bottom(); ++row) {
        // Starts at the map row and column that d's corner falls on: with x = -3 and the clip
        // starting at 0, drawing begins at map column 3.
        const TColor32* src = Pixels.data() + size_t(row - y) * size_t(FWidth) + size_t(d.left() - x);
        TColor32* dst = bitmap.ScanLine(row) + d.left();
        for (int i = 0; i < d.width(); ++i)
            CombinePixel(dst[i], src[i], DrawMode, MasterAlpha, CombineMode, OuterColor);
    }
}
