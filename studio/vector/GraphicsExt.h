#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include <QPainterPath>
#include <QPoint>
#include <QRect>

#include "platform/Bitmap32.h"
#include "platform/FixedPoint.h"
#include "platform/Polygons.h"
#include "platform/Serial.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataUnit.h"
#include "studio/vector/CustomState.h"
#include "studio/vector/G32_Interface.h"
#include "studio/vector/ShapeTransform.h"

class TFrameDataLayers;
class TLayer;

using TArrayOfPoint = std::vector<QPoint>;

/// Shape type codes as shape records store them.
enum TShapeTypeCode : uint8_t {
    tcArc = 0,
    tcLine = 1,
    tcRectangle = 2,
    tcEllipse = 3,
    tcPolygon = 4,
    tcPolyStar = 5,
    tcPolyBezier = 6,
    tcGraphicBitmap = 7,
    tcTypedPath = 8, ///< only in the oldest records: a typed path, read as a text shape
    tcGroup = 9,
    tcFontGraphic = 10,
    tcPolyLine = 11,
    tcLEDGraphic = 12,
    tcLightGraphic = 14,
    tcProjectiveGroup = 17, ///< exists only while perspective mode is on; never stored
};

/// The 40-byte shape header that both forms of shape records start with.
struct TShapeHeader {
    uint32_t PenColor = 255;
    int32_t PenWidth = FixedOne;
    uint32_t BrushColor = 0;
    uint32_t RedColor = 255;
    uint32_t GreenColor = 0x00FF00;
    uint32_t BlueColor = 0xFF0000;
    uint8_t Selected = 1;
    uint8_t Filled = 0;
    uint8_t Reserved[2] = {0, 0};
    int32_t GridRow = -1;
    int32_t GridCol = -1;
    uint8_t TypeCode = 0;
    uint8_t ChannelMode = 7;
    int16_t DataLayer = 0;

    static constexpr int Size = 40;
    /// Reads the 40 bytes (little-endian fields at their offsets).
    void Read(TStream& stream);
    void Write(TStream& stream) const;
};

/// Base class of every shape of the drawing: the pen, brush and channel colours, the grid cell the
/// shape is mapped to, the transformation from the shape's own coordinates (16.16 fixed values in
/// a box whose top-left corner is (0, 0)) to the canvas, a drawing context and an animation state.
/// Its virtual operations are how the designer, the drawing layers and the movie file reach every
/// shape. Colours are Windows colour values (red in the low byte).
class TGraphicBase {
public:
    explicit TGraphicBase(TLayerCollection* layerCollection = nullptr);
    virtual ~TGraphicBase();
    TGraphicBase(const TGraphicBase&) = delete;
    TGraphicBase& operator=(const TGraphicBase&) = delete;

    /// Names the shape while something refers to it that may outlive it (`TShapeRef`).
    const TSerial Serial;
    /// Cleared by the playback set-up; the shape classes read it.
    bool LiveDraw = true;
    /// Pen, brush and coverage cache used by the drawing (owned).
    std::unique_ptr<TGR32Graphics> Graphics;
    /// The image view's scale and shift; may be null.
    TLayerCollection* LayerCollection = nullptr;
    /// The view scale and shift are part of the transformation.
    bool ViewMapped = true;
    uint8_t StateKind = skPlain;
    /// Applied after the shape's own transformation (set by a projective group for its members).
    const TTransformation* ParentTransformation = nullptr;
    /// Rotation in degrees.
    float Angle = 0;
    /// Extra matrix applied after the shape's transformation.
    TFloatMatrix Matrix = IdentityMatrix;
    /// Points cached by the drawing of some classes; emptied after each drawing unless the
    /// context's cache is on.
    TArrayOfPoint ScreenPoints;
    /// Centre of scaling, skewing and rotation, in own coordinates.
    TSinglePoint Pivot;
    /// Canvas position of the shape's origin.
    TSinglePoint Position;
    TSinglePoint Scale{1, 1};
    TSinglePoint Skew;
    /// Only copied, read and written.
    uint8_t SpareByte1 = 100;
    /// 2 draws the cached picture pixels in one colour.
    uint8_t PictureAlphaMode = 0;
    uint16_t SpareWord = 0;
    uint8_t SpareByte2 = 0;
    /// The matrix that accumulated transformations are folded into.
    TFloatMatrix BaseMatrix = IdentityMatrix;
    /// Size of the shape's own box.
    float Width = 0;
    float Height = 0;
    /// The animation state (owned), bound to this shape.
    std::unique_ptr<TCustomState> State;
    /// The current full transformation.
    TShapeTransformation Transformation;
    int32_t SpareInt = 0;

