#include "studio/vector/DesignImport.h"

#include <algorithm>
#include <cstring>

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>

#include "platform/BitmapFile.h"
#include "platform/Errors.h"
#include "studio/grid/Functs.h"
#include "studio/vector/Design.h"
#include "studio/vector/FontGraphic.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/LEDGraphic.h"

namespace {

// Pictures larger than this shrink to fit.
constexpr int FitWidth = 800;
constexpr int FitHeight = 640;

void CopyPixels(const TBitmap32& src, TBitmap32& dst) {
    dst.SetSize(src.Width(), src.Height());
    if (!src.Empty())
        std::memcpy(dst.Bits(), src.Bits(), size_t(src.Width()) * size_t(src.Height()) * sizeof(TColor32));
}

void SetAllAlpha(TBitmap32& b, uint8_t alpha) {
    const size_t n = size_t(b.Width()) * size_t(b.Height());
    TColor32* p = b.Bits();
    for (size_t i = 0; i < n; ++i)
        p[i] = (p[i] & 0x00FFFFFFu) | (TColor32(alpha) << 24);
}

// A picture file the image readers cannot decode, in the user's words (the readers' own reason is
// an English text of the image library).
QString PictureUnreadable(const QString& file) {
    return QStringLiteral("无法读取图片“%1”：文件已损坏或格式不支持").arg(file);
}

// The decoded picture of a file, refused before decoding when it is larger than the limits.
QImage DecodePicture(const QString& file) {
    TPictureReader reader(file);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        throw EFormatError(PictureUnreadable(file));
    // A bitmap by its stored sides, whichever way its rows run.
    const TClaimedSize size = ClaimedPictureSize(reader);
    auto tooLarge = [](int64_t w, int64_t h) {
        return w > MaxPictureSide || h > MaxPictureSide || w * h > MaxPicturePixels;
    };
    if (size.Known() && tooLarge(size.Width, size.Height))
        throw EFormatError(
            QStringLiteral("图片“%1”太大（%2×%3像素）").arg(file).arg(size.Width).arg(size.Height));
    const QImage image = reader.read();
    if (image.isNull())
        throw EFormatError(PictureUnreadable(file));
    if (tooLarge(image.width(), image.height()))
        throw EFormatError(QStringLiteral("图片“%1”太大（%2×%3像素）")
                               .arg(file)
                               .arg(image.width())
                               .arg(image.height()));
    return image;
}

// The picture of a file, shrunk by stretching when it is larger than 800 × 640 (before it is copied,
// so that a large picture is held only once).
TLoadedPicture ReadFittedPicture(const QString& file, bool& shrunk) {
    QImage image = DecodePicture(file);
    TLoadedPicture pic;
    pic.HasAlpha = image.hasAlphaChannel();
    shrunk = image.width() > FitWidth || image.height() > FitHeight;
    if (shrunk)
        image = image.scaled(TDesign::FitPictureSize(image.width(), image.height()), Qt::IgnoreAspectRatio,
                             Qt::FastTransformation);
    pic.Bitmap.FromImage(image);
    return pic;
}

// A picture shape of w x h (at least its minimum size) centred on the canvas, turning about its
// middle.
void CentreOnCanvas(TGraphicBase& shape, int w, int h, QSize canvas) {
    shape.Width = float(w);
    shape.Height = float(h);
    shape.EnsureMinSize();
    shape.SetPosition({float((canvas.width() - w) / 2), float((canvas.height() - h) / 2)});
    shape.SetPivot({shape.Width / 2, shape.Height / 2});
}

} // namespace

// ---- Text

