/*
 * Implements the raster-picture shape: drawing, caching for playback, baking, and both stored
 * record forms. `Draw` takes one of two paths. If `SetCached` has rendered the transformed picture
 * into `Cache`, `Draw` copies that at `CacheX`/`CacheY`. Otherwise it renders fresh, transforming
 * a rotated or skewed picture and stretching any other. Both paths first charge their pixels
 * through `TakeBoxPixels` and stop when it refuses. The version-6 body holds pixels, outer colour,
 * a transparency flag and the draw mode. The legacy body holds an integer box, BMP file bytes, the
 * outer colour and the flag. After any pixel change, `PictureChanged` keeps the source rectangle
 * in step.
 */
#include "studio/vector/GraphicBitmap.h"

#include <algorithm>
#include <cstdlib>

#include <QBuffer>
#include <QImage>

#include "platform/BitmapFile.h"
#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/Polygons.h"
#include "studio/grid/FrameDataUnit.h"

namespace {

// Encodes the picture as a BMP file through Qt. An empty picture gives an empty vector, which
// `SaveOldRecord` stores as a zero length with no bytes, and `LoadOldBody` reads back as no
// picture.
std::vector<uint8_t> BitmapFileBytes(const TBitmap32& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.Empty()) picture.ToImage().save(&buffer, "BMP");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The outer colour of a stored Windows colour value: that colour with alpha 0.
TColor32 KeyColour(uint32_t winColor) {
    return Color32FromWinColor(winColor) & 0x00FFFFFFu;
}

} // namespace

// A new picture shape starts out selected.
TGraphicBitmap::TGraphicBitmap(TLayerCollection* lc) : TGraphicBase(lc) {
    SetTypeCode(tcGraphicBitmap);
    SetSelected(true);
}

TGraphicBitmap::~TGraphicBitmap() = default;

void TGraphicBitmap::PictureChanged() {
    // The source rectangle runs to the last pixel index, not the size. A 100×50 picture gives (0,
    // 0, 99, 49), and an empty one gives (0, 0, −1, −1).
    Transformation.SrcRect = {0, 0, double(Picture.Width() - 1), double(Picture.Height() - 1)};
}

void TGraphicBitmap::SetPicture(const TPictureBitmap& picture) {
    Picture.AssignPicture(picture);
    PictureChanged();
}

void TGraphicBitmap::Assign(const TGraphicBase& source) {
    if (&source == this) return;
    // Only another picture shape contributes pixels, draw mode and outer colour. From any other
    // shape type, only the base fields are taken.
    if (auto* pic = dynamic_cast<const TGraphicBitmap*>(&source)) SetPicture(pic->Picture);
    TGraphicBase::Assign(source);
}

std::unique_ptr<TGraphicBase> TGraphicBitmap::Clone() const {
    auto copy = std::make_unique<TGraphicBitmap>();
    copy->Assign(*this);
    return copy;
}

bool TGraphicBitmap::HitTest(int x, int y) {
    // The test is half-open. For a picture 100 wide, a point mapping back to x = 99.9 hits, while
    // x = 100 misses.
    const TFloatPoint p = Transformation.ReverseTransform({double(x), double(y)});
    return p.X >= 0 && p.Y >= 0 && p.X < Picture.Width() && p.Y < Picture.Height();
}

void TGraphicBitmap::DrawPath(QPainterPath& path) {
    // The path uses the full size (w, h), not the last pixel index that `PictureChanged` puts into
    // the source rectangle, so the polygon covers the whole last row and column.
    const int w = Picture.Width(), h = Picture.Height();
    const TArrayOfPoint corners =
        TransformIntPoints({QPoint(0, 0), QPoint(w, 0), QPoint(w, h), QPoint(0, h)});
    QPolygonF poly;
    for (const QPoint& p : corners)
        poly << QPointF(p);
    path.addPolygon(poly);
    path.closeSubpath();
}

void TGraphicBitmap::GetBounds(TFixedRect& rect) {
    TCanvasScope inCanvas(*this);
    const double w = Picture.Width(), h = Picture.Height();
    const TFloatPoint c[4] = {Transformation.Transform({0, 0}), Transformation.Transform({w, 0}),
                              Transformation.Transform({w, h}), Transformation.Transform({0, h})};
    // The min/max over all four transformed corners keeps a rotated or skewed picture inside its
    // box. For example, a corner mapped to (−5, 12) pulls the left edge to −5.
    double l = c[0].X, r = l, t = c[0].Y, b = t;
    for (const TFloatPoint& p : c) {
        l = std::min(l, p.X);
        r = std::max(r, p.X);
        t = std::min(t, p.Y);
        b = std::max(b, p.Y);
    }
    rect = TFixedRect{Fixed(l), Fixed(t), Fixed(r), Fixed(b)};
}

