#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QRect>
#include <QSize>
#include <QString>

class HostUi;
class TDesign;
class TGraphicBase;

// The document operations of the designer window's commands: alignment, arrangement, the
// transform pages (move, rotate, mirror, concentric copies), the layers page, the line and region
// cuts, mapping shapes to grid cells, the key moves and resizes, zoom steps and the scale box, and
// the colour controls. Each function acts on the engine's current layer and selection, marks the
// bound view changed when it changed shapes, and does nothing when its precondition fails (a
// command that needs a selection does nothing without one). The designer window only collects the
// controls' values and calls these. The light-strip split of "图元分割" (`TDengDaiHelper`, declared
// in Design.h) is defined in DesignCommands.cpp too.

/// Progress of the two cut gauges, in per cent (0 at the start, 100 at the end).
using TGaugeCallback = std::function<void(int percent)>;

// ---- Align, distribute, centre ----------------------------------------------------------------

/// "左对齐", "右对齐", "上对齐", "下对齐", "水平居中对齐", "竖直居中对齐".
enum class TAlignKind { Left, Right, Top, Bottom, HorzCenter, VertCenter };

/// Moves the selected shapes so that the named edge (or the box centre) of each one's region box
/// matches that of the first selected shape, under a move record.
void AlignSelection(TDesign& design, TAlignKind kind);

/// "水平均匀排布" (horizontal) and "竖直均匀排布": the selected shapes sorted by the left (top)
/// edge of their region box are spaced at equal integer steps between the first and the last.
/// Fewer than two selected shapes: nothing. A move record is taken.
void DistributeSelection(TDesign& design, bool horizontal);

/// "画布水平居中" / "画布竖直居中": the union of the selected shapes' region boxes is centred on
/// the canvas of the given size, every selected shape moved by the same amount, under a move record.
void CenterSelectionOnCanvas(TDesign& design, QSize canvas, bool horizontal);

/// "所有层画布水平居中" / "所有层画布竖直居中": the bounds of every shape of every drawing layer
/// are centred on the canvas, every shape moved by the same amount; nothing without layers. No undo
/// record (a record holds one layer).
void CenterAllLayersOnCanvas(TDesign& design, QSize canvas, bool horizontal);

// ---- Arrange ------------------------------------------------------------------------------------

/// "置于顶层", "置于底层", "上浮一层", "下压一层".
enum class TArrangeKind { BringToFront, SendToBack, BringForward, SendBackward };

/// Reorders the selected shapes of the current layer, keeping their relative order; a changed
/// order leaves a change record.
void ArrangeSelection(TDesign& design, TArrangeKind kind);

// ---- Move page ----------------------------------------------------------------------------------

/// "应用": a move record on the undo stack, every selected shape moved by (h, v), the view focused.
void MoveSelection(TDesign& design, int h, int v);

/// "应用至再制物件": an undo snapshot; `repeat` (clamped to 1 … 200) copies of the selection, copy n
/// moved by n × (h, v), appended to the current layer and selected instead of the originals.
void MoveSelectionCopies(TDesign& design, int h, int v, int repeat);

/// The offset copy of a shape at distance k: a line moves by (k, k); any other shape grows its
/// scale so that its box grows by k on every side about its pivot (k < 0 shrinks).
std::unique_ptr<TGraphicBase> OffsetCopy(const TGraphicBase& shape, float k);

/// "同心复制": an undo snapshot; for i = 1 … repeat (clamped to 1 … 200) an offset copy of every
/// selected shape at distance i × spacing (enlarge) or i × −spacing (shrink), appended and
/// selected; spacing is clamped to 0 … 200.
void ConcentricCopy(TDesign& design, int spacing, bool enlarge, int repeat);

// ---- Rotate page --------------------------------------------------------------------------------

/// Reads the angle box's text as a floating-point number of degrees (surrounding spaces allowed);
/// false when it is not a finite number.
bool ParseAngleText(const QString& text, float& angle);

/// "应用": with a selection and an angle that reads as a number, a scale record on the undo stack,
/// then every selected shape rotated about anchor 0 … 8 (column by column; 4 the centre).
/// Returns false when nothing was done.
bool RotateSelection(TDesign& design, const QString& angleText, int anchor);

/// "应用至再制物件": an undo snapshot; rotated copies of the selection appended and selected.
bool RotateSelectionCopies(TDesign& design, const QString& angleText, int anchor);

// ---- Size page of the property sheet -----------------------------------------------------------
/// "大小" page's "应用": every shape's scale grows (or shrinks) so that its pixel bounds become
/// w × h; a side of a shape without extent of its own stays.
void ResizeShapesTo(const std::vector<TGraphicBase*>& shapes, int w, int h);
/// The same for the selection, under an undo record (a scale record, a snapshot for several).
void ResizeSelectionTo(TDesign& design, int w, int h);

// ---- Mirror page --------------------------------------------------------------------------------

/// "应用": every selected shape flipped horizontally and/or vertically, under a scale record (a
/// snapshot for several).
void MirrorSelection(TDesign& design, bool horizontal, bool vertical);

/// "应用至再制物件": an undo snapshot; flipped copies of the selection appended and selected.
void MirrorSelectionCopies(TDesign& design, bool horizontal, bool vertical);

// ---- Layers page --------------------------------------------------------------------------------

/// A click on the layer list: the selection emptied, the layers at the selected item indices
/// become the current ones (every other layer stops being current).
void SelectLayers(TDesign& design, const std::vector<int>& selectedItems);

/// A check box changed: every layer's visible flag := its item's check (missing items: unchanged).
void SetLayersVisible(TDesign& design, const std::vector<bool>& checks);

/// "新建": the selection emptied and a new current layer "第%d层" on top.
void AddNewLayer(TDesign& design);