    // Header fields.
    uint32_t GetPenColor() const { return Header.PenColor; }
    TFixed GetPenWidth() const { return Header.PenWidth; }
    uint32_t GetBrushColor() const { return Header.BrushColor; }
    uint32_t GetRedColor() const { return Header.RedColor; }
    uint32_t GetGreenColor() const { return Header.GreenColor; }
    uint32_t GetBlueColor() const { return Header.BlueColor; }
    bool GetSelected() const { return Header.Selected != 0; }
    bool GetFilled() const { return Header.Filled != 0; }
    int32_t GetGridRow() const { return Header.GridRow; }
    int32_t GetGridCol() const { return Header.GridCol; }
    uint8_t GetTypeCode() const { return Header.TypeCode; }
    uint8_t GetChannelMode() const { return Header.ChannelMode; }
    int32_t GetDataLayer() const { return Header.DataLayer; }
    const TShapeHeader& GetHeader() const { return Header; }
    /// Used by the class constructors.
    void SetTypeCode(uint8_t code) { Header.TypeCode = code; }

    virtual void SetAngle(float angle);
    virtual void SetBlueColor(uint32_t colour);
    virtual void SetGridCol(int32_t col);
    virtual void SetGridRow(int32_t row);
    virtual void SetBrushColor(uint32_t colour);
    virtual void SetLiveDraw(bool on);
    virtual void SetFilled(bool on);
    virtual void SetGreenColor(uint32_t colour);
    virtual void SetMatrix(const TFloatMatrix& m);
    /// Stored as a 16-bit field.
    virtual void SetDataLayer(int32_t layer);
    virtual void SetChannelMode(uint8_t mode);
    virtual void SetPenColor(uint32_t colour);
    virtual void SetPenWidth(TFixed width);
    virtual void SetPivot(TSinglePoint p);
    virtual void SetPosition(TSinglePoint p);
    virtual void SetRedColor(uint32_t colour);
    /// Stores the flag; the transformation is not rebuilt.
    virtual void SetViewMapped(bool on);
    virtual void SetScale(TSinglePoint s);
    virtual void SetSkew(TSinglePoint s);
    virtual void SetParent(const TTransformation* parent);
    /// Whether the point (view coordinates) hits the shape; the base shape is never hit.
    virtual bool HitTest(int x, int y);
    virtual void SetSelected(bool on);
    /// Switches the context's coverage cache (the bitmap is used by the classes that override it).
    virtual void SetCached(bool on, TBitmap32* bitmap);
    /// The context draws on the bitmap with pen and brush in the colour (opaque), the shape's pen
    /// width, antialiased.
    virtual void PrepareContext(TBitmap32* bitmap, uint32_t colour);
    /// A copy of the shape without layer collection; null for the base shape.
    virtual std::unique_ptr<TGraphicBase> Clone() const;
    /// An exact copy for the designer's undo records: `Clone`, with the outline's points as they
    /// are where a clone rounds them to whole pixels, so that an undo gives the shape back as it was.
    std::unique_ptr<TGraphicBase> Duplicate() const;
    /// Takes the unrounded points of a shape of the same class (members of groups included).
    virtual void TakeExactPoints(const TGraphicBase& source);
    /// Adds the outline to a path (used for outline regions and flattening); the base adds nothing.
    virtual void DrawPath(QPainterPath& path);
    /// `UpdateTransformation`, then `DrawPath`.
    virtual void UpdateAndDrawPath(QPainterPath& path);
    /// Draws the shape in the colour (a Windows colour value); the base draws nothing.
    virtual void Draw(TBitmap32* bitmap, uint32_t colour);
    /// Hands the mask bitmap to the state.
    virtual void SetMask(const TBitmap32* mask);
    /// The outline's canvas points; empty for the base shape.
    virtual void GetFixedPoints(TArrayOfFixedPoint& points);
    /// The flattened outline path (view coordinates) as integer points.
    virtual void GetFlatPath(TArrayOfPoint& points);
    /// The canvas bounds; the empty rectangle for the base shape.
    virtual void GetBounds(TFixedRect& rect);
    /// Pixel bounding box of `CreateRegion`'s area.
    virtual void GetRegionBox(QRect& rect);
    /// The area enclosed by the outline as drawn by `DrawPath` after `RebuildMatrix` (canvas
    /// coordinates).
    virtual QPainterPath CreateRegion();
    /// A grid layer was deleted: the shape follows its data layer or is unmapped.
    virtual void DataLayerDeleted(int index);
    /// Draws through the state in the brush colour when filled, else the pen colour, then the
    /// handles when selected.
    virtual void DrawWithState(TBitmap32* bitmap);
    /// Whether the rectangle (canvas pixels) meets the outline (a 2-pixel pen).
    virtual bool IntersectsRect(const QRect& rect);
    virtual void FlipHorizontal();
    /// Reads the common part and the state record of a version-6 shape record (the header is
    /// read by whoever made the shape).
    virtual void LoadFromStream(TStream& stream);
    /// Appends the transformed outline to a polygon as contours; the base adds nothing.
    virtual void AddToPolygon(TArrayOfArrayOfFixedPoint& polygon);
    virtual void MoveBy(float dx, float dy);
    /// Reads the legacy body; the base has none.
    virtual void LoadOldBody(TStream& stream);
    /// Writes the legacy 40-byte header; the classes append their legacy body.
    virtual void SaveOldRecord(TStream& stream);
    /// Draws the shape for one beat of the grid program (through the state).
    virtual void DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap);
    /// Folds everything but the position into `BaseMatrix` without moving the shape on the canvas.
    virtual void BakeTransform();
    /// Rewrites the points to bake a parent transformation in; the base has no points.
    virtual void Normalize();
    virtual void RotateBy(float delta);
    virtual void SetContextBitmap(TBitmap32* bitmap);
    /// Writes the header (with the selected mark cleared: files hold no selection; the shape keeps
    /// its own mark), the common part, the state kind and the state's record; the classes append
    /// their fields.
    virtual void SaveToStream(TStream& stream);
    /// How many shape records `SaveToStream` writes: one, except for shapes that are stored as
    /// their members (the perspective wrapper).
    virtual int StoredRecordCount() const { return 1; }
    /// Grows the scale by (dsx, dsy), keeping the box's own top-left corner in place.
    virtual void ResizeBy(float dsx, float dsy);
    /// Only a mask shape: becomes the layer's mask shape (needs the drawing layers).
    virtual void AttachToLayer(TLayer* layer);
    /// `RebuildMatrix`, then `ApplyViewMapping`.
    virtual void UpdateTransformation();
    virtual void FlipVertical();

    /// Copies a shape's header, placement and state (not `ViewMapped`, the parent transformation or
    /// `SpareByte2`); the classes copy their own fields first.
    virtual void Assign(const TGraphicBase& source);

    /// Copies a stored header as it stands, then takes a pen width below 1.0 as whole pixels.
    void ApplyHeader(const TShapeHeader& header);
    /// Replaces the state object when the kind changes; the state is bound to this shape.
    void SetStateKind(int kind);
    bool HitTestPoint(int x, int y) { return HitTest(x, y); }
    /// `GetBounds`, each edge rounded to the nearest pixel.
    void GetBoundsRect(QRect& rect);
    /// Moves `Pivot` to one of nine anchors of the box and rotates by the angle.
    void RotateAbout(int anchor, float angle);
    /// The point of the box (0, 0)-(Width, Height) that anchor 0-8 names (column by column:
    /// 0-2 the left edge top to bottom, 3-5 the middle, 6-8 the right edge); the centre otherwise.
    TSinglePoint AnchorPoint(int anchor) const;
    /// A width not above 0 becomes 1.0; a height below 1.0 becomes 1.0.
    void EnsureMinSize();
    static TSinglePoint SizeOfFixedRect(const TFixedRect& rect);
    /// The eight one-pixel handle squares of the box, in white without blending.
    void DrawHandles(TBitmap32* bitmap);
    /// Replays integer points with path point types into a path (6 move, 2 line, 3 line and close,
    /// 4 Bezier triple, closed when its third type is 5; 5 at a triple's start closes from the
    /// current point).
    static void DrawTypedPath(QPainterPath& path, const TArrayOfPoint& points,
                              const std::vector<uint8_t>& types);
    static TArrayOfPoint FixedToIntPoints(const TArrayOfFixedPoint& points);
    static TArrayOfFixedPoint IntToFixedPoints(const TArrayOfPoint& points);
    TArrayOfFixedPoint TransformFixedPoints(const TArrayOfFixedPoint& points) const;
    TArrayOfPoint TransformToIntPoints(const TArrayOfFixedPoint& points) const;
    TArrayOfPoint TransformIntPoints(const TArrayOfPoint& points) const;
    TArrayOfFixedPoint TransformFloatPoints(const TArrayOfPoint& points) const;
    /// The shape's matrix (base matrix, pivot, scale, skew, rotation, position, `Matrix`).
    void RebuildMatrix();
    /// Appends the view's scale and shift when view-mapped with a layer collection.
    void ApplyViewMapping(TShapeTransformation& transformation) const;
    /// The colour one channel contributes: the base colour scaled by the level (0 … 254).
    static uint32_t ChannelColour(uint32_t baseColour, int level);
    /// The colour of a stored grid cell by the channel mode and the base colours.
    uint32_t CellColour(const TCellRGB& cell) const;

