#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "platform/Bitmap32.h"
#include "platform/FixedPoint.h"
#include "platform/HostUi.h"
#include "platform/ImgViewLayer.h"
#include "platform/Polygons.h"
#include "studio/vector/DesignCanvas.h"
#include "studio/vector/DesignUndo.h"
#include "studio/vector/FixedPointList.h"
#include "studio/vector/GraphicBaseList.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/ShapeTransform.h"

class TGraphicBase;
class TGroup;
class TLine;
class TRubberBandHelper;

/// What the designer's editing engine needs of the image view it works in. The designer window
/// implements it over its widget; tests implement it over a plain image.
class TDesignView {
public:
    virtual ~TDesignView() = default;

    /// The view's scale and shift (kept up to date by the view); never null.
    virtual TLayerCollection* GetLayerCollection() = 0;
    /// Size of the canvas bitmap and of the view's back buffer.
    virtual QSize GetBitmapSize() = 0;
    virtual QSize GetBufferSize() = 0;
    /// The canvas pixel under a view point (the view's own control-to-bitmap conversion).
    virtual QPoint ControlToBitmap(QPoint viewPoint) = 0;

    virtual bool HasFocus() = 0;
    virtual void SetFocus() = 0;
    /// Marks the view changed: every layer paints again.
    virtual void Changed() = 0;
    /// Repaints what is on screen (the same as `Changed` for a view that caches nothing).
    virtual void Invalidate() = 0;
    /// Suspends and resumes repainting while many shapes change.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;

    /// The back buffer that gesture feedback is drawn into with `TXorCanvas`, or null; shown by
    /// `FlushCanvas`.
    virtual QImage* GetCanvas() = 0;
    virtual void FlushCanvas() = 0;
    /// Shows a program cursor by number (`ProgramCursors`); 0 is the default arrow.
    virtual void SetCursor(int id) = 0;

    /// Adds a paint layer above the others (not owned; it stays valid until removed).
    virtual void AddPaintLayer(TImgViewLayer* layer) = 0;
    virtual void RemovePaintLayer(TImgViewLayer* layer) = 0;
    /// The view's first paint stage, which paints the background under every layer.
    virtual void SetBackgroundPainter(std::function<void(QImage&)> painter) = 0;
};

/// Gives a shape, the members of its groups and perspective wrapper included, the view's scale and
/// shift (clones and shapes read from files carry none).
void AttachCollection(TGraphicBase* shape, TLayerCollection* collection);

/// Edit modes of the designer.
enum TEditMode : uint8_t { emDraw = 0, emPointer = 1, emRotate = 2, emNodes = 4, emPerspective = 5 };

/// Drawing tools (draw kinds).
enum TDrawKind : uint8_t {
    dkArc = 0,
    dkLine = 1,
    dkRectangle = 2,
    dkEllipse = 3,
    dkPolygon = 4,
    dkStar = 5,
    dkBezier = 6,
    dkPolyLine = 11
};

/// The designer's editing engine: the selection, the clipboard, the edit mode and drawing tool,
/// the point entry of the drawing tools, the selection frame and the undo and redo stacks. It
/// takes the view's mouse events, dispatches them by edit mode and offers the operations the
/// designer window's commands call.
class TDesign : public Design::TUndoEngine {
public:
    /// `ui` answers the engine's message boxes; it may be null (no message is shown).
    explicit TDesign(HostUi* ui = nullptr);
    ~TDesign() override;
    TDesign(const TDesign&) = delete;
    TDesign& operator=(const TDesign&) = delete;

    // ---- Binding and layers ----------------------------------------------------------------
    /// Binds the view (not owned): checkerboard background, the control layer painted on it with
    /// the point-entry feedback over the shapes, the selection frame told about it.
    void SetView(TDesignView* view);
    TDesignView* GetView() const { return View; }
    TControlLayer* GetControlLayer() override;
    /// The first current drawing layer; an empty control layer first gets one new empty layer.
    /// Null when no layer is current.
    TLayer* GetCurrentLayer();
    int GetCurrentLayerIndex() override;
    /// All drawing layers cleared, selection emptied, frame unbound, one new current layer.
    void NewDrawing();
    /// Tells every shape of every drawing layer that grid layer `index` was deleted.
    void DataLayerDeleted(int index);
    /// The checkerboard: 0xFFBFBFBF under 13 × 13 squares of 0xFFB0B0B0 and 0xFFFFFFFF.
    static void PaintCheckerboard(QImage& buffer);

