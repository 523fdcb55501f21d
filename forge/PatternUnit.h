#pragma once

#include <cstdint>
#include <vector>

#include <QRect>

#include "forge/FrameDataUnit.h"

class TRandom;

namespace forge {

class TUndo;

/// Colour frames [beat][row][column] that a generator hands to the main window, which appends
/// them as beats over a rectangle.
using TFrameArray = std::vector<std::vector<std::vector<TColor>>>;

/// The beat generators of the main window's "自动生成" menu and its whole-program transforms,
/// on one layer. Generators append after the layer's last beat (a placeholder beat is replaced
/// by the first new one) and journal what they appended as one undo step.
namespace Patterns {

/// Where a generator's appended beats start in the journal: the beat count, or 0 while the
/// layer holds only its placeholder beat.
int AppendStart(const TLayer& layer);

/// Largest number of beats one generator run may append, and largest number of cells they
/// may hold together.
inline constexpr int64_t MaxGeneratedBeats = 1000000;
inline constexpr int64_t MaxGeneratedCells = int64_t(256) * 1024 * 1024;
/// True when `beats` new beats of the layer's size stay within both limits.
bool GeneratedBeatsFit(const TLayer& layer, int64_t beats);

/// Appends one black beat of the layer's size per frame, whose cells inside the rectangle take
/// the frame's values (row and column relative to the rectangle's top-left). Parts of a frame
/// outside the rectangle or the grid are left out; the returned count is the beats appended.
int AddFrames(TLayer& layer, const TFrameArray& frames, const QRect& r);

/// "节拍自动生成": for each palette colour a copy of the layer's last beat with the rectangle
/// filled with that colour, journalled before it is appended. False (nothing done) for an empty
/// palette.
bool PaletteBeats(TLayer& layer, TUndo& undo, const std::vector<TColor>& palette, const QRect& rect);
/// "透明节拍自动生成": for each palette colour a copy of the last beat in which every lit
/// (non-black) cell takes that colour; journalled after it is appended.
bool TransparentBeats(TLayer& layer, TUndo& undo, const std::vector<TColor>& palette);

/// "跳动块": the frames of `beats` beats over a rows x cols grid in which one lit cell per
/// column climbs from the bottom to a random height and falls back again, the first 50 beats of
/// the motion dropped. `allColumns`: every column, the even ones with palette indices 0, 2, 4,
/// .. and the odd ones 1, 3, 5, ..; else only the even columns with 0, 1, 2, ... Indices wrap
/// within the palette and the column count. Empty for an empty palette or beats < 1.
TFrameArray JumpingFrames(int rows, int cols, const std::vector<TColor>& palette, int beats, bool allColumns,
                          TRandom& random);
/// Appends the jumping frames over the whole grid and journals them; false when nothing was
/// generated.
bool JumpingBlocks(TLayer& layer, TUndo& undo, const std::vector<TColor>& palette, int beats, bool allColumns,
                   TRandom& random);

/// "随机块": the position and the step of the bouncing block.
struct TBounce {
    int X = 0;
    int Y = 0;
    int DX = 0;
    int DY = 0;
};
/// The block's first position and step on a grid of cols x rows for a block of w x h cells.
TBounce RandomBlockStart(int cols, int rows, int w, int h, TRandom& random);
/// Moves the block `beats` times, bouncing off the grid's edges, and appends a black beat with
/// the clipboard frame at each new place (only the cells both the block and the frame cover,
/// inside the grid); journals them. Returns the block's last rectangle, or `block` unchanged when
/// nothing was generated.
QRect RandomBlock(TLayer& layer, TUndo& undo, TBounce& bounce, const TFrameData& clip, const QRect& block,
                  int beats, TRandom& random);

/// "16等级转为64等级" / "16等级转为32等级": every transition between neighbouring beats (the
/// last back to the first) becomes `steps` beats that move each channel in 16-level steps.
void ConvertLevels16To64(TLayer& layer);
void ConvertLevels16To32(TLayer& layer);
/// The `steps` beats (4 or 2) between an earlier and a later beat of the same size.
TFrameList ExpandTransition(const TFrameData& earlier, const TFrameData& later, int steps);

/// "行列互换": every beat transposed, the layer's rows and columns exchanged.
void SwapRowsCols(TLayer& layer);

} // namespace Patterns

} // namespace forge