protected:
    TShapeHeader Header;
    /// Writes the common part and the state kind.
    void WriteCommonPart(TStream& stream) const;
    /// Steps 2-6 of the shape's matrix, always applied (pivot, scale, skew, rotation, position).
    TFloatMatrix PlacementMatrix() const;

private:
    friend class TCanvasScope;
    /// How many canvas scopes are open on the shape.
    int CanvasDepth = 0;
};

/// A shape referred to by what may outlive it (the designer's selection, the shape its selection
/// frame is bound to, the contour of the cuts): its address and its serial. Whether the shape
/// still exists is asked of a shape a list holds now (`Names`), so a new shape that took the
/// address of a freed one is never taken for it, and a freed shape is never read.
class TShapeRef {
public:
    TShapeRef(TGraphicBase* shape = nullptr) : Shape(shape), Serial(shape ? uint64_t(shape->Serial) : 0) {}
    operator TGraphicBase*() const { return Shape; }
    TGraphicBase* operator->() const { return Shape; }
    TGraphicBase* get() const { return Shape; }
    /// True when `live`, a shape that a list holds, is the shape referred to.
    bool Names(const TGraphicBase* live) const { return live && live == Shape && live->Serial == Serial; }
    /// True when the shape referred to is one of `live`, the shapes that lists hold now.
    bool In(const std::unordered_set<const TGraphicBase*>& live) const {
        return live.contains(Shape) && Names(Shape);
    }

private:
    TGraphicBase* Shape;
    uint64_t Serial;
};