    // ---- Mode and tool -----------------------------------------------------------------------
    void SetEditMode(uint8_t mode);
    uint8_t GetEditMode() const { return EditMode; }
    void SetDrawKind(uint8_t kind);
    uint8_t GetDrawKind() const { return DrawKind; }

    // ---- Mouse (view coordinates) --------------------------------------------------------------
    /// `button` is the button pressed or released; `buttons` on a move are those held.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    // ---- Selection -----------------------------------------------------------------------------
    std::vector<TShapeRef>& GetSelectionList() override { return Selection; }
    void BindSelectionFrame(TGraphicBase* shape) override;
    TRubberBandHelper* GetRubberBand() const { return RubberBand.get(); }
    void SetSelected(TGraphicBase* shape, bool on);
    void SelectOnly(TGraphicBase* shape);
    void ClearSelection();
    void SelectAll();
    void InvertSelection();
    /// Selects the shapes of the current layer that intersect the canvas rectangle.
    void SelectInRect(const QRect& rect);

    // ---- Clipboard and deletion ----------------------------------------------------------------
    void CopySelection();
    void CutSelection();
    void Paste();
    const TGraphicBaseList& GetClipboard() const { return Clipboard; }
    /// Integer canvas end points (start, end); appended to the current layer and selected.
    void AddLine(std::unique_ptr<TLine> line, QPoint p1, QPoint p2);
    void AddLineFixed(std::unique_ptr<TLine> line, TFixedPoint p1, TFixedPoint p2);
    /// The canvas rectangle becomes the shape's size and position; appended and selected.
    void AddGraphicAt(std::unique_ptr<TGraphicBase> shape, const QRect& rect);
    /// Orders two points so that p1 is the top-left and p2 the bottom-right corner.
    static void OrderCorners(QPoint& p1, QPoint& p2);
    static void OrderCorners(TFixedPoint& p1, TFixedPoint& p2);
    /// Clones of the selected shapes in selection order (the caller owns list and clones).
    std::unique_ptr<TGraphicBaseList> CloneSelection();
    void DeleteSelection();
    /// The Del key and the delete command.
    void Delete();

    // ---- Structure -----------------------------------------------------------------------------
    /// A group of the listed shapes (moved into it); null for an empty list. The shapes must be
    /// detached from their layer by the caller.
    std::unique_ptr<TGroup> MakeGroup(std::vector<std::unique_ptr<TGraphicBase>> shapes);
    void GroupSelection();
    void Ungroup();
    /// Union of the shapes' bounds; the empty rectangle for none.
    static TFixedRect GetListBounds(const std::vector<TGraphicBase*>& shapes);
    void MakeMask();
    void RemoveMask();
    void SetLightStrip(bool on);
    void SetAlphaPictures(bool on);
    void MergePictures();

    // ---- Point tools, text and pictures --------------------------------------------------------
    void BeginPerspective();
    void ApplyPerspective();
    void CancelPerspective();
    void SyncPerspectiveCorners(bool fromGroup);
    /// A text shape of `text` in `TextFont` at (x, 50); nothing when the text has no outline.
    void AddText(int x, const QString& text, bool filled, uint32_t colour);
    /// The picture file as a picture shape centred on the canvas, the only selection, one undo
    /// step. A file that cannot be read or is refused raises (`EFOpenError`, `EFormatError`) and
    /// changes nothing, the undo stacks included.
    void ImportPicture(const QString& file);
    /// The picture file as a light turning about its left middle, centred, the only selection,
    /// with no undo step; a refused file raises as `ImportPicture` does and changes nothing.
    void ImportSkyRose(const QString& file);
    void LoadPictureInto(const QString& file, TBitmap32& bitmap);
    std::unique_ptr<TBitmap32> LoadPicture(const QString& file);
    /// Pictures larger than 800 × 640 shrink to fit, keeping their aspect.
    static QSize FitPictureSize(int width, int height);
    /// Clips a line to a region (the designer's line cut); see the window's cut commands.
    void ClipLine(const QPainterPath& region, TLine* line);

