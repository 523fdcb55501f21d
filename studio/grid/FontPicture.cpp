#include "studio/grid/FontPicture.h"
#include <algorithm>
#include <cmath>
#include <memory>

#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include "platform/BitmapFile.h"
#include "platform/Errors.h"
#include "studio/grid/Functs.h"

namespace {

constexpr QImage::Format kFormat = QImage::Format_RGB32;

/// Draws the piece scaled to its location (nearest pixel) over the image, its key colour left out.
void DrawPiece(QImage& into, const TFontPicture::TPiece& piece) {
    const QRect& loc = piece.Location;
    if (piece.Bitmap.isNull() || loc.width() < 1 || loc.height() < 1) return;
    const QImage source = piece.Bitmap.convertToFormat(kFormat);
    const QRgb key = source.pixel(0, 0) | 0xFF000000u;
    const QRect visible = loc.intersected(into.rect());
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int sy = int(int64_t(y - loc.top()) * source.height() / loc.height());
        const auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        auto* dst = reinterpret_cast<QRgb*>(into.scanLine(y));
        for (int x = visible.left(); x <= visible.right(); ++x) {
            const int sx = int(int64_t(x - loc.left()) * source.width() / loc.width());
            const QRgb p = src[sx] | 0xFF000000u;
            if (p != key) dst[x] = p;
        }
    }
}

// The image readers' allocation limit (megabytes, for the whole process) for the scope's life,
// then the limit it had.
class TAllocationLimitScope {
public:
    explicit TAllocationLimitScope(int megabytes) : Before(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~TAllocationLimitScope() { QImageReader::setAllocationLimit(Before); }
    TAllocationLimitScope(const TAllocationLimitScope&) = delete;
    TAllocationLimitScope& operator=(const TAllocationLimitScope&) = delete;

private:
    int Before;
};

} // namespace

bool TFontPicture::SizeAllowed(int w, int h) {
    return w >= 0 && h >= 0 && w <= MaxSide && h <= MaxSide && int64_t(w) * h <= MaxPixels;
}

bool TFontPicture::NewPicture(int w, int h, QRgb colour) {
    if (!SizeAllowed(w, h)) return false;
    FPiece.reset();
    FPicture = QImage(w, h, kFormat);
    FPicture.fill(colour);
    return true;
}

bool TFontPicture::Resize(int w, int h) {
    if (!SizeAllowed(w, h)) return false;
    Flatten();
    QImage next(w, h, kFormat);
    next.fill(Qt::black);
    if (!FPicture.isNull()) {
        QPainter painter(&next);
        painter.drawImage(QPoint(0, 0), FPicture);
    }
    FPicture = next;
    return true;
}

void TFontPicture::ClearAll() {
    FPiece.reset();
    FPicture.fill(Qt::black);
}

void TFontPicture::SetPixel(int x, int y, QRgb colour) {
    if (FPicture.rect().contains(x, y)) FPicture.setPixel(x, y, colour | 0xFF000000u);
}

void TFontPicture::PlaceFloating(const QImage& bitmap, const QPoint& topLeft) {
    Flatten();
    if (bitmap.isNull()) return;
    FPiece = TPiece{bitmap.convertToFormat(kFormat), QRect(topLeft, bitmap.size())};
}

void TFontPicture::SetPieceLocation(const QRect& location) {
    if (FPiece && location.width() > 0 && location.height() > 0 &&
        SizeAllowed(location.width(), location.height()))
        FPiece->Location = location;
}

void TFontPicture::Flatten() {
    if (!FPiece) return;
    if (!FPicture.isNull()) DrawPiece(FPicture, *FPiece);
    FPiece.reset();
}

QImage TFontPicture::Composite() const {
    QImage out = FPicture.copy();
    if (FPiece && !out.isNull()) DrawPiece(out, *FPiece);
    return out;
}

bool TFontPicture::LiftSelection(const QRect& rect, QRgb background) {
    Flatten();
    const QRect r = rect.normalized().intersected(FPicture.rect());
    if (r.isEmpty()) return false;
    const QImage piece = FPicture.copy(r);
    {
        QPainter painter(&FPicture);
        painter.fillRect(r, QColor::fromRgb(background));
    }
    FPiece = TPiece{piece, r};
    return true;
}

bool TFontPicture::Crop(const QRect& rect) {
    Flatten();
    const QRect r = rect.normalized().intersected(FPicture.rect());
    if (r.isEmpty()) return false;
    FPicture = FPicture.copy(r);
    return true;
}

std::vector<QString> TFontPicture::SplitCharacters(const QString& text) {
    std::vector<QString> out;
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.push_back(text.mid(i, 2));
            ++i;
        } else {
            out.push_back(QString(text[i]));
        }
    }
    return out;
}