/// "删除": `selectedItems` are the list's selected item indices. Without layers nothing happens.
/// Otherwise the selection and the frame are emptied; a single layer is replaced by one empty
/// layer "第1层"; of two or more, the layer of the highest selected item is freed and the last
/// layer becomes the only current one. A freed layer empties the undo and redo stacks (their
/// records name layers by index). Returns the index of the item to select afterwards (-1
/// when there is none).
int DeleteLayer(TDesign& design, const std::vector<int>& selectedItems);

/// "上浮一层" (up = towards the end of the list) and "下压一层": the first current layer trades
/// places with its neighbour; nothing at the end of the list. The undo and redo stacks are emptied.
void MoveCurrentLayer(TDesign& design, bool up);

/// "向上合并" (into the layer before) and "向下合并" (into the layer after): the current layer's
/// single shape, or a group of all its shapes, moves to the neighbour, which becomes current, and
/// the emptied layer is freed; the selection, the frame and the undo and redo stacks are emptied.
/// Nothing when the current layer is empty, there is one layer only or there is no neighbour on
/// that side.
void MergeCurrentLayer(TDesign& design, bool intoPrevious);

/// "全部显示": every layer's visible flag := `visible`.
void ShowAllLayers(TDesign& design, bool visible);

// ---- Line and region cuts -----------------------------------------------------------------------

/// "选择轮廓线" (forRegionCut false) and "选择区域图元" (true): the contour shape is forgotten; when
/// exactly one shape is selected and it is neither a line nor (for the line cut) a group, it
/// becomes the contour shape. Returns the contour shape or null.
TGraphicBase* ChooseContourShape(TDesign& design, bool forRegionCut);

/// The contour shape when it is still a shape of the current layer; otherwise the reference is
/// forgotten and null returned. Every use of the contour goes through this check.
TGraphicBase* ValidContourShape(TDesign& design);

/// "剪切线段": every selected line other than the contour is clipped to the contour's region
/// (`TDesign::ClipLine`). Without a contour "请选择轮廓图形", without another selected shape
/// "请选择被剪切的线段" (caption "警告", warning icon, through `ui` when given). Returns true when
/// the cut ran.
bool CutLines(TDesign& design, HostUi* ui, const TGaugeCallback& gauge = {});

/// "剪切" of the region cut page: the selected shapes of the current layer other than the contour
/// whose pixel bounds meet the contour's region are deleted (`deleteInside`) or kept, the others
/// the other way round; the kept ones and the contour end up selected; unselected shapes are left
/// alone. The same two messages as `CutLines`. Returns true when the cut ran.
bool CutRegion(TDesign& design, bool deleteInside, HostUi* ui, const TGaugeCallback& gauge = {});

/// The direction class of a line from p1 to p2 that the line cut uses: 0 right and below, 1 left and
/// below, 2 right and above, 3 left and above, 4 straight up, 5 straight left, otherwise 0.
int LineDirectionClass(QPoint p1, QPoint p2);

/// The end points a line from p1 to p2 gets from the box of its intersection with a region (left,
/// top, right, bottom as pixel edges: right and bottom exclusive). False when the box is empty or
/// the case leaves the line unchanged.
bool ClipLinePoints(const QRect& box, QPoint p1, QPoint p2, QPoint& q1, QPoint& q2);

// ---- Mapping to grid cells ----------------------------------------------------------------------

/// "平铺选择对应": `cells` is the grid editor's selection rectangle (left..right columns, top..bottom
/// rows, inclusive). When its cell count differs from the number of selected shapes, "网格不匹配"
/// (caption "警告", warning icon) and false. Otherwise the selected shapes, in selection order, are
/// given the cells row by row and the grid layer index.
bool MapSelectionToCells(TDesign& design, const QRect& cells, int gridLayer, HostUi* ui);

// ---- Keys ---------------------------------------------------------------------------------------

/// Arrow moves (Shift 1 pixel, plain 10): in perspective mode the four perspective corners move and
/// are written into the perspective group; otherwise the selected shapes move and the frame is bound
/// to the first one.
void MoveSelectionByKeys(TDesign& design, int dx, int dy);

/// Ctrl+arrows: every selected shape grows (or shrinks) by one pixel of its own width (dx = ±1) or
/// height (dy = ±1); the frame is bound to the first selected shape.
void ResizeSelectionByKeys(TDesign& design, int dx, int dy);

/// Alt+Up (previous) and Alt+Down (next, `next` true): the shape before or after the first selected
/// one in the current layer, wrapping around, becomes the only selection and gets the frame.
void SelectNeighbourShape(TDesign& design, bool next);

// ---- Zoom and the scale box ---------------------------------------------------------------------

constexpr double MaxViewScale = 8.0;
constexpr double MinViewScale = 0.2;

/// The scale after one zoom step in (× 1.1, at most 8) or out (÷ 1.1, at least 0.2).
double ZoomInScale(double scale);
double ZoomOutScale(double scale);

/// The scale box's text for a scale: round(scale × 100) followed by "%".
QString ScaleBoxText(double scale);

/// The scale typed into the scale box. The text without "%" and spaces is read as an integer
/// (anything else counts as -1); an empty text gives false (nothing happens). A value below 1 or
/// above 800 is replaced by the present scale in per cent, rounded. `scale` gets value / 100.
bool ScaleFromBoxText(const QString& text, double current, double& scale);

// ---- Colour -------------------------------------------------------------------------------------

/// The colour grid: every selected shape gets pen and brush colour := `colour` (a Windows colour
/// value) and filled := `filled`.
void SetSelectionColour(TDesign& design, uint32_t colour, bool filled);

/// "实心": every selected shape gets filled := `filled`.
void SetSelectionFilled(TDesign& design, bool filled);
