/*
 * Implements the window-free rules: mapping cells to pixels and points back to cells, ordering
 * cell rectangles, zoom steps, swatches, palette slots, command states, the recent-file list and
 * painting a beat into an image. CellAt, Outline, CellPixels and DrawFrame share one pitch of cell
 * size plus one line pixel, so a clicked cell matches the pixels drawn for it. Every TActionStates
 * method writes through Set into one map, and an id never set reads as disabled.
 */
#include "forge/MainRules.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFile>

#include "platform/Errors.h"
#include "platform/Stream.h"

namespace forge {

// The pitch is size + 1 and the + 1 skips the leading grid line. With CellWidth 10, col 2 gives x
// = 2 * 11 + 1 = 23 and covers pixels 23..32, with the line at 33.
QRect TCanvasGeometry::CellPixels(int row, int col) const {
    return QRect(col * (CellWidth + 1) + 1, row * (CellHeight + 1) + 1, CellWidth, CellHeight);
}

// The bottom-right corner is (right + 1) * pitch, which is the line pixel after the last cell.
// Cells 0..1 at width 10 span x 1..22.
QRect TCanvasGeometry::Outline(const QRect& cells) const {
    return QRect(QPoint(cells.left() * (CellWidth + 1) + 1, cells.top() * (CellHeight + 1) + 1),
                 QPoint((cells.right() + 1) * (CellWidth + 1), (cells.bottom() + 1) * (CellHeight + 1)));
}

TCellHit CellAt(const QPoint& point, const QSize& box, const TCanvasGeometry& g, int rows, int cols,
                bool clamp) {
    // Centres the drawn grid in the box by half the spare space, using integer division. A box
    // height of 100 with a drawn height of 45 gives an offset of 27.
    const int y = point.y() - (box.height() - g.DrawnHeight()) / 2;
    const int x = point.x() - (box.width() - g.DrawnWidth()) / 2;
    TCellHit hit;
    // A y of 0 (the top border) or less gives -1. Otherwise division by the pitch maps y 1..10 to
    // row 0 at height 10, and an inner line pixel such as 11 counts toward the following row.
    hit.Row = y > 0 ? y / (g.CellHeight + 1) : -1;
    hit.Col = x > 0 ? x / (g.CellWidth + 1) : -1;
    // Clamping only limits from above. A -1 survives it, yet OnCell is set true.
    if (clamp) {
        hit.Row = std::min(hit.Row, rows - 1);
        hit.Col = std::min(hit.Col, cols - 1);
        hit.OnCell = true;
    } else {
        hit.OnCell = hit.Row >= 0 && hit.Col >= 0 && hit.Row < rows && hit.Col < cols;
    }
    return hit;
}

QRect NormaliseCells(const QPoint& start, const QPoint& end) {
    // Each corner takes the minimum or maximum of the two points, then left and top are raised to
    // 0. Right and bottom are raised to at least left and top, so the result is never inverted:
    // (-3,-2) to (-1,-5) gives the single cell (0,0).
    const int left = std::max(0, std::min(start.x(), end.x()));
    const int top = std::max(0, std::min(start.y(), end.y()));
    const int right = std::max(start.x(), end.x());
    const int bottom = std::max(start.y(), end.y());
    return CellRect(left, top, std::max(left, right), std::max(top, bottom));
}

// The check comes before the multiply, so one step can go past the limit. From 0.3 the result is
// 0.24, which then stays. ZoomLarger takes 2.9 to 3.625.
double ZoomSmaller(double scale) {
    return scale > 0.25 ? scale * 0.8 : scale;
}
double ZoomLarger(double scale) {
    return scale < 3.0 ? scale * 1.25 : scale;
}

// For example, 10 at 1.25 gives 12.5, which rounds to 12, while 14 at 1.25 gives 17.5, which
// rounds to 18.
int ScaledCell(int size, double scale) {
    // nearbyint rounds in the default mode: to nearest, halves to the even neighbour.
    return int(std::min(std::nearbyint(double(size) * scale), double(MaxScreenCell)));
}

namespace {
constexpr TColor Red = RGB(255, 0, 0), Yellow = RGB(255, 255, 0), Green = RGB(0, 255, 0),
                 Cyan = RGB(0, 255, 255), Blue = RGB(0, 0, 255), Magenta = RGB(255, 0, 255),
                 White = RGB(255, 255, 255), Black = 0;
}

std::optional<std::vector<TColor>> BaseSwatches(int baseColors) {
    switch (baseColors) {
    case 1:
        return std::vector<TColor>{Red};
    case 2:
        return std::vector<TColor>{Red, Green};
    case 3:
        return std::vector<TColor>{Red, Green, Blue};
    default:
        return std::nullopt;
    }
}

std::optional<std::vector<TColor>> CompositeSwatches(int baseColors) {
    switch (baseColors) {
    case 1:
        return std::vector<TColor>{Red, Black};
    case 2:
        return std::vector<TColor>{Red, Yellow, Green, Black};
    case 3:
        return std::vector<TColor>{Red, Yellow, Green, Cyan, Blue, Magenta, White, Black};
    default:
        return std::nullopt;
    }
}

// A count of 0 or less has no slot, hence -1. With width 100 and count 8 the slot is 12 pixels, so
// x = 99 gives 8, clamped to 7. With width 5 and count 8 the slot is 0, so x = 4 gives 4 * 8 / 5 =
// 6; int64_t keeps x * count from overflowing.
int PaletteIndexAt(int x, int width, int count, bool onBackground) {
    if (count <= 0) return -1;
    if (onBackground || x < 0) return 0;
    const int slot = width / count;
    int64_t index = slot > 0 ? x / slot : (width > 0 ? int64_t(x) * count / width : 0);
    return int(std::clamp<int64_t>(index, 0, count - 1));
}

QRect PaletteSlot(int index, int width, int height, int count) {
    if (count <= 0) return {};
    const int slot = width / count;
    if (slot > 0) return QRect(index * slot, 0, slot, height);
    // The proportional bounds can coincide, for example index 0 of 8 on width 5 gives 0..0, so the
    // width is forced to at least 1.
    const int left = int(int64_t(index) * width / count), right = int(int64_t(index + 1) * width / count);
    return QRect(left, 0, std::max(1, right - left), height);
}

// ---------------------------------------------------------------- TActionStates

TActionStates::TActionStates(std::vector<ECmd> programCommands) : Program(std::move(programCommands)) {}

bool TActionStates::Enabled(ECmd id) const {
    // Uses find rather than operator[], so reading an unknown id inserts nothing.
    auto it = States.find(id);
    return it != States.end() && it->second;
}

void TActionStates::Set(ECmd id, bool on) {
    States[id] = on;
}

// Order matters. The block actions come first, then "块定义" is forced on, then the program commands,
// then beat paste. Beat paste runs last, so if the program list holds BeatPaste or ColourReplace,
// the clipboard state decides them.
void TActionStates::EnableCommands(bool on, bool beatClip, bool blockClip) {
    EnableBlockActions(BlockFlag, blockClip);
    if (on) Set(ECmd::BlockDefine, true);
    for (ECmd c : Program)
        Set(c, on);
    EnableBeatPaste(beatClip);
}

void TActionStates::EnableBlockActions(bool on, bool blockClip) {
    for (ECmd c : {ECmd::BlockCut, ECmd::BlockCopy, ECmd::BlockClear, ECmd::BlockDefine, ECmd::BlockAction,
                   ECmd::BlockCancel})
        Set(c, on);
    // Block paste needs both the flag and a block clipboard. LineSet is always the opposite of the
    // block actions.
    EnableBlockPaste(on && blockClip);
    Set(ECmd::LineSet, !on);
}

bool TActionStates::SetBlockMode(bool on, bool beatClip) {
    // Returning early keeps a repeated call from resetting the beat-paste state.
    if (BlockFlag == on) return false;
    BlockFlag = on;
    Set(ECmd::BeatCut, !on);
    Set(ECmd::BeatCopy, !on);
    Set(ECmd::BeatPaste, !on && beatClip);
    Set(ECmd::BlockDefine, !on);
    Set(ECmd::BlockAction, on);
    Set(ECmd::BlockCancel, on);
    return true;
}

void TActionStates::EnableBeatPaste(bool on) {
    Set(ECmd::BeatPaste, on);
    Set(ECmd::ColourReplace, on);
}

void TActionStates::EnableBlockPaste(bool on) {
    Set(ECmd::BlockPaste, on);
    Set(ECmd::BlockOffsetPaste, on);
}

// ---------------------------------------------------------------- TRecentFiles

QStringList TRecentFiles::Update(const QStringList& list, const QString& name) {
    if (name.isEmpty()) return list;
    QStringList out = list;
    // Removing the name first moves an existing entry to the top instead of duplicating it.
    // Trimming to MaxFiles - 1 before prepend yields at most eight names.
    out.removeAll(name);
    while (out.size() >= MaxFiles)
        out.removeLast();
    out.prepend(name);
    return out;
}

QStringList TRecentFiles::Load(const QString& path) {
    QByteArray bytes;
    try {
        // A list file is small; anything beyond a generous limit is not one.
        bytes = OpenReadDevice(path)->read(1 << 20);
    } catch (const EFOpenError&) {
        return {};
    }
    QStringList out;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        QString name = line;
        // Dropping a trailing CR makes CRLF files load like LF ones.
        if (name.endsWith(QLatin1Char('\r'))) name.chop(1);
        if (!name.isEmpty()) out.append(name);
    }
    return out;
}

