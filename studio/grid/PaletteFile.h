#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "studio/grid/FrameDataUnit.h"

/// A colour value from its three channels (red in the low byte).
inline TColor RGBColor(int r, int g, int b) {
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
inline int RedOf(TColor c) { return int(c & 0xFF); }
inline int GreenOf(TColor c) { return int((c >> 8) & 0xFF); }
inline int BlueOf(TColor c) { return int((c >> 16) & 0xFF); }

/// Palettes: the colour library built from a layer's base colours, and the two palette file
/// forms (.col records written and read, .txt lines of hexadecimal colours read only).
namespace PaletteFile {

/// Library modes of the palette window: "纯色", "混合色", "自定义".
enum class TLibraryMode { Pure, Mix, Custom };

/// The pure colours of a layer by its base-colour count (1..3) and scan type; a normal
/// program adds black at the end. Other counts give an empty list.
std::vector<TColor> BaseColors(int baseColorCount, bool gradient);
/// 7 for 3 base colours, 3 for 2 and 1 for 1.
int PureColorCount(int baseColorCount);

/// The colour library, rows of colours. A normal program has one row holding the base colours;
/// a gradient program one row of `levels` columns per base colour, by mode. `start` and `end`
/// are the two colours of the "自定义" row. `levels` below 2 is taken as 2.
std::vector<std::vector<TColor>> BuildLibrary(const std::vector<TColor>& baseColors, bool gradient,
                                                   int levels, TLibraryMode mode, TColor start = 0,
                                                   TColor end = 0);

/// The .col bytes of a palette: 11-byte records of 1-based index, kind text ("1" gradient,
/// "0" normal), a spare 0 byte and the colour.
std::vector<uint8_t> ColBytes(const std::vector<TColor>& colours, bool gradient);
/// Writes a .col file through a temporary file renamed over the target; raises on failure.
void SaveColFile(const QString& fileName, const std::vector<TColor>& colours, bool gradient);

/// Result of reading a palette: the colours read and, when reading stopped early, the message.
/// `Colours` has one entry per record or line; entries after a stop keep 0.
struct TPaletteRead {
    std::vector<TColor> Colours;
    QString Error;
    int ErrorLine = -1;
    bool Ok() const { return Error.isEmpty(); }
};

/// Reads .col bytes. In a normal program a gradient record stops the reading with
/// "调色盘颜色为渐变色不可调用"; the entries before it are set.
TPaletteRead ReadColBytes(const std::vector<uint8_t>& bytes, bool gradientProgram);
/// Reads a .col file; a file that cannot be read gives the error text of the failure.
TPaletteRead LoadColFile(const QString& fileName, bool gradientProgram);

/// Reads text palette lines (RRGGBB of 7-bit levels; stored channel 0 for 0, else
/// (2v + 1) mod 256), stopping at the first bad line with the system's message.
TPaletteRead ReadTextPalette(const QStringList& lines);
TPaletteRead LoadTextFile(const QString& fileName);

/// Upper bound of colours a palette file may hold; larger files are refused as corrupt.
constexpr int MaxPaletteColours = 1 << 20;

} // namespace PaletteFile