/// The shapes referred to, as plain pointers (for a caller done with them before any is freed).
std::vector<TGraphicBase*> ShapePointers(const std::vector<TShapeRef>& shapes);
/// The references are to these shapes, in order (shapes that live: their addresses are compared).
bool operator==(const std::vector<TShapeRef>& refs, const std::vector<TGraphicBase*>& shapes);

/// Holds a shape's transformation in canvas coordinates (`RebuildMatrix`) while a bounds, points,
/// region or record query runs; when the outermost scope ends the view mapping is put back
/// (`RebuildMatrix`, then `ApplyViewMapping`), so that no query leaves drawing and hit tests in
/// canvas coordinates and no caller has to restore them.
class TCanvasScope {
public:
    explicit TCanvasScope(TGraphicBase& shape) : Shape(shape) {
        ++Shape.CanvasDepth;
        Shape.RebuildMatrix();
    }
    ~TCanvasScope() {
        if (--Shape.CanvasDepth > 0) return;
        Shape.RebuildMatrix();
        Shape.ApplyViewMapping(Shape.Transformation);
    }
    TCanvasScope(const TCanvasScope&) = delete;
    TCanvasScope& operator=(const TCanvasScope&) = delete;

private:
    TGraphicBase& Shape;
};

/// A fixed value rounded to whole pixels: (v + 32767) shifted right by 16.
constexpr int FixedToIntRound(TFixed v) {
    return int((int64_t(v) + 32767) >> 16);
}

