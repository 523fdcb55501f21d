#pragma once

#include <QString>

#include "studio/grid/FrameDataUnit.h"

/// The rules of the grid-program editor window that need no widget: cell finding, zoom steps,
/// playback positions and the status texts.
class TFrameDataLayer;

namespace ProgramLogic {

/// The filter of the open dialogs of grid files.
QString GridOpenFilter();
/// "请先新建网格程序或打开网格文件": what a command that needs a grid layer says without one.
QString NoGridLayerText();
/// Keeps a layer's cell size between 1 and 4096 div its larger side, so the canvas can be made.
void ClampCellSize(TFrameDataLayer& layer);

/// Swaps left/right and top/bottom when reversed, then raises a negative left or top to 0.
void NormaliseRect(TGridRect& rect);

/// The part of the rectangle that lies inside a grid of rows x cols (empty when none does).
TGridRect ClipToGrid(const TGridRect& rect, int rows, int cols);

/// The cell found under a bitmap point: row and column (-1 for none) and whether it lies in the grid.
struct TCellHit {
    bool Found = false;
    int Row = -1;
    int Col = -1;
};

/// The cell under bitmap point (x, y) of a grid of rows x cols cells of cellWidth x cellHeight
/// pixels. Every pixel of a cell counts, the top row and left column of the grid included.
/// With clamp, a row or column past the grid becomes the last one and the result counts as
/// found even when a value stayed -1 (callers test for -1).
TCellHit CellAtBitmapPoint(double x, double y, int rows, int cols, int cellWidth, int cellHeight, bool clamp);

/// The number in a zoom box text once every '%' and blank is removed: -2 for an empty text,
/// -1 for text that is not a number.
int ParseZoomText(const QString& text);
/// The scale a zoom value sets (value / 100 for 1..2000), or `current` for any other value.
double ScaleFromZoom(int value, double current);
/// One wheel step: down multiplies by 1.1 (at most 8), up divides by 1.1 (at least 0.2).
double WheelScale(double scale, bool down);
/// The zoom box text of a scale: round(scale * 100) followed by "%".
QString ZoomText(double scale);

/// The beat a playback tick shows after `position` when the last beat is `maximum`: the next
/// one, and beat 0 after the last, so every beat shows on every pass.
int NextPlaybackPosition(int position, int maximum);

/// "行:%d,列:%d" for the cell (shown 1-based).
QString CellText(int row, int col);
/// "红为:%d,绿为:%d,蓝为:%d" with each stored 7-bit level divided by 17.
QString LevelText(const TCellRGB& cell);

} // namespace ProgramLogic