    // ---- Undo ------------------------------------------------------------------------------------
    void SaveUndo();
    void Undo();
    void Redo();
    void ClearUndo();
    Design::TUndoHelper& GetUndoStack() { return *UndoStack; }
    Design::TUndoHelper& GetRedoStack() { return *RedoStack; }

    // ---- Settings the window and dialogs set ----------------------------------------------------
    int32_t PolygonCorners = 5;
    int32_t StarPoints = 5;
    /// Percent.
    int32_t StarSharpness = 38;
    /// The font texts are made from (the view canvas's font).
    QFont TextFont;
    /// The shape chosen for the line and region cuts (not owned); forgotten whenever the shape
    /// may have been freed.
    TShapeRef ContourShape;

    // ---- Working state (read by tests and the window) -------------------------------------------
    uint8_t EditMode = emPointer;
    uint8_t DrawKind = dkLine;
    /// 0 none, 1 polyline, 2 Bezier curve (node editing).
    uint8_t NodeKind = 0;
    /// 0 … 3 a corner, 4 the whole quadrilateral, -1 none.
    int32_t PerspectiveCorner = -1;
    TFloatPoint PerspectiveCorners[4]{};
    /// Points entered by the Bezier and polyline tools or loaded for node editing (canvas).
    TFixedPointList PointList;
    int32_t PointIndex = 0;

    // Drag gesture (view coordinates).
    QPoint StartPoint, EndPoint, CenterPoint;
    bool Drawing = false;
    bool PointEntry = false;
    // Line gestures of the pointer tool.
    bool LineEndDrag = false;
    /// 0 the start point, 1 the end point is being dragged.
    int LineEndIndex = 0;
    bool LineMove = false;
    /// Where the line gesture was pressed (view): a release there leaves the line as it is.
    QPoint LinePress;

    // Arc tool.
    uint8_t ArcPhase = 0;
    QPoint ArcCorner1, ArcCorner2, ArcStart, ArcEnd;
    float ArcStartAngle = 0, ArcEndAngle = 0;

    // Bezier entry and node editing.
    QPoint BezierAnchor, BezierOut, PendingIn, PendingAnchor, PendingOut;
    bool HandleRedrag = false;
    bool AnchorDrag = false;
    bool HandleEdit = false;
    /// True for the out-handle, false for the in-handle.
    bool HandleIsOut = false;
    double KeptHandleLength = 0;
    bool PointDrag = false;
    bool SkipRelease = false;
    /// The last mouse position (view), for rubber segments and drags.
    QPoint LastMouse;

    /// The point-entry feedback, drawn over the drawing layers (the control layer's paint event).
    void PaintPointEntry(TBitmap32& bitmap);