/// Adds dx and dy (fixed) to every point.
void OffsetFixedPoints(TArrayOfFixedPoint& points, TFixed dx, TFixed dy);
/// -v with the fixed-point wrap of the offsets: the points of a file may hold any value, and
/// -(-2147483648) is no 32-bit number.
inline TFixed FixedNegated(TFixed v) {
    return TFixed(0u - uint32_t(v));
}
/// In place, on the raw fixed values: x' = round(a·x + b·y + e), y' = round(c·x + d·y + f).
void TransformFixedPointsXform(TArrayOfFixedPoint& points, float a, float b, float c, float d, float e,
                               float f);
/// Each coordinate times the factor, rounded to a whole number (halves to even), made fixed.
void ScaleIntPointsToFixed(const TArrayOfPoint& intPoints, TArrayOfFixedPoint& fixedPoints, float factor);
/// n + 1 points of the regular polygon inscribed in the size × size square, the first at the top
/// middle, turning clockwise on the screen, the last repeating the first.
void RegularPolygonPoints(int n, TArrayOfFixedPoint& points, int size);
/// 2n + 1 points of a star in the size × size square: tips on the circle, inner points at
/// `sharpness` per cent of the radius from the centre, the last repeating the first.
void StarPoints(int n, int size, int sharpness, TArrayOfFixedPoint& points);

/// The legacy outline record (63 bytes): an arc, ellipse, polygon or star described by parameters.
struct TLegacyOutline {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Reserved = 0;
    /// Corners of a polygon, points of a star.
    int32_t Count = 0;
    /// Inner radius of a star in per cent of the outer.
    int32_t Sharpness = 0;
    int32_t StartAngle = 0;
    int32_t EndAngle = 0;
    /// A 2 × 3 matrix applied about the rectangle's centre: x' = a·x + b·y + e, y' = c·x + d·y + f.
    float A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
    uint8_t Spare[2] = {0, 0};
    /// 1 polygon, 2 star, 3 and 4 the other outlines; the shape header's type code decides instead.
    uint8_t Kind = 0;

    static constexpr int Size = 63;
    /// Reads the record; counts and angles that no outline can have raise `EFormatError`.
    void Read(TStream& stream);
    void Write(TStream& stream) const;
};

/// The point storage of a shape whose outline is a list of points, in the shape's own
/// coordinates as 16.16 fixed values. It reads, writes and draws the list through its owner.
class TInterPoints {
public:
    explicit TInterPoints(TGraphicBase* owner) : Owner(owner) {}
    ~TInterPoints() { Points.clear(); }
    TInterPoints(const TInterPoints&) = delete;
    TInterPoints& operator=(const TInterPoints&) = delete;

    TArrayOfFixedPoint Points;
    /// The shape (not owned) whose transformation, context and flags every operation uses.
    TGraphicBase* Owner;

    /// The points rounded to whole pixels.
    void GetIntPoints(TArrayOfPoint& points) const { points = TGraphicBase::FixedToIntPoints(Points); }
    void SetFixedPoints(const TArrayOfFixedPoint& points) { Points = points; }
    void SetIntPoints(const TArrayOfPoint& points) { Points = TGraphicBase::IntToFixedPoints(points); }
    /// int32 n, then n fixed points; a count of 0 empties the list. A negative count or one the
    /// stream cannot hold raises `EFormatError`.
    void ReadPoints(TStream& stream);
    /// int32 n, then the n fixed points.
    void WritePoints(TStream& stream) const;
    /// Bakes the owner's parent transformation into the points; nothing without one.
    void Normalize();

    /// The points as drawn while editing: through a parent transformation and the view mapping,
    /// or through the owner's full transformation.
    TArrayOfFixedPoint LivePoints();
};

