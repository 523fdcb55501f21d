#pragma once

#include <cstdint>
#include <vector>

#include <QPoint>
#include <QtCore/qnamespace.h>

#include "studio/vector/DesignUndo.h"
#include "studio/vector/ShapeTransform.h"

class TDesign;
class TDesignView;
class TGraphicBase;

/// Zones of the selection frame under a view point.
enum TFrameZone : uint8_t {
    fzNone = 0,
    fzMove = 1,
    fzTop = 3,
    fzTopRight = 4,
    fzRight = 5,
    fzBottomRight = 6,
    fzBottom = 7,
    fzBottomLeft = 8,
    fzLeft = 9,
    fzTopLeft = 10,
    fzSkewTop = 11,
    fzSkewRight = 12,
    fzSkewBottom = 13,
    fzSkewLeft = 14,
    fzRotate = 15
};

/// The selection frame of the designer: bound to the first selected shape, it moves the selection,
/// resizes the bound shape by eight handles, skews it by the side handles with Ctrl and rotates it
/// about its pivot in the rotate tool. It picks the cursor from what lies under the mouse, draws
/// outline feedback while dragging and pushes the matching undo record when a drag starts.
class TRubberBandHelper {
public:
    /// `selection` is the engine's selection list (shared, not owned).
    TRubberBandHelper(TDesign* engine, std::vector<TShapeRef>* selection);

    /// Binds the frame to the shape (its geometry copied) or unbinds it for null; then records
    /// the positions of all selected shapes.
    void SetGraphic(TGraphicBase* shape);
    const TShapeRef& GetGraphic() const { return Graphic; }
    bool IsBound() const { return Bound; }
    void SetView(TDesignView* view);
    /// Sets or clears the rotate flag (the rotate tool).
    void SetFlags(bool rotate);
    bool GetRotate() const { return Rotate; }

    /// The zone of a view point.
    uint8_t HitTest(int x, int y, Qt::KeyboardModifiers shift);
    /// Exactly one shape selected and the point on one of the eight resize handles.
    bool IsOnResizeHandle(int x, int y, Qt::KeyboardModifiers shift);

    void MouseDown(int x, int y);
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp();

    bool IsDragging() const { return Dragging; }
    bool HasChanged() const { return Changed; }
    uint8_t GetZone() const { return Zone; }

    /// The frame geometry (a copy of the bound shape's, or the unbound defaults).
    float Angle = 0;
    float Width = 1;
    float Height = 1;
    TSinglePoint Pivot;
    TSinglePoint Position;
    TSinglePoint Scale{1, 1};
    TSinglePoint Skew;
    /// From the frame's own coordinates (0..Width, 0..Height) to view coordinates.
    TShapeTransformation Transformation;
    int32_t HandleSize = 3;

    /// The cursor of a zone at the frame's angle (and, for rotation, of the mouse position).
    int CursorOfZone(uint8_t zone, int x, int y) const;
    /// Direction code 1 (north) … 8 (north-west) of a resize handle zone (3 … 10) at an angle.
    static int ResizeDirection(int zone, float angle);
    /// Direction code 1 … 8 of an offset from the pivot, in view coordinates (y down).
    static int RotateDirection(int dx, int dy);
    static int ResizeCursor(int direction);
    static int RotateCursor(int direction);
    /// The view position of a handle zone (3 … 10), rounded.
    QPoint HandlePoint(int zone) const;

private:
    void RebuildTransformation();
    bool HasViewScale() const;
    /// Unbinds the frame when its shape is no longer in the current drawing layer; with
    /// `wholeSelection` (or when the frame's shape is gone) the selection also drops such shapes.
    void CheckGraphic(bool wholeSelection = false);
    void DrawOutlines();
    void DrawOutline(TGraphicBase* shape);
    void RecordPositions();

    TDesign* Engine = nullptr;
    TDesignView* View = nullptr;
    std::vector<TShapeRef>* Selection = nullptr;
    TShapeRef Graphic;
    bool Bound = false;
    bool Rotate = false;
    uint8_t Zone = fzNone;
    bool Dragging = false;
    bool Changed = false;
    QPoint PressPoint;
    float SavedAngle = 0;
    TSinglePoint SavedPivot, SavedPosition, SavedScale{1, 1}, SavedSkew;
    std::vector<TSinglePoint> StartPositions;
    /// The drag's undo record, taken at the press on the shapes as they were; it goes on the undo
    /// stack when the drag first changes something (a click that changes nothing leaves none).
    std::unique_ptr<Design::TUndo> PendingRecord;

    /// The frame takes the bound shape's geometry again: commands that turn, move or resize the
    /// shape do not go through the frame, and a drag must start from where the shape is.
    void TakeShapeGeometry();
};
