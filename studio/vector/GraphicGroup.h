#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "studio/vector/GraphicBaseList.h"
#include "studio/vector/GraphicsExt.h"

/// Deepest nesting of groups a stored record may hold; deeper records are refused.
constexpr int MaxGroupNesting = 64;

/// A shape that owns other shapes. A member's own transformation places it relative to the
/// group's origin; the group hands its matrix to every member as the member's `Matrix`, so a
/// member maps its points through its own transformation first and through the group's
/// afterwards (nested groups compose the same way). Most settings and all drawing pass on to
/// the members.
class TGroup : public TGraphicBase {
public:
    explicit TGroup(TLayerCollection* layerCollection = nullptr);

    /// The members, in drawing order (owned).
    TGraphicBaseList Children;

    /// Nothing for null; otherwise the shape takes the group's layer collection and is appended.
    void AddChild(std::unique_ptr<TGraphicBase> shape);
    /// Empties `Children` and hands the members to the caller.
    [[nodiscard]] std::vector<std::unique_ptr<TGraphicBase>> ReleaseChildren();
    int GetChildCount() const { return Children.Count(); }
    /// The member at an index; raises `EListError` outside the list.
    TGraphicBase* GetChild(int index) const { return Children.GetItem(index); }

    /// From a group: the own members are freed and a clone of every source member is added in
    /// order; then the base copy.
    void Assign(const TGraphicBase& source) override;
    std::unique_ptr<TGraphicBase> Clone() const override;
    /// Member by member, from a group of as many members.
    void TakeExactPoints(const TGraphicBase& source) override;

    void SetBlueColor(uint32_t colour) override;
    void SetGridCol(int32_t col) override;
    void SetGridRow(int32_t row) override;
    void SetBrushColor(uint32_t colour) override;
    void SetLiveDraw(bool on) override;
    void SetFilled(bool on) override;
    void SetGreenColor(uint32_t colour) override;
    void SetDataLayer(int32_t layer) override;
    void SetChannelMode(uint8_t mode) override;
    void SetPenColor(uint32_t colour) override;
    void SetPenWidth(TFixed width) override;
    void SetRedColor(uint32_t colour) override;
    void SetViewMapped(bool on) override;
    void SetParent(const TTransformation* parent) override;
    void SetContextBitmap(TBitmap32* bitmap) override;
    void PrepareContext(TBitmap32* bitmap, uint32_t colour) override;
    void SetMask(const TBitmap32* mask) override;

    /// Whether any member is hit; an empty group is never hit.
    bool HitTest(int x, int y) override;
    void DrawPath(QPainterPath& path) override;
    /// The group's transformation, then every member's path.
    void UpdateAndDrawPath(QPainterPath& path) override;
    void Draw(TBitmap32* bitmap, uint32_t colour) override;
    /// The members through their states, then the group's box handles when selected.
    void DrawWithState(TBitmap32* bitmap) override;
    void DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap) override;
    /// The group's cache flag; each member is drawn once in colour 255 and its cache set.
    void SetCached(bool on, TBitmap32* bitmap) override;
    /// The union of the members' bounds; without members the rectangle is left as passed. While
    /// a file is read, a legacy group keeps the box it took at its place, so that the groups
    /// around it take it from there rather than asking its members again.
    void GetBounds(TFixedRect& rect) override;
    /// The union of the members' region boxes; without members the rectangle is left as passed.
    void GetRegionBox(QRect& rect) override;
    /// The union of the members' regions; an empty path without members.
    QPainterPath CreateRegion() override;
    /// Whether the rectangle meets the area of any member.
    bool IntersectsRect(const QRect& rect) override;
    /// Every member's contours, each as a contour of its own.
    void AddToPolygon(TArrayOfArrayOfFixedPoint& polygon) override;
    /// The members follow; the group's own data layer stays.
    void DataLayerDeleted(int index) override;
    void AttachToLayer(TLayer* layer) override;
    /// The group's matrix goes to every member; then the view mapping is appended to the group's
    /// own transformation.
    void UpdateTransformation() override;
    /// After the members baked a parent transformation in: the group becomes their bounding box
    /// with a plain placement, and the members are placed relative to it again.
    void Normalize() override;

    /// The base part, int32 n and n complete version-6 shape records.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    /// int32 n and n legacy shape records at canvas positions; the group becomes their bounding
    /// box and the members are placed relative to it.
    void LoadOldBody(TStream& stream) override;
    void SaveOldRecord(TStream& stream) override;

private:
    /// Reads int32 n and n shape records of one form.
    void ReadMembers(TStream& stream, bool newForm);

    /// The box a legacy group took when it was read, with the read (`TFontGraphic::TReadBudget`)
    /// and the canvas matrix it holds for.
    struct TReadBox {
        uint64_t Read = 0;
        TFloatMatrix Matrix{};
        TFixedRect Rect;
    };
    TReadBox ReadBox;
};