/// Points of a cubic Bezier chain: P0, then (control, control, end) per segment.
class TMetaPoly : public TInterPoints {
public:
    using TInterPoints::TInterPoints;
    /// int32 n; only a count above 0 replaces the points.
    void ReadPoints(TStream& stream);
    void WritePoints(TStream& stream) const { TInterPoints::WritePoints(stream); }
    /// Inside the figure closed by the curve (even-odd); a flat curve is hit along its outline.
    bool HitTest(int x, int y);
    void DrawPath(QPainterPath& path);
    void Draw(TBitmap32* bitmap, uint32_t colour);
    /// The canvas points, flattened.
    void GetFixedPoints(TArrayOfFixedPoint& points);
    void GetBounds(TFixedRect& rect);
    void GetRegionBox(QRect& rect);
    void AddToPolygon(TArrayOfArrayOfFixedPoint& polygon);
    /// Mode 0 a legacy arc, 3 a legacy ellipse.
    void ReadLegacyOutline(TStream& stream, int mode);
};

/// Vertices of a polygon.
class TMetaPolygon : public TInterPoints {
public:
    using TInterPoints::TInterPoints;
    /// Inside the polygon of the points (winding rule).
    bool HitTest(int x, int y);
    /// The points as a closed polygon.
    void DrawPath(QPainterPath& path);
    void Draw(TBitmap32* bitmap, uint32_t colour);
    /// The canvas points, not flattened.
    void GetFixedPoints(TArrayOfFixedPoint& points);
    void GetBounds(TFixedRect& rect);
    void GetRegionBox(QRect& rect);
    void AddToPolygon(TArrayOfArrayOfFixedPoint& polygon);
    /// Mode 4 a legacy polygon, 5 a legacy star.
    void ReadLegacyOutline(TStream& stream, int mode);
};

/// Writes int32 n and the n canvas points of the own points in about 1/100 pixel (each fixed
/// coordinate divided by 655, truncated towards zero): the legacy Bezier body.
void WriteLegacyPoints(TGraphicBase& shape, const TArrayOfFixedPoint& points, TStream& stream);
/// Reads and drops int32 m and m × 9 bytes (a stored outline path the program rebuilds itself).
void SkipLegacyPath(TStream& stream);

/// A straight segment: two points, start and end.
class TLine : public TGraphicBase {
public:
    explicit TLine(TLayerCollection* layerCollection = nullptr);
    ~TLine() override;

    /// Always two points: index 0 the start, 1 the end.
    TInterPoints Points;

    void Assign(const TGraphicBase& source) override;
    std::unique_ptr<TGraphicBase> Clone() const override;
    /// The source line's end points as they are (a clone rounds them).
    void TakeExactPoints(const TGraphicBase& source) override;
    /// Within about (pen width + 4) / 2 pixels of the segment, in view coordinates.
    bool HitTest(int x, int y) override;
    void DrawPath(QPainterPath& path) override;
    void Draw(TBitmap32* bitmap, uint32_t colour) override;
    /// Draws in the pen colour, filled or not; a selected line shows two end squares.
    void DrawWithState(TBitmap32* bitmap) override;
    void GetFixedPoints(TArrayOfFixedPoint& points) override;
    void GetBounds(TFixedRect& rect) override;
    void GetRegionBox(QRect& rect) override;
    /// The segment widened by a one-pixel pen.
    QPainterPath CreateRegion() override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    void LoadOldBody(TStream& stream) override;
    void SaveOldRecord(TStream& stream) override;
    /// Bakes the whole transformation into the points; the line keeps its place.
    void BakeTransform() override;
    void Normalize() override;

    void SetStartPoint(QPoint p) { Points.Points[0] = {FixedFromInt(p.x()), FixedFromInt(p.y())}; }
    void SetEndPoint(QPoint p) { Points.Points[1] = {FixedFromInt(p.x()), FixedFromInt(p.y())}; }
    QPoint GetStartPoint() const;
    QPoint GetEndPoint() const;
    /// Both points (canvas points), then the box and the transformation.
    void SetEndPoints(TFixedPoint a, TFixedPoint b);
    /// Drags the start to a canvas point; the end keeps its canvas place.
    void MoveStartPoint(TFixedPoint p);
    /// Drags the end to a canvas point; the start keeps its canvas place.
    void MoveEndPoint(TFixedPoint p);
    /// The box of the two points becomes the shape's box at (0, 0); scale, skew and angle reset.
    void UpdateBounds();
    /// The two canvas points rounded.
    void GetScreenPoints(TArrayOfPoint& points);

private:
    // The points last drawn, which a thin line drawn from the cache still needs.
    TArrayOfFixedPoint DrawnPoints;
};