void TDesign::AddText(int x, const QString& text, bool filled, uint32_t colour) {
    TLayer* layer = GetCurrentLayer();
    if (!layer) return;
    double s = TextFont.pointSizeF();
    if (s < 38) {
        TextFont.setPointSize(72);
        s = 72;
    }
    TArrayOfPoint points;
    std::vector<uint8_t> types;
    TFontGraphic::TextOutline(text, TextFont, points, types);
    if (points.empty()) return;
    // The text is laid out with the top of its line at (x, 50).
    const QPoint origin(x, 50 + RoundInt(QFontMetricsF(TextFont).ascent()));
    for (QPoint& q : points)
        q += origin;
    const QRect box = TFontGraphic::PathRegionBox(points, types);
    if (box.isEmpty()) return;
    for (QPoint& q : points)
        q -= box.topLeft();
    auto shape = std::make_unique<TFontGraphic>(Collection());
    shape->SetIntPoints(points);
    shape->SetPointTypes(types);
    shape->SetPenColor(colour);
    shape->SetBrushColor(colour);
    shape->SetFilled(filled);
    shape->SetScale({float(s / 72), float(s / 72)});
    shape->SetPosition({float(box.left()), float(box.top())});
    shape->Width = float(box.width());
    shape->Height = float(box.height());
    shape->SetPivot({shape->Width / 2, shape->Height / 2});
    shape->UpdateTransformation();
    TGraphicBase* raw = shape.get();
    layer->Add(std::move(shape));
    SetSelected(raw, true);
}
// ---- Pictures

bool IsPngFile(const QString& file) {
    return QFileInfo(file).suffix().toLower() == QStringLiteral("png");
}

TLoadedPicture ReadPictureFile(const QString& file) {
    const QImage image = DecodePicture(file);
    TLoadedPicture pic;
    pic.HasAlpha = image.hasAlphaChannel();
    // Without an alpha channel the conversion gives alpha 255 everywhere.
    pic.Bitmap.FromImage(image);
    return pic;
}

void LoadFittedPicture(const QString& file, TPictureBitmap& picture) {
    bool shrunk = false;
    TLoadedPicture pic = ReadFittedPicture(file, shrunk);
    CopyPixels(pic.Bitmap, picture);
    if (IsPngFile(file)) {
        picture.DrawMode = pic.HasAlpha ? dmBlend : dmOpaque;
    } else {
        SetAllAlpha(picture, 0);
    }
}

QSize TDesign::FitPictureSize(int width, int height) {
    if (width <= FitWidth && height <= FitHeight) return {width, height};
    const QSize fitted = Functs::FitKeepingRatio(width, height, FitWidth, FitHeight);
    // A very long, thin picture keeps at least one pixel across.
    return {std::max(fitted.width(), 1), std::max(fitted.height(), 1)};
}

void TDesign::LoadPictureInto(const QString& file, TBitmap32& bitmap) {
    bool shrunk = false;
    TLoadedPicture pic = ReadFittedPicture(file, shrunk);
    CopyPixels(pic.Bitmap, bitmap);
    if (shrunk && !IsPngFile(file)) SetAllAlpha(bitmap, 255);
    bitmap.OuterColor = 0;
}

std::unique_ptr<TBitmap32> TDesign::LoadPicture(const QString& file) {
    TPictureBitmap picture;
    LoadFittedPicture(file, picture);
    auto bitmap = std::make_unique<TBitmap32>();
    CopyPixels(picture, *bitmap);
    return bitmap;
}

void TDesign::ImportPicture(const QString& file) {
    auto shape = std::make_unique<TGraphicBitmap>(Collection());
    LoadPictureInto(file, shape->Picture);
    // The undo record is taken once the picture is read: a refused file leaves no step behind.
    SaveUndo();
    shape->Picture.DrawMode = dmBlend;
    shape->PictureChanged();
    const int w = shape->Picture.Width(), h = shape->Picture.Height();
    CentreOnCanvas(*shape, w, h, View ? View->GetBitmapSize() : QSize());
    shape->UpdateTransformation();
    AppendAndSelectOnly(std::move(shape));
    if (View) View->Invalidate();
}

void TDesign::ImportSkyRose(const QString& file) {
    std::unique_ptr<TBitmap32> bitmap = LoadPicture(file);
    // The light always blends its picture; a picture without alpha of its own (any but a PNG) is
    // shown opaque rather than not at all.
    if (!IsPngFile(file)) SetAllAlpha(*bitmap, 255);
    auto light = std::make_unique<TLightGraphic>(Collection());
    CopyPixels(*bitmap, light->Picture);
    const int w = bitmap->Width(), h = bitmap->Height();
    bitmap.reset();
    CentreOnCanvas(*light, w, h, View ? View->GetBitmapSize() : QSize());
    light->SetRotationPoint(1);
    light->UpdateTransformation();
    AppendAndSelectOnly(std::move(light));
    if (View) View->Invalidate();
}
