#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

/// The editable picture of the text-to-beats window with at most one floating piece over it (a
/// rendered text, a lifted selection or a loaded picture). The piece is drawn scaled to its
/// location, nearest pixel, and colour-keyed: its pixels equal to its top-left pixel are
/// transparent. Colours are 32-bit RGB values (QRgb).
class TFontPicture {
public:
    /// Largest side and largest area of the picture and of a piece; larger asks are refused.
    static constexpr int MaxSide = 8000;
    static constexpr int64_t MaxPixels = int64_t(16) * 1024 * 1024;
    /// True when a picture of w x h may be made.
    static bool SizeAllowed(int w, int h);

    struct TPiece {
        QImage Bitmap;
        QRect Location; ///< picture coordinates; the bitmap is scaled to this size
    };

    /// Arrangement of a rendered text: "水平排列", "竖直排列", "斜向".
    enum class TArrange { Horizontal, Vertical, Diagonal };
    /// What a text render did.
    enum class TRender { Done, Empty, TooLarge };

    const QImage& Picture() const { return FPicture; }
    const std::optional<TPiece>& Piece() const { return FPiece; }
    int Width() const { return FPicture.width(); }
    int Height() const { return FPicture.height(); }

    /// A picture of w x h in `colour` (the piece removed); false when the size is refused.
    bool NewPicture(int w, int h, QRgb colour);
    /// "属性": w x h, the part that still fits kept at the top left, the rest black.
    bool Resize(int w, int h);
    /// Delete key: the picture black and the piece removed.
    void ClearAll();
    /// A pixel of the picture takes the colour (outside is ignored).
    void SetPixel(int x, int y, QRgb colour);

    /// Merges an existing piece, then makes a copy of the bitmap the piece at `topLeft`.
    void PlaceFloating(const QImage& bitmap, const QPoint& topLeft);
    /// Moves or resizes the piece (picture coordinates).
    void SetPieceLocation(const QRect& location);
    /// Merges the piece into the picture.
    void Flatten();
    /// The picture with the piece drawn over it.
    QImage Composite() const;

    /// "选择": the rectangle (clipped to the picture) becomes the piece at the same place and is
    /// filled with `background` in the picture. False for an empty rectangle.
    bool LiftSelection(const QRect& rect, QRgb background);
    /// "剪切": the picture becomes the rectangle's pixels. False for an empty rectangle.
    bool Crop(const QRect& rect);

    /// Renders the trimmed text (horizontal: w x `rows` picture; vertical: `cols` x H) in the
    /// font, `pixelHeight` high at `dpi`, and makes the text the centred piece. Diagonal renders
    /// nothing. Empty for blank text; TooLarge (nothing changed) when the picture would be too big.
    TRender RenderText(const QString& text, const QString& family, int pixelHeight, int dpi, TArrange arrange,
                       QRgb textColour, QRgb background, int rows, int cols);

    /// A loaded picture (already within 800 x 640) becomes the piece, fitted into the picture
    /// and centred.
    void PlaceLoadedPicture(const QImage& picture);

    /// The characters of a text: every character beyond ASCII (two bytes in the system's code
    /// page) and every ASCII character stands alone.
    static std::vector<QString> SplitCharacters(const QString& text);
    /// The size a piece of w x h takes in a picture of W x H: unchanged when it fits, else
    /// scaled to fit keeping its ratio (the picture's size for a side of 0 or less).
    static QSize FitSize(int w, int h, int W, int H);
    /// The 800 x 640 rule of loaded pictures.
    static QSize FitPictureSize(int w, int h);
    /// Reads a picture file, shrunk by the 800 x 640 rule and opaque; null (with a reason) when it
    /// cannot be read or is absurdly large.
    static QImage LoadPicture(const QString& file, QString* error = nullptr);
    /// Most pixels a loaded picture may announce before it is fitted.
    static constexpr int64_t MaxLoadedPixels = int64_t(64) << 20;

private:
    QImage FPicture;
    std::optional<TPiece> FPiece;
};
