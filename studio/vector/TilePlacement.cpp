/*
 * Turns tile pieces into shapes of the design. `Place` sends each piece by its kind to
 * `TileShape`, `TileLine` or `FanLine`. Each of those builds a shape bound to the view's layer
 * collection and gives it its grid cell, the three fixed channel colours and `DataLayer`. It then
 * hands the shape to the design. LED panels take a separate path: `LedPanel` builds one from a
 * piece and the block parameters, and `AddLedPanel` puts it on the current layer, while `Place`
 * skips them.
 */
#include "studio/vector/TilePlacement.h"

#include <memory>

#include "studio/vector/Design.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/LEDGraphic.h"

namespace {

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;

// Null when the design has no view; shapes are then built with no collection.
TLayerCollection* Collection(TDesign& design) {
    TDesignView* view = design.GetView();
    return view ? view->GetLayerCollection() : nullptr;
}

void SetCell(TGraphicBase& shape, int row, int col, int dataLayer) {
    shape.SetGridRow(row);
    shape.SetGridCol(col);
    // Every tiled shape gets these same three values for its red, green and blue channels,
    // whatever its cell.
    shape.SetRedColor(kRed);
    shape.SetGreenColor(kGreen);
    shape.SetBlueColor(kBlue);
    shape.SetDataLayer(dataLayer);
}

std::unique_ptr<TLine> NewLine(TDesign& design, int row, int col, int dataLayer) {
    auto line = std::make_unique<TLine>(Collection(design));
    SetCell(*line, row, col, dataLayer);
    line->SetPenColor(kRed);
    return line;
}

} // namespace

void TTilePlacement::TileShape(int row, int col, const QRect& rect, bool circle) {
    // Ellipses go onto the current layer directly and are selected. Without a current layer, the
    // ellipse is destroyed and nothing is added.
    if (circle) {
        auto ellipse = std::make_unique<TEllipse>(Collection(Design));
        SetCell(*ellipse, row, col, DataLayer);
        ellipse->SetPenColor(PenColor);
        ellipse->SetBrushColor(kRed);
        ellipse->SetFilled(true);
        // The far corner is x + width, one past `QRect::right()`, which is x + width − 1.
        SetEllipseBounds(*ellipse, rect.topLeft(), QPoint(rect.x() + rect.width(), rect.y() + rect.height()));
        TLayer* layer = Design.GetCurrentLayer();
        if (!layer) return;
        // Taken before the move, because `ellipse` is empty afterwards.
        TGraphicBase* shape = ellipse.get();
        layer->Add(std::move(ellipse));
        Design.SetSelected(shape, true);
        return;
    }
    auto box = std::make_unique<TRectangle>(Collection(Design));
    SetCell(*box, row, col, DataLayer);
    box->SetPenColor(PenColor);
    box->SetBrushColor(kRed);
    box->SetFilled(true);
    // The corner points follow the box; the engine then gives the shape its size and place.
    box->SetBounds(TFixedRect{FixedFromInt(rect.x()), FixedFromInt(rect.y()),
                              FixedFromInt(rect.x() + rect.width()), FixedFromInt(rect.y() + rect.height())});
    Design.AddGraphicAt(std::move(box), rect);
}

void TTilePlacement::TileLine(int row, int col, QPoint start, QPoint end) {
    // `NewLine` gives every line the red pen, not `PenColor`.
    Design.AddLine(NewLine(Design, row, col, DataLayer), start, end);
}

void TTilePlacement::FanLine(int row, int col, TFloatPoint start, TFloatPoint end) {
    // The fractional end points are handed over as fixed-point values, so no integer rounding
    // happens.
    Design.AddLineFixed(NewLine(Design, row, col, DataLayer), FixedPoint(start.X, start.Y),
                        FixedPoint(end.X, end.Y));
}

std::unique_ptr<TLEDGraphic> TTilePlacement::LedPanel(const TTilePiece& piece, const TGridRect& cells,
                                                      const TileLayout::TBlockParams& p) {
    auto panel = std::make_unique<TLEDGraphic>(Collection(Design));
    panel->FirstCol = cells.Left;
    panel->FirstRow = cells.Top;
    panel->LastCol = cells.Right;
    panel->LastRow = cells.Bottom;
    panel->CellWidth = p.Width;
    panel->CellHeight = p.Height;
    panel->GapX = p.HGap;
    panel->GapY = p.VGap;
    // `Width` and `Height` are written after `SizePanel`, so the piece's picture size is the last
    // value set.
    panel->SizePanel();
    panel->Width = float(piece.Rect.width());
    panel->Height = float(piece.Rect.height());
    panel->SetPosition(TSinglePoint{float(piece.Rect.x()), float(piece.Rect.y())});
    panel->SetDataLayer(DataLayer);
    // The pivot is the panel's centre. The transformation is rebuilt only after position and pivot
    // are set.
    panel->SetPivot(TSinglePoint{panel->Width / 2, panel->Height / 2});
    panel->UpdateTransformation();
    return panel;
}

void TTilePlacement::AddLedPanel(std::unique_ptr<TLEDGraphic> panel) {
    // Without a current layer, the panel is destroyed.
    if (TLayer* layer = Design.GetCurrentLayer()) layer->Add(std::move(panel));
}

void TTilePlacement::Place(const std::vector<TTilePiece>& pieces) {
    for (const TTilePiece& piece : pieces) {
        switch (piece.Kind) {
        case TTilePiece::tkRectangle:
        case TTilePiece::tkEllipse:
            TileShape(piece.Row, piece.Col, piece.Rect, piece.Kind == TTilePiece::tkEllipse);
            break;
        case TTilePiece::tkLine:
            TileLine(piece.Row, piece.Col, piece.P1, piece.P2);
            break;
        case TTilePiece::tkLineFixed:
            FanLine(piece.Row, piece.Col, piece.F1, piece.F2);
            break;
        case TTilePiece::tkLedPanel:
            // Panels are made through `LedPanel` and `AddLedPanel` instead.
            break;
        }
    }
}
