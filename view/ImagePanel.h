#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include "platform/Stream.h"

namespace view {

/// The drawing surface of the player: a frame bitmap and the painter that draws on it, with the
/// pen position that path replays start from. Shapes keep a pointer to the canvas they draw on.
class TCanvas {
public:
    TCanvas();
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    /// Resizes the bitmap, black when its size changes; a size below 1 leaves it empty.
    void SetSize(int width, int height);
    int Width() const { return Image.width(); }
    int Height() const { return Image.height(); }
    bool IsEmpty() const { return Image.isNull(); }
    /// The painter over the bitmap, begun on first use; null while the bitmap is empty.
    QPainter* Painter();
    /// Ends painting, so that the bitmap may be read or shown.
    void EndPaint();
    const QImage& Bitmap();
    /// Fills the whole bitmap with a Windows colour value.
    void Fill(uint32_t color);

    QPoint PenPos;

private:
    QImage Image;
    std::unique_ptr<QPainter> ActivePainter;
};

/// Turns a Windows colour value (red in the low byte) into a Qt colour.
inline QColor WinColor(uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

/// The 40-byte shape header that precedes every stored shape.
struct TShapeHeader {
    uint32_t PenColor = 255;
    int32_t PenWidth = 2;
    uint32_t BrushColor = 0;
    uint32_t RedColor = 255, GreenColor = 0x00FF00, BlueColor = 0xFF0000;
    uint8_t Selected = 1;
    uint8_t Filled = 0;
    int32_t GridRow = -1, GridCol = -1;
    uint8_t TypeCode = 0;
    uint8_t ChannelMode = 7;
    int16_t DataLayer = 0;

    static constexpr int Size = 40;
    static TShapeHeader Read(TStream& stream);
};

/// What a movie load may still spend: nesting of groups and pixels of pictures. Counts stored in
/// the file are checked against the bytes left in the stream; these limits guard what is not.
struct TReadContext {
    int Depth = 0;
    int64_t PicturePixelsLeft = int64_t(64) << 20;
    static constexpr int MaxDepth = 32;
};

class TMetaGraphic;
class TLayer;

/// A list of shapes that does not free its items itself.
class TMetaGraphicList {
public:
    void Add(TMetaGraphic* shape) { Items.push_back(shape); }
    TMetaGraphic* Get(int index) const { return Items[size_t(index)]; }
    int Count() const { return int(Items.size()); }
    void Clear() { Items.clear(); }
    void Delete(int index) { Items.erase(Items.begin() + index); }

private:
    std::vector<TMetaGraphic*> Items;
};

/// Base of every player shape: the header fields and the drawing canvas. Points are whole
/// canvas pixels; moving a shape adds an offset to its points.
class TMetaGraphic {
public:
    explicit TMetaGraphic(TCanvas* canvas);
    virtual ~TMetaGraphic() = default;
    TMetaGraphic(const TMetaGraphic&) = delete;
    TMetaGraphic& operator=(const TMetaGraphic&) = delete;

    virtual void Draw() {}
    virtual void DrawToDIB(TCanvas& frame) { (void)frame, Draw(); }
    virtual void Offset(int dx, int dy) { (void)dx, (void)dy; }
    /// Copies the canvas and the header fields.
    virtual void Assign(const TMetaGraphic& source);
    virtual std::unique_ptr<TMetaGraphic> Clone() const { return nullptr; }
    virtual std::unique_ptr<TMetaGraphic> CloneForDisplay() const { return Clone(); }
    virtual void LoadFromStream(TStream& stream, TReadContext& context) { (void)stream, (void)context; }
    /// The pixels drawing the shape may write: the box of its points grown by its pen, its
    /// picture's rectangle or its region's rectangles; empty for a shape that draws nothing.
    virtual QRect PixelBox() const { return {}; }

    void ApplyHeader(const TShapeHeader& h);

    TCanvas* Canvas;
    uint32_t PenColor = 255;
    int32_t PenWidth = 2;
    uint32_t BrushColor = 0;
    uint32_t RedColor = 255, GreenColor = 0x00FF00, BlueColor = 0xFF0000;
    uint8_t Selected = 1;
    uint8_t Filled = 0;
    int32_t GridRow = -1, GridCol = -1;
    uint8_t TypeCode = 0;
    uint8_t ChannelMode = 7;
    int16_t DataLayer = 0;

protected:
    /// Sets the painter's pen to a solid pen of `PenColor` and `PenWidth` (no brush change).
    void SolidPen(QPainter& p) const;
};

/// Points stored in 1/100 pixel and their whole-pixel values.
class TMetaPoints {
public:
    std::vector<QPoint> Raw;
    std::vector<QPoint> Pixels;

    /// int32 n, then n raw points; each pixel = round(raw × 0.01), ties to even.
    void Read(TStream& stream);
    void Offset(int dx, int dy);
    void Assign(const TMetaPoints& source);
    static int RawToPixel(int32_t raw);
};

/// The 63-byte outline record (rectangle, count, sharpness, angles, matrix, kind) as an object;
/// polygons and stars rebuild their points from it.
class TPolyPoints {
public:
    explicit TPolyPoints(TCanvas* canvas) : Canvas(canvas) {}

    std::vector<QPoint> Points;
    int32_t Left = 0, Top = 0, Reserved = 0, Count = 5, Sharpness = 50, StartAngle = 270, EndAngle = 0;
    uint8_t Spare1 = 0;
    int32_t Width = 0, Height = 0;
    float A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
    std::vector<uint8_t> Types;
    uint8_t Spare2 = 0;
    uint8_t Kind = 2;
    TCanvas* Canvas;

    static constexpr int RecordSize = 63;
    /// Largest corner or tip count a polygon or star may have.
    static constexpr int MaxCount = 4096;

    void Read(TStream& stream);
    void BuildPath();
    void GetCanvasPoints(std::vector<QPoint>& points) const;
    void Offset(int dx, int dy);
    void Assign(const TPolyPoints& source);

    void SetLeft(int32_t v);
    void SetTop(int32_t v);
    void SetReserved(int32_t v);
    void SetCount(int32_t v);
    void SetSharpness(int32_t v);
    void SetStartAngle(int32_t v);
    void SetEndAngle(int32_t v);
};

/// Replays points with path point types (6 move, 2 line, 3 line and close, 4 Bezier triple,
/// 5 closing triple) onto the canvas, from the canvas's pen position.
QPainterPath ReplayPointPath(TCanvas& canvas, const std::vector<QPoint>& points,
                             const std::vector<uint8_t>& types);
/// One Bezier curve through 3k + 1 points (nothing otherwise), as a path.
QPainterPath BezierPath(const std::vector<QPoint>& points);

class TArc : public TMetaGraphic {
public:
    explicit TArc(TCanvas* canvas);
    TPolyPoints Outline;
    std::vector<QPoint> PathPoints;
    std::vector<uint8_t> PathTypes;

    void Draw() override;
    void Offset(int dx, int dy) override;
    void Assign(const TMetaGraphic& source) override;
    std::unique_ptr<TMetaGraphic> Clone() const override;
    void LoadFromStream(TStream& stream, TReadContext& context) override;
    QRect PixelBox() const override;
};

class TLine : public TMetaGraphic {
public:
    explicit TLine(TCanvas* canvas);
    QPoint StartPoint, EndPoint;

    void Draw() override;
    void Offset(int dx, int dy) override;
    void Assign(const TMetaGraphic& source) override;
    std::unique_ptr<TMetaGraphic> Clone() const override;
    void LoadFromStream(TStream& stream, TReadContext& context) override;
    QRect PixelBox() const override;
};

class TRectangle : public TMetaGraphic {
public:
    explicit TRectangle(TCanvas* canvas);
    TMetaPoints Points;
    std::vector<QRect> FillRects;

    void Draw() override;
    void DrawToDIB(TCanvas& frame) override;
    void Offset(int dx, int dy) override;
    void Assign(const TMetaGraphic& source) override;
    std::unique_ptr<TMetaGraphic> Clone() const override;
    void LoadFromStream(TStream& stream, TReadContext& context) override;
    QRect PixelBox() const override;
    void UpdateFillRects();
};

class TEllipse : public TArc {
public:
    explicit TEllipse(TCanvas* canvas);
    void Draw() override;
    std::unique_ptr<TMetaGraphic> Clone() const override;
};

class TPolygon : public TMetaGraphic {
public:
    explicit TPolygon(TCanvas* canvas);
    TPolyPoints Outline;

    void Draw() override;
    void Offset(int dx, int dy) override;
    void Assign(const TMetaGraphic& source) override;
    std::unique_ptr<TMetaGraphic> Clone() const override;
    void LoadFromStream(TStream& stream, TReadContext& context) override;
    QRect PixelBox() const override;
};

class TPolyStar : public TPolygon {
public:
    explicit TPolyStar(TCanvas* canvas);
    void Draw() override;
    std::unique_ptr<TMetaGraphic> Clone() const override;
};

class TPolyBezier : public TMetaGraphic {
public:
    explicit TPolyBezier(TCanvas* canvas);
    TMetaPoints Points;

    void Draw() override;
    void Offset(int dx, int dy) override;
    void Assign(const TMetaGraphic& source) override;
    std::unique_ptr<TMetaGraphic> Clone() const override;
    void LoadFromStream(TStream& stream, TReadContext& context) override;
    QRect PixelBox() const override;
};

class TMetaBitmap : public TMetaGraphic {
public:
    explicit TMetaBitmap(TCanvas* canvas);
    /// The picture prepared for drawing (`PreparePicture`); drawing never uses it.
    QImage Metafile;
    /// Width × Height, with transparent pixels (the transparent colour) made clear when flagged.
    QImage Picture;
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    uint32_t TransparentColor = 0;
    bool Transparent = false;

    /// Largest side of a picture.
    static constexpr int MaxSide = 16384;

    void Draw() override;
    void Offset(int dx, int dy) override;
    void Assign(const TMetaGraphic& source) override;
    std::unique_ptr<TMetaGraphic> Clone() const override;
    std::unique_ptr<TMetaGraphic> CloneForDisplay() const override;
    void LoadFromStream(TStream& stream, TReadContext& context) override;
    QRect PixelBox() const override;
    void PreparePicture();
    void DrawPicture();

    /// Builds the Width × Height picture from a decoded image: filled with the transparent colour,
    /// the image stretched over it, then keyed when transparent.
    void BuildPicture(const QImage& source);
};

class TRoundRect : public TMetaGraphic {
public:
    explicit TRoundRect(TCanvas* canvas);
    std::vector<QPoint> PathPoints;
    std::vector<uint8_t> PathTypes;
    TPolyPoints Outline;

    void Draw() override;
    void Offset(int dx, int dy) override;
    void Assign(const TMetaGraphic& source) override;
    std::unique_ptr<TMetaGraphic> Clone() const override;
    void LoadFromStream(TStream& stream, TReadContext& context) override;
    QRect PixelBox() const override;
};

class TMetaGroup : public TMetaGraphic {
public:
    explicit TMetaGroup(TCanvas* canvas);
    ~TMetaGroup() override;

    int GetCount() const { return Members.Count(); }
    TMetaGraphic* Get(int index) const { return Members.Get(index); }
    /// Appends the shape (taking ownership) unless it is none.
    void AddMember(std::unique_ptr<TMetaGraphic> shape);

    void Draw() override;
    void Offset(int dx, int dy) override;
    void Assign(const TMetaGraphic& source) override;
    std::unique_ptr<TMetaGraphic> Clone() const override;
    void LoadFromStream(TStream& stream, TReadContext& context) override;
    QRect PixelBox() const override;

private:
    void FreeMembers();
    TMetaGraphicList Members;
};

class TFontGraphic : public TMetaGraphic {
public:
    explicit TFontGraphic(TCanvas* canvas);
    TMetaPoints Points;
    std::vector<uint8_t> RegionData;
    bool HasRegion = false;
    /// The region made from `RegionData`, as its rectangles.
    std::vector<QRect> Region;
    std::vector<uint8_t> PathTypes;

    void Draw() override;
    void Offset(int dx, int dy) override;
    void Assign(const TMetaGraphic& source) override;
    std::unique_ptr<TMetaGraphic> Clone() const override;
    void LoadFromStream(TStream& stream, TReadContext& context) override;
    QRect PixelBox() const override;
    /// The rectangles of a stored region data block (32-byte header, then rectangles); false when
    /// the block is not a well-formed rectangle list.
    static bool RegionFromData(const std::vector<uint8_t>& data, std::vector<QRect>& rects);
};

/// The shapes of a movie as they are read; frees them.
class TLayer {
public:
    TLayer() = default;
    ~TLayer();
    TLayer(const TLayer&) = delete;
    TLayer& operator=(const TLayer&) = delete;

    void Add(std::unique_ptr<TMetaGraphic> shape);
    int GetCount() const { return Shapes.Count(); }
    TMetaGraphic* GetItem(int index) const { return Shapes.Get(index); }
    void Delete(int index);
    void Clear();

private:
    TMetaGraphicList Shapes;
};

/// Makes player shapes from stored shape records.
class TMetaGraphicFactory {
public:
    /// Makes the shape of the header's type code with the canvas, copies the header into it and
    /// reads its body. Type codes 11 and above make no shape and read no body (null).
    std::unique_ptr<TMetaGraphic> MakeShape(const TShapeHeader& header, TStream& stream, TCanvas* canvas,
                                            TReadContext& context) const;
    /// `MakeShape`, then the shape is appended to the layer (which owns it); returns the shape.
    TMetaGraphic* CreateShapeFromStream(const TShapeHeader& header, TStream& stream, TLayer& layer,
                                        TCanvas* canvas, TReadContext& context) const;
};

} // namespace view
