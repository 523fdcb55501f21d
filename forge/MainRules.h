#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "forge/ForgeCommands.h"
#include "forge/FrameDataUnit.h"
#include "platform/ImgViewLayer.h"

/// The rules of VexoForge's main window that need no window: canvas geometry and the cell under
/// a point, zoom steps, colour swatches, the palette strip, command enabling and the recent-file
/// list. The window calls these and only shows their results.
namespace forge {

/// Geometry of the drawn grid: cells of `CellWidth` x `CellHeight` screen pixels with one-pixel
/// grid lines between and around them.
struct TCanvasGeometry {
    int Rows = 1;
    int Cols = 1;
    int CellWidth = 10;
    int CellHeight = 10;

    int DrawnWidth() const { return Cols * (CellWidth + 1) + 1; }
    int DrawnHeight() const { return Rows * (CellHeight + 1) + 1; }
    /// Pixel rectangle of cell (row, col), grid lines excluded.
    QRect CellPixels(int row, int col) const;
    /// Outline of a cell rectangle (inclusive corners): from the first pixel of its top-left cell
    /// to the grid line after its bottom-right cell.
    QRect Outline(const QRect& cells) const;
};

/// Result of `CellAt`.
struct TCellHit {
    int Row = -1;
    int Col = -1;
    bool OnCell = false;
};

/// The cell under a point of the paint box (of size `box`): a point on the top or left border
/// line or beyond it gives -1. Without clamping `OnCell` says whether the point lies on a cell of
/// the `rows` x `cols` grid; with clamping a row or column beyond the grid becomes the last one
/// and `OnCell` is true (a -1 stays -1 and callers refuse it).
TCellHit CellAt(const QPoint& point, const QSize& box, const TCanvasGeometry& g, int rows, int cols,
                bool clamp);

/// The rectangle between two cells, left/top and right/bottom swapped into order, a negative
/// left or top raised to 0.
QRect NormaliseCells(const QPoint& start, const QPoint& end);

/// Zoom steps: smaller cells multiply by 0.8 while the scale is above 0.25, larger cells by 1.25
/// while it is below 3.0; the check comes before the multiplication.
double ZoomSmaller(double scale);
double ZoomLarger(double scale);
/// Largest cell side drawn on screen: a grid of 65535 cells a side then stays within the pixel
/// coordinates of a widget, whatever cell size its file declares.
inline constexpr int MaxScreenCell = 32000;
/// A cell side at a zoom scale, rounded to the nearest integer with halves to the even neighbour,
/// at most `MaxScreenCell`.
int ScaledCell(int size, double scale);

/// Colours of the base-colour swatches ("基本色") and the composite swatches ("合成色") for a
/// base-colour count; no value for a count other than 1, 2 or 3 (the swatches stay).
std::optional<std::vector<TColor>> BaseSwatches(int baseColors);
std::optional<std::vector<TColor>> CompositeSwatches(int baseColors);

/// The palette slot under x on a strip `width` pixels wide holding `count` colours; 0 on the
/// strip's background. Slots are width div count pixels wide; when the strip is narrower than
/// the palette is long the slot is found by proportion, so no slot width of 0 divides.
int PaletteIndexAt(int x, int width, int count, bool onBackground);
/// The pixel range [left, left + width) of a slot on the strip.
QRect PaletteSlot(int index, int width, int height, int count);
/// The strip's background colour.
inline constexpr TColor PaletteBackground = RGB(212, 208, 200);

/// Enabled states of the window's commands by id, with the block flag, following the rules
/// of `EnableCommands`, `EnableBlockActions`, `SetBlockMode`, `EnableBeatPaste` and
/// `EnableBlockPaste`.
class TActionStates {
public:
    /// `programCommands`: the commands that are on with a program and off without one, switched
    /// by `EnableCommands` beside the block actions (the window reads them from its command table).
    explicit TActionStates(std::vector<ECmd> programCommands);

    const std::vector<ECmd>& ProgramCommands() const { return Program; }

    bool Enabled(ECmd id) const;
    void Set(ECmd id, bool on);
    const std::map<ECmd, bool>& All() const { return States; }

    bool BlockFlag = false;

    /// Block actions by the block flag; "块定义" when on; then the program commands; beat paste
    /// by the beat clipboard.
    void EnableCommands(bool on, bool beatClip, bool blockClip);
    void EnableBlockActions(bool on, bool blockClip);
    /// Nothing when the flag has that value already; returns whether it changed.
    bool SetBlockMode(bool on, bool beatClip);
    void EnableBeatPaste(bool on);
    void EnableBlockPaste(bool on);

private:
    std::vector<ECmd> Program;
    std::map<ECmd, bool> States;
};

/// The recent-file list: file names, newest first, at most eight.
class TRecentFiles {
public:
    static constexpr int MaxFiles = 8;

    /// The list with `name` moved or inserted at the top, the oldest names beyond eight dropped.
    /// An empty name leaves the list as it was.
    static QStringList Update(const QStringList& list, const QString& name);
    /// The lines of the file, empty lines left out; nothing when it does not exist.
    static QStringList Load(const QString& path);
    /// Writes one name per line through a temporary file.
    static void Save(const QString& path, const QStringList& list);
};

/// Draws a beat as the window's canvas shows it: the grid lines in `gridColour`, every cell
/// filled with its colour; `origin` is where the drawn grid's top-left pixel lies in `image`.
void DrawFrame(QImage& image, const QPoint& origin, const TCanvasGeometry& g, const TFrameData* frame,
               TColor gridColour);

/// Paint layer of the image view showing the beat the window picks (the current beat, or in
/// wiring mode the wiring display frame).
class TBeatViewLayer : public TImgViewLayer {
public:
    std::function<const TFrameData*()> Frame;
    TCanvasGeometry Geometry;
    TColor GridColour = RGB(128, 128, 128);

    void Paint(QImage& buffer, const QTransform& bitmapToView) override;
};

/// Windows colour value to a Qt colour and back.
inline QColor ToQColor(TColor c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
inline TColor FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace forge