TFontPicture::TRender TFontPicture::RenderText(const QString& input, const QString& family, int pixelHeight,
                                               int dpi, TArrange arrange, QRgb textColour, QRgb background,
                                               int rows, int cols) {
    const QString text = input.trimmed();
    if (text.isEmpty()) return TRender::Empty;
    if (arrange == TArrange::Diagonal) return TRender::Done;
    dpi = std::max(dpi, 1);
    // The text height in pixels as a point size at the window's resolution.
    QFont font(family);
    font.setPointSize(std::max(pixelHeight * 72 / dpi, 1));
    font.setStyleStrategy(QFont::NoAntialias);
    QImage probe(1, 1, kFormat);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    probe.setDotsPerMeterX(dotsPerMeter);
    probe.setDotsPerMeterY(dotsPerMeter);
    const QFontMetrics metrics(font, &probe);

    QImage textBitmap;
    int pictureW = 0, pictureH = 0;
    if (arrange == TArrange::Horizontal) {
        const int64_t w = metrics.horizontalAdvance(text), h = metrics.height();
        if (w > MaxSide || !SizeAllowed(int(w), std::max(int(h), rows))) return TRender::TooLarge;
        pictureW = int(w);
        pictureH = rows;
        textBitmap = QImage(int(w), int(h), kFormat);
        textBitmap.setDotsPerMeterX(dotsPerMeter);
        textBitmap.setDotsPerMeterY(dotsPerMeter);
        textBitmap.fill(background);
        QPainter painter(&textBitmap);
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(textColour));
        painter.drawText(QPoint(0, metrics.ascent()), text);
    } else {
        const std::vector<QString> chars = SplitCharacters(text);
        int64_t maxW = 0, H = 0;
        for (const QString& c : chars) {
            maxW = std::max<int64_t>(maxW, metrics.horizontalAdvance(c));
            H += metrics.height();
            if (H > MaxSide) return TRender::TooLarge;
        }
        if (!SizeAllowed(std::max(int(maxW), cols), int(H))) return TRender::TooLarge;
        pictureW = cols;
        pictureH = int(H);
        textBitmap = QImage(int(maxW), int(H), kFormat);
        textBitmap.setDotsPerMeterX(dotsPerMeter);
        textBitmap.setDotsPerMeterY(dotsPerMeter);
        textBitmap.fill(background);
        QPainter painter(&textBitmap);
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(textColour));
        int y = 0;
        for (const QString& c : chars) {
            painter.drawText(QPoint(int(maxW - metrics.horizontalAdvance(c)) / 2, y + metrics.ascent()), c);
            y += metrics.height();
        }
    }
    if (!NewPicture(pictureW, pictureH, background)) return TRender::TooLarge;
    if (!textBitmap.isNull() && textBitmap.width() > 0 && textBitmap.height() > 0)
        PlaceFloating(textBitmap,
                      QPoint((pictureW - textBitmap.width()) / 2, (pictureH - textBitmap.height()) / 2));
    return TRender::Done;
}

void TFontPicture::PlaceLoadedPicture(const QImage& picture) {
    if (picture.isNull()) return;
    const QSize fitted = FitSize(picture.width(), picture.height(), Width(), Height());
    PlaceFloating(picture, QPoint((Width() - picture.width()) / 2, (Height() - picture.height()) / 2));
    SetPieceLocation(QRect(QPoint((Width() - fitted.width()) / 2, (Height() - fitted.height()) / 2), fitted));
}

QSize TFontPicture::FitSize(int w, int h, int W, int H) {
    return Functs::FitKeepingRatio(w, h, W, H);
}

QSize TFontPicture::FitPictureSize(int w, int h) {
    // Pictures that already fit keep their size (FitSize leaves them alone). A very long, thin
    // picture keeps at least one pixel across: scaled to nothing it would be no picture at all.
    const QSize fitted = FitSize(w, h, 800, 640);
    return {std::max(fitted.width(), 1), std::max(fitted.height(), 1)};
}

QImage TFontPicture::LoadPicture(const QString& file, QString* error) {
    std::unique_ptr<TPictureReader> opened;
    try {
        opened = std::make_unique<TPictureReader>(file);
    } catch (const EFOpenError& e) {
        if (error) *error = e.Message();
        return {};
    }
    TPictureReader& reader = *opened;
    // A picture file may claim any size: refuse what no grid could use before decoding it (a
    // bitmap by its stored sides, whichever way its rows run).
    const TClaimedSize claimed = ClaimedPictureSize(reader);
    if (claimed.Known() && claimed.Pixels() > MaxLoadedPixels) {
        if (error) *error = QStringLiteral("图片太大");
        return {};
    }
    QImage image;
    {
        // The decoder may hold a picture of that many pixels at 8 bytes each; the limit is the
        // process's, so it is raised for this read only.
        const TAllocationLimitScope limit(int(MaxLoadedPixels * 8 >> 20));
        image = reader.read();
    }
    if (image.isNull()) {
        // The reader's own reason is an English text of the image library, which the user does
        // not read; what it comes to is said in the user's words.
        if (error) *error = QStringLiteral("文件已损坏或格式不支持");
        return {};
    }
    const QSize size = FitPictureSize(image.width(), image.height());
    if (size != image.size()) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Opaque, whatever alpha the file had.
    return image.convertToFormat(kFormat);
}