    /// 16.16 canvas point of a view point (through the layer collection).
    TFixedPoint ViewToFixed(QPoint p) const;
    /// View point (rounded) of a 16.16 canvas point.
    QPoint FixedToView(TFixedPoint p) const;
    /// Integer canvas point of a view point (the view's own conversion).
    QPoint ViewToCanvas(QPoint p) const;
    /// Feedback drawing on the bound view's buffer.
    TXorCanvas XorCanvas() const;
    /// The Shift constraint of lines: horizontal, vertical or 45° from the start point.
    static void ConstrainLine(QPoint start, QPoint& end);
    /// The Shift constraint of boxes: a square of the smaller side in the drag's quadrant.
    static void ConstrainBox(QPoint start, QPoint& end);
    /// The preview outline of a polygon (or star) in the box of two view points: the first corner
    /// at the middle of the top edge, radius half the smaller side, star inner points at
    /// (100 − sharpness) per cent of it.
    static std::vector<QPoint> PolygonPreviewPoints(QPoint p1, QPoint p2, int corners, bool star,
                                                    int sharpness);
    /// The line finishing rule: no line when the points coincide, otherwise `AddLineFixed`.
    void FinishLine(TFixedPoint p1, TFixedPoint p2);
    /// Ends point entry: a Bezier of more than 4 points and a polyline of more than 1 point are
    /// finished as shapes; the drawing flag is cleared and the point list emptied.
    void EndPointEntry();
    /// Appends a shape to the current layer and makes it the only selection; the shape is freed
    /// when there is no current layer. Returns the shape in the layer (or null).
    TGraphicBase* AppendAndSelectOnly(std::unique_ptr<TGraphicBase> shape);
    HostUi* GetUi() const { return Ui; }

private:
    /// Appends a shape to `layer` and adds it to the selection; returns the shape in the layer.
    TGraphicBase* AddSelected(TLayer* layer, std::unique_ptr<TGraphicBase> shape);
    /// The selection frame goes to the first selected shape, or away when nothing is selected.
    void BindFrameToSelection();
    // Gesture handlers by tool and mode.
    void DrawPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void DrawMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void DrawRelease(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void SelectPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void SelectMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void SelectRelease(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ArcPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ArcMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void ArcRelease(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void BezierPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void BezierMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void BezierRelease(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PolylinePress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PolylineMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void PolylineRelease(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void NodePress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void NodeMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void NodeRelease(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PerspectivePress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PerspectiveMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void PerspectiveRelease(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    /// Finishing the shapes of the point tools.
    void FinishArc();
    void FinishBezier();
    void FinishPolyline();
    /// Finishing a dragged box (rectangle, ellipse, polygon, star) or line.
    void FinishDrawnShape();
    /// The preview of the drag in progress (lines, boxes, polygons, stars, the selection box).
    void DrawPreview();

    /// Shared steps of the gestures and commands.
    void ApplyDragConstraints(Qt::KeyboardModifiers shift);
    TLine* SingleSelectedLine() const;
    /// The two end points of a line on the view.
    void LineEndsOnView(TLine* line, QPoint& start, QPoint& end) const;
    /// Frame binding, focus and repaint after select all and invert selection.
    void AfterSelectionCommand();
    void AfterUndoStep();
    /// Every shape of every layer takes the view's scale and shift.
    void AttachAllShapes();
    /// Drops references to shapes that left the drawing (contour shape, selection, frame).
    void ForgetFreedShapes();
    /// Every shape of every layer is marked selected exactly when the selection lists it.
    void SyncSelectionMarks();
    TLayerCollection* Collection() const;

    HostUi* Ui = nullptr;
    TDesignView* View = nullptr;
    /// The figure the drag preview draws (a draw kind); the pointer gestures use it without
    /// changing the drawing tool.
    uint8_t PreviewKind = dkLine;
    /// The bitmap masked layers draw through, unless the window gives the control layer its own.
    TBitmap32 OwnMaskBitmap;
    std::unique_ptr<TControlLayer> ControlLayer;
    std::unique_ptr<TRubberBandHelper> RubberBand;
    std::vector<TShapeRef> Selection;
    TGraphicBaseList Clipboard;
    std::unique_ptr<Design::TUndoHelper> UndoStack;
    std::unique_ptr<Design::TUndoHelper> RedoStack;
};

/// Splits the selected outline shapes of the current layer into light strips: groups of dots,
/// squares or segments along their outlines.
class TDengDaiHelper {
public:
    explicit TDengDaiHelper(TDesign* design) : Engine(design) {}
    /// `amount` is the spacing in pixels (`bySpacing`) or the number of parts; `kind` the strip
    /// kind of the outline divider; `size` the dot size in pixels.
    void SplitSelected(double amount, int size, bool bySpacing, int kind, uint32_t colour);

private:
    TDesign* Engine;
};