/// Shared operations of the shapes whose outline is a point list of one storage kind.
template <class TStorage> class TPointShape : public TGraphicBase {
public:
    explicit TPointShape(TLayerCollection* layerCollection) : TGraphicBase(layerCollection), Points(this) {}

    TStorage Points;

    bool HitTest(int x, int y) override { return Points.HitTest(x, y); }
    void DrawPath(QPainterPath& path) override { Points.DrawPath(path); }
    void Draw(TBitmap32* bitmap, uint32_t colour) override { Points.Draw(bitmap, colour); }
    void GetFixedPoints(TArrayOfFixedPoint& points) override { Points.GetFixedPoints(points); }
    void GetBounds(TFixedRect& rect) override { Points.GetBounds(rect); }
    void GetRegionBox(QRect& rect) override { Points.GetRegionBox(rect); }
    void AddToPolygon(TArrayOfArrayOfFixedPoint& polygon) override { Points.AddToPolygon(polygon); }
    void Normalize() override { Points.Normalize(); }
    void SetIntPoints(const TArrayOfPoint& points) { Points.SetIntPoints(points); }
    void TakeExactPoints(const TGraphicBase& source) override {
        if (typeid(source) == typeid(*this)) Points.Points = static_cast<const TPointShape&>(source).Points.Points;
    }

    /// The legacy header, then the state's parts (state kind 1) or the legacy Bezier body.
    void SaveOldRecord(TStream& stream) override;

protected:
    /// The class fields (after the points) of the version-6 record.
    virtual void ReadFields(TStream&) {}
    virtual void WriteFields(TStream&) const {}
    /// Copies the class fields from a shape of the same class.
    virtual void AssignFields(const TGraphicBase&) {}

public:
    void LoadFromStream(TStream& stream) override {
        TGraphicBase::LoadFromStream(stream);
        Points.ReadPoints(stream);
        ReadFields(stream);
    }
    void SaveToStream(TStream& stream) override {
        TGraphicBase::SaveToStream(stream);
        Points.WritePoints(stream);
        WriteFields(stream);
    }
    /// From a shape of the same class: its points rounded to whole pixels and its fields; then the
    /// base copy.
    void Assign(const TGraphicBase& source) override {
        if (typeid(source) == typeid(*this)) {
            TArrayOfPoint pts;
            static_cast<const TPointShape&>(source).Points.GetIntPoints(pts);
            Points.SetIntPoints(pts);
            AssignFields(source);
        }
        TGraphicBase::Assign(source);
    }
};

/// A rectangle: five corner points, the last repeating the first (any quadrilateral after node
/// editing).
class TRectangle : public TPointShape<TMetaPolygon> {
public:
    explicit TRectangle(TLayerCollection* layerCollection = nullptr);

    /// From another rectangle: its corner points as they are (not rounded); then the base copy.
    void Assign(const TGraphicBase& source) override;
    std::unique_ptr<TGraphicBase> Clone() const override;
    void LoadOldBody(TStream& stream) override;

    /// Size and position from a canvas rectangle, then the corner points.
    void SetBounds(const TFixedRect& rect);
    /// The five corners of the box (0, 0)-(Width, Height); the pivot at its centre.
    void SetCornerPoints();
};

/// An ellipse: 13 cubic Bezier control points.
class TEllipse : public TPointShape<TMetaPoly> {
public:
    explicit TEllipse(TLayerCollection* layerCollection = nullptr);

    std::unique_ptr<TGraphicBase> Clone() const override;
    /// The legacy ellipse outline; the shape is saved again as a Bezier curve (type code 6).
    void LoadOldBody(TStream& stream) override;
};

/// The ellipse inscribed in the canvas rectangle from a (top-left) to b (bottom-right).
void SetEllipseBounds(TEllipse& shape, QPoint a, QPoint b);

/// A regular polygon, closed.
class TPolygon : public TPointShape<TMetaPolygon> {
public:
    explicit TPolygon(TLayerCollection* layerCollection = nullptr);
    int32_t CornerCount = 5;
    int32_t Diameter = 0;

