#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QString>

#include "forge/FrameDataUnit.h"

namespace forge {

class TUndo;

/// The engine of the text dialog "字属性": a text turned into a small grid of cells, and that
/// grid scrolled through the layer as new beats.
namespace TextBeats {

/// One character of the text: full-width (two bytes in the system's code page) or half-width.
struct TCharacter {
    QString Text;
    bool FullWidth = false;
};
/// The characters of a text: a byte of 0x80 or more starts a two-byte character.
std::vector<TCharacter> SplitCharacters(const QString& text);

struct TTextStyle {
    QString Name;
    bool Bold = false;
    int Width = 16;  ///< "字体宽"
    int Height = 16; ///< "字体高"
    int Spacing = 0; ///< "字间距离"
    bool Horizontal = true;
    TColor Colour = RGB(255, 0, 0);
    int Dpi = 96;
};

/// Width and height of the picture a text is drawn into: from 1, each character takes its width
/// (W full, W div 2 half; vertically H) and advances by that + S; the picture ends after the
/// furthest character and after the last advance, so every character fits whatever S. Horizontally
/// by H high, vertically W wide.
QSize PictureSize(const std::vector<TCharacter>& chars, const TTextStyle& style);
/// The text drawn character by character into a black picture, each glyph made on a W x W bitmap
/// and stretched into its place.
QImage RenderPicture(const std::vector<TCharacter>& chars, const TTextStyle& style);
/// Each pixel a cell: each channel the colour's channel when the pixel's is greater than
/// round(colour's channel / 3), else 0.
std::unique_ptr<TFrameData> PictureToGrid(const QImage& picture, TColor colour);

/// Largest picture side the dialog draws (a longer text is refused).
inline constexpr int MaxPictureSide = 20000;

enum class TAppend { Appended, TooLarge, TooMany };
/// Appends the beats in which the grid scrolls through the layer: horizontally from the right
/// edge to the left (centred in height), vertically from the bottom up (centred in width), until
/// it has left the layer. One journal record covers all of them. TooLarge: the grid's height
/// (horizontal) or width (vertical) does not fit the layer; TooMany: the beats would not fit in
/// memory.
TAppend AppendScroll(TLayer& layer, TUndo& undo, const TFrameData& grid, bool horizontal,
                     int* appended = nullptr);

} // namespace TextBeats
} // namespace forge
