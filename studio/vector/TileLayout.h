#pragma once

#include <cstdint>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform/FixedPoint.h"
#include "studio/grid/FrameDataUnit.h"

/// One shape that the LED tiling makes: its kind, where it goes on the canvas and the grid cell
/// it is mapped to.
struct TTilePiece {
    enum TKind : uint8_t {
        tkRectangle, ///< a rectangle of `Rect` (x, y, width, height)
        tkEllipse,   ///< the ellipse inscribed in `Rect`
        tkLine,      ///< a line with integer end points `P1`, `P2`
        tkLineFixed, ///< a line with fractional end points `F1`, `F2`
        tkLedPanel,  ///< one LED-dot panel whose picture is `Rect`
    };
    TKind Kind = tkRectangle;
    QRect Rect;
    QPoint P1, P2;
    TFloatPoint F1, F2;
    int Row = 0;
    int Col = 0;
};

/// Placement of the LED tiling's shapes on a canvas of W × H pixels. Every function only
/// computes where shapes go; `TilePlacement` makes them.
namespace TileLayout {

/// Outcome of a tiling that must fit the canvas.
enum class TFit {
    Fits,
    HorizontalOverflow,
    VerticalOverflow,
    TooMany, ///< more shapes than one tiling makes (`MaxPieces`)
};

/// The most shapes one tiling makes: a block of tiny shapes over a large selection would
/// otherwise ask for millions.
constexpr int64_t MaxPieces = 65536;

/// The fields of the horizontal and vertical pages.
struct TBlockParams {
    int Width = 5;
    int Height = 50;
    int HGap = 1;
    int VGap = 1;
    /// "图元加倍": true doubles along the rows ("行"), false along the columns ("列").
    bool DoubleRows = true;
    /// Shapes per cell, 1 … 10.
    int Count = 1;
    /// "反向": columns mapped in reverse order.
    bool Reverse = false;
    /// Circles instead of rectangles.
    bool Circle = false;
};

/// Horizontal tiling of the selection: grid rows run down the canvas, columns across. A single
/// cell gives one shape at (10, 10); a larger selection a block centred on the canvas, or an
/// overflow and no shapes when the block does not fit.
TFit Horizontal(const TBlockParams& p, const TGridRect& selection, QSize canvas,
                std::vector<TTilePiece>& out);
/// Vertical tiling: the selection turned by 90 degrees (grid rows across, columns down).
TFit Vertical(const TBlockParams& p, const TGridRect& selection, QSize canvas, std::vector<TTilePiece>& out);
/// The LED-dot panel of the selection: cells of w × h with the gaps, a one-pixel margin, the
/// picture centred on the canvas (`Rect` is the picture's place and size, `Row` and `Col` the
/// selection's first cell). A picture wider or higher than a bitmap can be is an overflow of
/// that side and gives no piece.
TFit LedPanel(const TBlockParams& p, const TGridRect& selection, QSize canvas, TTilePiece& out);

/// Outcome of the cross tiling.
enum class TCross {
    Done,
    TooManyRows, ///< three or more selected rows
    NoSpacing,   ///< more segments than the rectangle has room for (spacing 0)
};

/// Criss-cross line strips inside a width × height rectangle centred on the canvas: `segments`
/// ("列" × doubling) per set, `doubling` consecutive segments per grid column, one set ("/") for
/// the selection's first row and, with two rows, a mirrored set ("\") for the second.
TCross Cross(int width, int height, const TGridRect& selection, int doubling, QSize canvas,
             std::vector<TTilePiece>& out);

/// "扇形排列" kinds.
enum TFanKind { fkSegment = 0, fkSquare = 1, fkCircle = 2 };

/// `count` segments, squares or circles turned about the canvas centre from `startDeg` to
/// `endDeg`; a single one stands at the start angle. All map to cell (0, 0).
void Fan(int startDeg, int endDeg, int innerRadius, int size, int count, TFanKind kind, QSize canvas,
         std::vector<TTilePiece>& out);

/// "三角水平排布": `count` chords of the angle `gapDeg` opened at the canvas centre and turned to
/// `startDeg`, `spacing` pixels apart. All map to cell (0, 0).
void Triangle(int startDeg, int gapDeg, int spacing, int count, QSize canvas, std::vector<TTilePiece>& out);

/// Whether every coordinate of the pieces lies within what a drawing can hold (±`MaxCoord`).
bool FitsDrawing(const std::vector<TTilePiece>& pieces);
constexpr double MaxCoord = 32000;

} // namespace TileLayout
