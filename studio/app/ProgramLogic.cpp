/*
 * Stateless helpers for the grid editor: dialog and status strings, cell size limits, rectangle
 * cleanup, mapping bitmap points to cells, zoom parsing and stepping, and playback wrap-around.
 * Each function uses only its arguments or the layer passed in, so they share no state and need no
 * call order.
 */
#include "studio/app/ProgramLogic.h"

#include <algorithm>
#include <cmath>

#include "studio/grid/FrameDataLayer.h"

namespace ProgramLogic {

QString GridOpenFilter() {
    // The filter alternates description and pattern entries, all separated by '|'.
    return QStringLiteral("所有网格文件(*.tol,*.bak)|*.tol;*.tol.bak|网格文件（*.tol)|*.tol|网格备份文件(*."
                          "bak)|*.tol.bak|*.*|*.*");
}

QString NoGridLayerText() {
    return QStringLiteral("请先新建网格程序或打开网格文件");
}

void ClampCellSize(TFrameDataLayer& layer) {
    const int side = std::max(layer.Rows(), layer.Cols());
    // Bounds the larger grid side times the cell size near 4096; e.g. 100 rows gives limit 40,
    // while a side over 4096 still allows 1, and an empty grid allows 4096.
    const int limit = side > 0 ? std::max(1, 4096 / side) : 4096;
    layer.CellWidth = std::clamp(layer.CellWidth, 1, limit);
    layer.CellHeight = std::clamp(layer.CellHeight, 1, limit);
}

void NormaliseRect(TGridRect& rect) {
    if (rect.Right < rect.Left) std::swap(rect.Left, rect.Right);
    if (rect.Bottom < rect.Top) std::swap(rect.Top, rect.Bottom);
    rect.Left = std::max(rect.Left, 0);
    rect.Top = std::max(rect.Top, 0);
}

TGridRect ClipToGrid(const TGridRect& rect, int rows, int cols) {
    return TGridRect{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, cols - 1),
                     std::min(rect.Bottom, rows - 1)};
}

TCellHit CellAtBitmapPoint(double x, double y, int rows, int cols, int cellWidth, int cellHeight,
                           bool clamp) {
    TCellHit hit;
    if (cellWidth <= 0 || cellHeight <= 0) return hit;
    // Negative coordinates map to -1; e.g. x=25 with cellWidth 10 gives column 2.
    hit.Row = y >= 0 ? int(std::floor(y)) / cellHeight : -1;
    hit.Col = x >= 0 ? int(std::floor(x)) / cellWidth : -1;
    hit.Found = hit.Row >= 0 && hit.Row < rows && hit.Col >= 0 && hit.Col < cols;
    // Clamping only pulls indices past the last row or column back onto it, then reports a hit.
    if (!hit.Found && clamp) {
        if (hit.Row >= rows) hit.Row = rows - 1;
        if (hit.Col >= cols) hit.Col = cols - 1;
        hit.Found = true;
    }
    if (!hit.Found) hit.Row = hit.Col = -1;
    return hit;
}

int ParseZoomText(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char('%'));
    t.remove(QLatin1Char(' '));
    // Returns -2 when only '%' and spaces were given and -1 for non-numeric text, so callers can
    // tell them apart; "150 %" yields 150.
    if (t.isEmpty()) return -2;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok ? v : -1;
}

double ScaleFromZoom(int value, double current) {
    // 150 becomes 1.5; values outside 1..2000 keep the current scale.
    return value >= 1 && value <= 2000 ? value / 100.0 : current;
}

double WheelScale(double scale, bool down) {
    // Each wheel step scales by 1.1, held between 0.2 and 8.
    return down ? std::min(scale * 1.1, 8.0) : std::max(scale / 1.1, 0.2);
}

QString ZoomText(double scale) {
    return QString::number(std::lround(scale * 100)) + QLatin1Char('%');
}

int NextPlaybackPosition(int position, int maximum) {
    // Wraps to 0 once the last position is reached.
    return position >= maximum ? 0 : position + 1;
}

QString CellText(int row, int col) {
    // Shows 1-based row and column numbers.
    return QStringLiteral("行:%1,列:%2").arg(row + 1).arg(col + 1);
}

QString LevelText(const TCellRGB& cell) {
    // Divides each channel by 17, so 255 shows as 15.
    return QStringLiteral("红为:%1,绿为:%2,蓝为:%3").arg(cell.R / 17).arg(cell.G / 17).arg(cell.B / 17);
}

} // namespace ProgramLogic