    std::unique_ptr<TGraphicBase> Clone() const override;
    /// `CornerCount` + 1 points on the circle of diameter `Diameter`; the pivot at the box centre.
    void UpdatePoints();

protected:
    void ReadFields(TStream& stream) override;
    void WriteFields(TStream& stream) const override;
    void AssignFields(const TGraphicBase& source) override;
};

/// A star, closed.
class TPolyStar : public TPointShape<TMetaPolygon> {
public:
    explicit TPolyStar(TLayerCollection* layerCollection = nullptr);
    int32_t PointCount = 5;
    int32_t Diameter = 0;
    /// Inner radius in per cent of the outer.
    int32_t Sharpness = 38;

    std::unique_ptr<TGraphicBase> Clone() const override;
    /// 2·`PointCount` + 1 points in the `Diameter` square; the pivot at the box centre.
    void UpdatePoints();

protected:
    void ReadFields(TStream& stream) override;
    void WriteFields(TStream& stream) const override;
    void AssignFields(const TGraphicBase& source) override;
};

/// An open chain of straight segments.
class TPolyLine : public TPointShape<TMetaPolygon> {
public:
    explicit TPolyLine(TLayerCollection* layerCollection = nullptr);
    /// 1 when the outline divider made the polyline from a curve; only kept.
    uint8_t CurveFlag = 0;

    std::unique_ptr<TGraphicBase> Clone() const override;
    /// Inside the area the points enclose, or within a band of the pen width + 4 (own units)
    /// about the segments.
    bool HitTest(int x, int y) override;
    /// The points as an open polyline.
    void DrawPath(QPainterPath& path) override;

    void SetFixedPoints(const TArrayOfFixedPoint& points) { Points.SetFixedPoints(points); }
    /// Canvas points become the own points of a new box at their top-left corner.
    void SetCanvasPoints(const TArrayOfFixedPoint& points);
    /// A legacy polygon or star outline record.
    void ReadLegacyPolygon(TStream& stream) { Points.ReadLegacyOutline(stream, 4); }
    void ReadLegacyStar(TStream& stream) { Points.ReadLegacyOutline(stream, 5); }

protected:
    void ReadFields(TStream& stream) override;
    void WriteFields(TStream& stream) const override;
    void AssignFields(const TGraphicBase& source) override;
};

/// A chain of cubic Bezier segments: P0, then (control, control, end) per segment.
class TPolyBezier : public TPointShape<TMetaPoly> {
public:
    explicit TPolyBezier(TLayerCollection* layerCollection = nullptr);

    std::unique_ptr<TGraphicBase> Clone() const override;
    /// int32 n and n points in 1/100 pixel, made whole pixels; the box follows the curve.
    void LoadOldBody(TStream& stream) override;
    /// A legacy arc outline record and its stored path (skipped).
    void ReadLegacyArc(TStream& stream);
    /// Canvas points become the own points of a new box at the curve's top-left corner.
    void SetCanvasPoints(const TArrayOfFixedPoint& points);
};

/// An elliptical arc as cubic Bezier segments.
class TArc : public TPointShape<TMetaPoly> {
public:
    explicit TArc(TLayerCollection* layerCollection = nullptr);
    /// Degrees, counter-clockwise on the screen from the right-hand end of the horizontal axis.
    float EndAngle = 0;
    int32_t ArcHeight = 0;
    float StartAngle = 0;
    int32_t ArcWidth = 0;

    std::unique_ptr<TGraphicBase> Clone() const override;
    /// The control points of the arc inscribed in (0, 0)-(`ArcWidth`, `ArcHeight`) from
    /// `StartAngle` towards increasing angles to `EndAngle` (equal angles: the whole ellipse).
    void UpdatePoints();

protected:
    void ReadFields(TStream& stream) override;
    void WriteFields(TStream& stream) const override;
    void AssignFields(const TGraphicBase& source) override;
};

/// The canvas points of a polyline's or Bezier curve's own points (not flattened), where node
/// editing starts; empty for other shapes.
void GetNodePoints(TGraphicBase& shape, TArrayOfFixedPoint& points);
