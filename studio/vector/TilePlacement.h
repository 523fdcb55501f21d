#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "studio/vector/TileLayout.h"

class TDesign;
class TLEDGraphic;

/// Makes the LED tiling's shapes in the designer's current drawing layer. Every shape is mapped
/// to its grid cell of grid layer `DataLayer` and added to the selection.
class TTilePlacement {
public:
    TTilePlacement(TDesign& design, int dataLayer, uint32_t penColor)
        : Design(design), DataLayer(dataLayer), PenColor(penColor) {}

    /// A rectangle (`Circle` false) or an ellipse in the canvas rectangle: outline in the pen colour,
    /// filled red, channel colours red, green and blue.
    void TileShape(int row, int col, const QRect& rect, bool circle);
    /// A red line with integer end points.
    void TileLine(int row, int col, QPoint start, QPoint end);
    /// A red line with fractional end points.
    void FanLine(int row, int col, TFloatPoint start, TFloatPoint end);
    /// The LED-dot panel of the cells: w × h cells with the gaps, its picture cleared to opaque red
    /// at the piece's place. Raises `EFormatError` for a panel too large, before anything changes.
    std::unique_ptr<TLEDGraphic> LedPanel(const TTilePiece& piece, const TGridRect& cells,
                                          const TileLayout::TBlockParams& p);
    /// Adds a panel made by `LedPanel` to the current drawing layer.
    void AddLedPanel(std::unique_ptr<TLEDGraphic> panel);
    /// Every piece but LED panels, by kind.
    void Place(const std::vector<TTilePiece>& pieces);

private:
    TDesign& Design;
    int DataLayer;
    uint32_t PenColor;
};