void TRecentFiles::Save(const QString& path, const QStringList& list) {
    TSafeFileStream stream(path);
    for (const QString& name : list) {
        const QByteArray line = name.toUtf8() + "\n";
        stream.WriteBuffer(line.constData(), line.size());
    }
    // Commit comes only after every name is written.
    stream.Commit();
}

// ---------------------------------------------------------------- drawing

void DrawFrame(QImage& image, const QPoint& origin, const TCanvasGeometry& g, const TFrameData* frame,
               TColor gridColour) {
    // The loop stores 32-bit QRgb words straight into scan lines, so any other pixel format is
    // converted first.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);
    const int w = g.DrawnWidth(), h = g.DrawnHeight();
    // Clipping to the image lets an origin off the image, even a negative one, draw only the
    // visible part.
    const int x0 = std::max(0, origin.x()), x1 = std::min(image.width(), origin.x() + w);
    const int y0 = std::max(0, origin.y()), y1 = std::min(image.height(), origin.y() + h);
    const QRgb grid = ToQColor(gridColour).rgb();
    const int pitchX = g.CellWidth + 1, pitchY = g.CellHeight + 1;
    for (int y = y0; y < y1; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int ly = y - origin.y();
        // With CellHeight 10, ly 0 and ly 11 are lines and ly 12 belongs to row 1.
        const bool gridRow = ly % pitchY == 0 || ly == h - 1;
        const int row = ly / pitchY;
        for (int x = x0; x < x1; ++x) {
            const int lx = x - origin.x();
            if (gridRow || lx % pitchX == 0 || lx == w - 1) {
                line[x] = grid;
                continue;
            }
            // A null frame draws black cells. GetCell reads 0 outside the beat, so a geometry
            // larger than the beat draws black beyond it.
            const TColor c = frame ? frame->GetCell(row, lx / pitchX) : 0;
            // TColor keeps red in the low byte while qRgb takes red first, so the channels are
            // unpacked explicitly.
            line[x] = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
    }
}

void TBeatViewLayer::Paint(QImage& buffer, const QTransform& bitmapToView) {
    // Only where the bitmap origin lands is used, rounded to the nearest pixel; the transform's
    // scale plays no part.
    const QPointF o = bitmapToView.map(QPointF(0, 0));
    DrawFrame(buffer, QPoint(int(std::lround(o.x())), int(std::lround(o.y()))), Geometry,
              Frame ? Frame() : nullptr, GridColour);
}

} // namespace forge