/// A planar homography mapping the source rectangle (`SrcRect`) onto the quadrilateral of the four
/// destination corners (X0, Y0) … (X3, Y3): left-top, right-top, right-bottom, left-bottom.
class TProjectiveTransformation : public TTransformation {
public:
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;

    /// A degenerate source rectangle or corner set maps every point to corner 0.
    TFloatPoint Transform(TFloatPoint source) const override;
    /// A point the mapping cannot reach maps to the source's top-left corner.
    TFloatPoint ReverseTransform(TFloatPoint destination) const override;

private:
    /// The forward 3 × 3 matrix (row-major, acting on column vectors); false when degenerate.
    bool ForwardMatrix(double m[9]) const;
};

/// The temporary wrapper of the perspective mode: its members are mapped through `Projection`,
/// which the designer reshapes by moving the four corners. It is never stored itself: its members
/// are written in its place as applying the perspective would leave them. Only the designer's undo
/// records copy it, so that a perspective in progress comes back whole.
class TProjectiveGroup : public TGraphicBase {
public:
    explicit TProjectiveGroup(TLayerCollection* layerCollection = nullptr);
    ~TProjectiveGroup() override;

    std::unique_ptr<TProjectiveTransformation> Projection;
    /// The wrapped shapes (owned while wrapped; `ReleaseMembers` hands them back).
    TGraphicBaseList Members;
    /// Canvas top-left of the members' bounds when they were wrapped.
    TSinglePoint Origin;

    /// Takes the shapes over: the projection's corners and source rectangle become their bounding
    /// box, the members are placed relative to its top-left corner, deselected and mapped through
    /// the projection. Nothing for an empty list.
    void Wrap(std::vector<std::unique_ptr<TGraphicBase>> shapes);
    /// Corners 0 … 3 at (left, top), (right, top), (right, bottom), (left, bottom).
    void SetCorners(const TFloatRect& rect);
    /// Every member maps through the projection again.
    void BindMembers();
    /// Empties `Members` and hands the shapes to the caller.
    [[nodiscard]] std::vector<std::unique_ptr<TGraphicBase>> ReleaseMembers();
    /// Puts a member taken out of the group back on the canvas without a parent: with `bake` the
    /// perspective goes into its own points (pictures, LED panels and light pictures have none and
    /// go back where they were), otherwise it moves back by the group's offset.
    void PlaceReleased(TGraphicBase& member, bool bake) const;
    int GetMemberCount() const { return Members.Count(); }
    /// The member at an index; raises `EListError` outside the list.
    TGraphicBase* GetMember(int index) const { return Members.GetItem(index); }

    /// Never hit.
    bool HitTest(int x, int y) override;
    /// The empty rectangle.
    void GetBounds(TFixedRect& rect) override;
    /// Leaves the rectangle as passed.
    void GetRegionBox(QRect& rect) override;
    /// The members through their states, then the four corner squares when selected.
    void DrawWithState(TBitmap32* bitmap) override;
    /// Outlined 6 × 6 squares in opaque white about the four corners (through the own
    /// transformation).
    void DrawCorners(TBitmap32* bitmap);

    /// From a perspective wrapper: the own members are freed, the projection and the offset copied
    /// and an exact copy of every source member added under the projection; then the base copy.
    void Assign(const TGraphicBase& source) override;
    /// A copy with copies of the members under a copy of the projection, without layer collection.
    std::unique_ptr<TGraphicBase> Clone() const override;
    void TakeExactPoints(const TGraphicBase& source) override;
    /// The members' records in place of the group's, each baked as applying would leave it.
    void SaveToStream(TStream& stream) override;
    void SaveOldRecord(TStream& stream) override;
    int StoredRecordCount() const override;
    /// The members follow: a mask shape among them stays its layer's mask.
    void AttachToLayer(TLayer* layer) override;
    void DataLayerDeleted(int index) override;

private:
    /// A parentless copy of a member, baked as applying would leave it.
    std::unique_ptr<TGraphicBase> BakedCopy(const TGraphicBase& member) const;
};

/// The number of shape records a list of shapes is written as.
int StoredRecordCount(const TGraphicBaseList& shapes);

/// How a playback prepares a shape: drawn once through its state in colour 255, then its cache
/// set through its state. A group of the plain state is not drawn first, as setting its cache
/// draws each of its members: a shape nested n groups deep is drawn once, not n + 1 times, and
/// leaves the same cache.
void DrawAndSetCached(TGraphicBase& shape, bool on, TBitmap32* bitmap);

/// The shape, then depth first the members of its groups and perspective wrapper.
void ForEachShape(TGraphicBase* shape, const std::function<void(TGraphicBase*)>& visit);
/// Whether `part` is the shape itself or one of its members at any depth.
bool HoldsShape(const TGraphicBase* shape, const TGraphicBase* part);