QRect TGraphicBitmap::TransformedBounds() const {
    return TransformedPixelBounds(Transformation, Picture.Width(), Picture.Height());
}

bool TGraphicBitmap::IsRotated() const {
    const TFloatMatrix& m = Transformation.Matrix;
    // These are the off-diagonal terms. A pure scale or mirror, even with negative factors, counts
    // as not rotated, so `Draw` takes the stretching path for it.
    return m[3] != 0 || m[1] != 0;
}

void TGraphicBitmap::Draw(TBitmap32* bitmap, uint32_t colour) {
    if (!bitmap) return;
    // The cache path never touches `Picture` or the transformation. It copies whatever `SetCached`
    // last rendered, at the position recorded then.
    if (Cache) {
        // The pixels a picture writes count against the drawing pass; past its budget the picture
        // shows the frame of its box.
        const QRect box(CacheX, CacheY, Cache->Width(), Cache->Height());
        if (!TakeBoxPixels(*bitmap, box, Color32FromWinColor(colour), BlendedPixel)) return;
        // With mode 2, every cached pixel takes the beat's colour and keeps its own alpha. The
        // cache itself is overwritten, so from the render only the alpha lasts across draws.
        if (PictureAlphaMode == 2) {
            const TColor32 rgb = Color32FromWinColor(colour) & 0x00FFFFFFu;
            for (TColor32& p : Cache->Pixels)
                p = (p & 0xFF000000u) | rgb;
        }
        Cache->DrawTo(*bitmap, CacheX, CacheY);
        return;
    }
    // Without a cache, the matrix and source rectangle are refreshed first, so that the budget is
    // charged for the box the picture now has. An empty picture draws nothing.
    UpdateTransformation();
    PictureChanged();
    // The charge per pixel follows the path taken: transformed pixels for a rotated or skewed
    // picture, stretched pixels for any other.
    if (Picture.Empty() || !TakeBoxPixels(*bitmap, TransformedBounds(), Color32FromWinColor(colour),
                                          IsRotated() ? TransformedPixel : StretchedPixel))
        return;
    if (IsRotated()) {
        const TBitmap32 work = WithTransparentBorder(Picture);
        TransformPicture(*bitmap, work, Transformation, Picture.Resampler, Picture.DrawMode,
                         Picture.MasterAlpha, Picture.CombineMode, bitmap->ClipRect());
        return;
    }
    // A mirrored picture is flipped in place and its scale made positive; the position moves so
    // that the box stays where it showed.
    const bool flipX = Scale.X < 0, flipY = Scale.Y < 0;
    // Flipping changes the shape for good. After one draw, `Picture` holds the mirrored pixels and
    // the scale is positive, so later draws and saves see an unmirrored shape.
    if (flipX || flipY) {
        const int w = Picture.Width(), h = Picture.Height();
        TBitmap32 flipped(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                flipped.SetPixel(flipX ? w - 1 - x : x, flipY ? h - 1 - y : y, Picture.Pixel(x, y));
        // The new bitmap does not carry the outer colour or the resampler from the pixel copy, so
        // both are set by hand.
        flipped.OuterColor = Picture.OuterColor;
        flipped.Resampler = Picture.Resampler;
        // Only the `TBitmap32` part is assigned. The picture's draw mode, master alpha and combine
        // mode stay as they were.
        static_cast<TBitmap32&>(Picture) = std::move(flipped);
        TSinglePoint pos = Position;
        // The picture spanned pos − |s|·Pivot to pos + |s|·(w − Pivot) before the flip. For
        // Scale.X = −2, w = 100 and Pivot.X = 0, pos.X moves by −200, so the box still spans pos −
        // 200 to pos. A centred pivot (50) moves nothing.
        if (flipX) pos.X = float(pos.X + double(Scale.X) * (w - 2.0 * Pivot.X));
        if (flipY) pos.Y = float(pos.Y + double(Scale.Y) * (h - 2.0 * Pivot.Y));
        SetScale({std::abs(Scale.X), std::abs(Scale.Y)});
        SetPosition(pos);
        UpdateTransformation();
    }
    const TBitmap32 work = WithTransparentBorder(Picture);
    StretchPicture(*bitmap, TransformedBounds(), work, Picture.Resampler, Picture.DrawMode,
                   Picture.MasterAlpha, Picture.CombineMode, bitmap->ClipRect());
}

void TGraphicBitmap::SetCached(bool on, TBitmap32* bitmap) {
    // The base class is told first. Turning the cache off then just frees the rendered pixels.
    TGraphicBase::SetCached(on, bitmap);
    if (!on) {
        Cache.reset();
        return;
    }
    PictureChanged();
    RebuildMatrix();
    // The box is the transformed picture clipped to the target's clip rectangle. Without a target
    // bitmap the box is empty and no cache is kept.
    const QRect d = bitmap ? TransformedBounds() & bitmap->ClipRect() : QRect();
    // The rendered picture is kept for the playback only while the set-up's pass can take its
    // pixels and keep them; otherwise each beat draws the picture as without a cache.
    const int64_t pixels = int64_t(d.width()) * d.height();
    if (d.isEmpty() || Picture.Empty() || !TRasterBudget::TakePixels(TransformedPixel * pixels) ||
        !TRasterBudget::Keep(pixels * int64_t(sizeof(TColor32)))) {
        Cache.reset();
        return;
    }
    // The picture is rendered opaque; the rendered pixels keep the picture's draw mode. Around a
    // colour-keyed picture the map holds the key colour, so that the corners of a rotated picture
    // are skipped like its keyed pixels.
    TPictureBitmap rendered(d.width(), d.height(),
                            Picture.DrawMode == dmTransparent ? Picture.OuterColor : TColor32(0));
    TShapeTransformation shifted;
    // The translation follows the shape's matrix. Canvas point (d.left, d.top) therefore lands on
    // pixel (0, 0) of `rendered`; with d.left = 120, canvas x 120 becomes column 0.
    shifted.Matrix = MatrixThen(Transformation.Matrix, TranslateMatrix(-d.left(), -d.top()));
    TransformPicture(rendered, Picture, shifted, Picture.Resampler, dmOpaque, 255, 0, rendered.BoundsRect());
    rendered.DrawMode = Picture.DrawMode;
    rendered.OuterColor = Picture.OuterColor;
    rendered.CombineMode = Picture.CombineMode;
    // An existing map is reused and given the new pixels.
    if (!Cache) Cache = std::make_unique<TMemMap>();
    Cache->Assign(std::move(rendered));
    Cache->MasterAlpha = Picture.MasterAlpha;
    // `Draw` and `SetMask` both place the cache with this offset, so it must match the box the
    // pixels were rendered for.
    CacheX = d.left();
    CacheY = d.top();
}

void TGraphicBitmap::SetMask(const TBitmap32* mask) {
    // Only a cached picture is masked. The mask scales the alpha of the rendered pixels, not of
    // `Picture`.
    if (!Cache || !mask) return;
    for (int row = 0; row < Cache->Height(); ++row) {
        TColor32* p = Cache->PixelPtr(0, row);
        for (int col = 0; col < Cache->Width(); ++col) {
            // Each cached pixel is matched with the mask pixel at the same canvas position, found
            // by adding the cache offset.
            const uint32_t m = AlphaComponent(mask->PixelS(CacheX + col, CacheY + row));
            const uint32_t a = AlphaComponent(p[col]);
            // Alpha is multiplied by the mask alpha with rounding. For a = 200 and m = 128: (25600
            // + 127) / 255 = 100.
            const uint32_t na = std::min<uint32_t>(255, (a * m + 127) / 255);
            p[col] = (p[col] & 0x00FFFFFFu) | (na << 24);
        }
    }
}

void TGraphicBitmap::LoadFromStream(TStream& s) {
    // The fields are read in the order `SaveToStream` writes them: the base record, pixels limited
    // to `MaxPixels`, outer colour, transparency flag, then draw mode.
    TGraphicBase::LoadFromStream(s);
    ReadPicturePixels(s, Picture, MaxPixels);
    const uint32_t outer = s.ReadUInt32LE();
    const uint8_t transparent = s.ReadByte();
    const uint8_t mode = s.ReadByte();
    // A draw mode above `dmTransparent` is refused before the picture is changed any further.
    if (mode > dmTransparent) throw EFormatError("文件已损坏：图片的绘制方式无效");
    Picture.OuterColor = KeyColour(outer);
    Picture.DrawMode = transparent ? dmTransparent : dmOpaque;
    Picture.DrawMode = mode;
    // A blending picture keeps no key colour. Any other mode keys the pixels that match the outer
    // colour.
    if (Picture.DrawMode == dmBlend)
        Picture.OuterColor = 0;
    else
        ApplyColourKey(Picture, Picture.OuterColor);
    PictureChanged();
}

void TGraphicBitmap::SaveToStream(TStream& s) {
    TGraphicBase::SaveToStream(s);
    WritePicturePixels(s, Picture);
    s.WriteUInt32LE(WinColor(Picture.OuterColor));
    // The flag byte repeats what the draw mode says, keeping the layout `LoadFromStream` reads:
    // flag byte, then mode byte.
    s.WriteByte(Picture.DrawMode == dmTransparent ? 1 : 0);
    s.WriteByte(Picture.DrawMode);
}

void TGraphicBitmap::LoadOldBody(TStream& s) {
    // The legacy body is laid out as: box left, top, width and height, then a byte count, that
    // many BMP file bytes, the outer colour and a transparency flag.
    const int32_t left = s.ReadInt32LE(), top = s.ReadInt32LE();
    const int32_t width = s.ReadInt32LE(), height = s.ReadInt32LE();
    const int32_t n = s.ReadInt32LE();
    // The count is checked against what the stream still holds before the buffer is allocated, so
    // a corrupt count cannot ask for a huge allocation.
    if (n < 0 || !StreamHolds(s, n)) throw EFormatError("文件已损坏或被截断：图片数据超出记录");
    std::vector<uint8_t> data(static_cast<size_t>(n));
    if (n > 0) s.ReadBuffer(data.data(), n);
    const uint32_t outer = s.ReadUInt32LE();
    const bool transparent = s.ReadByte() != 0;

    TPictureBitmap picture;
    // Legacy records store no resampler, so the shape's current one is kept.
    picture.Resampler = Picture.Resampler;
    if (n > 0) {
        // Side and pixel limits are checked on the file bytes before Qt is asked to decode them.
        CheckBitmapFile(data, TGraphicBitmap::MaxSide, TGraphicBitmap::MaxPixels);
        QImage image;
        if (!image.loadFromData(data.data(), int(data.size()), "BMP"))
            throw EFormatError("文件已损坏：图片无法读取");
        picture.FromImage(image);
    }
    // The legacy form knows only keyed or opaque pictures, never blending ones.
    picture.DrawMode = transparent ? dmTransparent : dmOpaque;
    picture.OuterColor = KeyColour(outer);
    if (transparent) ApplyColourKey(picture, picture.OuterColor);
    SetPicture(picture);
    // The stored box gives the position and size, and the pivot sits at the centre. A 40 × 20 box
    // gives pivot (20, 10).
    SetPosition({float(left), float(top)});
    Width = float(width);
    Height = float(height);
    SetPivot({Width / 2, Height / 2});
    SetDataLayer(0);
    UpdateTransformation();
}

void TGraphicBitmap::SaveOldRecord(TStream& s) {
    TGraphicBase::SaveOldRecord(s);
    // Legacy records store the integer bounding box on the canvas. A blending picture is written
    // with flag 0, so it reads back opaque.
    QRect b;
    GetBoundsRect(b);
    s.WriteInt32LE(b.left());
    s.WriteInt32LE(b.top());
    s.WriteInt32LE(b.width());
    s.WriteInt32LE(b.height());
    const std::vector<uint8_t> data = BitmapFileBytes(Picture);
    s.WriteInt32LE(int32_t(data.size()));
    if (!data.empty()) s.WriteBuffer(data.data(), int64_t(data.size()));
    s.WriteUInt32LE(WinColor(Picture.OuterColor));
    s.WriteByte(Picture.DrawMode == dmTransparent ? 1 : 0);
}

// Renders the picture through its full matrix into a new picture the size of its transformed box.
// Every transform is then reset, so the shape shows the same pixels unrotated at scale 1.
void TGraphicBitmap::BakePicture() {
    PictureChanged();
    RebuildMatrix();
    const QRect b = TransformedPixelBounds(Transformation, Width, Height);
    if (b.isEmpty()) return;
    TPictureBitmap baked(b.width(), b.height(), 0);
    // The shape is moved so that its box starts at the new picture's origin. For a box at (40, 30)
    // it moves by (−40, −30), and the later `SetPosition` puts it back at (40, 30).
    MoveBy(float(-b.left()), float(-b.top()));
    RebuildMatrix();
    SetViewMapped(false);
    // The cache is set aside so that `Draw` takes the fresh rendering path, and it is restored
    // after.
    std::unique_ptr<TMemMap> cache = std::move(Cache);
    Draw(&baked, 255);
    Cache = std::move(cache);
    // Width and height come from a fixed rectangle of the box size, so Width = b.width() and
    // Height = b.height().
    const TFixedRect fb{FixedFromInt(0), FixedFromInt(0), FixedFromInt(b.width()), FixedFromInt(b.height())};
    const TSinglePoint size = SizeOfFixedRect(fb);
    Width = size.X;
    Height = size.Y;
    SetViewMapped(true);
    SetPivot({Width / 2, Height / 2});
    SetScale({1, 1});
    SetAngle(0);
    SetPosition({float(b.left()), float(b.top())});
    SetSkew({0, 0});
    // The baked pixels hold every matrix the picture went through.
    BaseMatrix = IdentityMatrix;
    SetMatrix(IdentityMatrix);
    baked.DrawMode = Picture.DrawMode;
    baked.OuterColor = Picture.OuterColor;
    baked.CombineMode = Picture.CombineMode;
    baked.MasterAlpha = Picture.MasterAlpha;
    baked.Resampler = Picture.Resampler;
    SetPicture(baked);
    UpdateTransformation();
}
