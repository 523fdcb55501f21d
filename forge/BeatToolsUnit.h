#pragma once

#include <vector>

#include <QRect>
#include <QStringList>

#include "forge/FrameDataUnit.h"

namespace forge {

class TUndo;

/// The engine of the smaller beat dialogs: the colour-replacing paste, the staggered block paste
/// and the brightness of every beat.
namespace BeatTools {

/// "颜色替换": the clipboard pasted at beat `start` into the rectangle. Insert: new beats made
/// from the last beat, each cell of the rectangle the level of the clipboard cell in `original`'s
/// channel shown in `replacement`'s colour, journalled as exactly the inserted beats. Overwrite:
/// white clipboard cells paint `replacement`, red ones `original`; the overwritten beats and any
/// beats appended past the end are journalled. False when nothing was pasted (empty clipboard,
/// a start outside the layer, a rectangle of another size, whose message the layer shows).
bool ReplaceColours(TLayer& layer, TUndo& undo, const TFrameList& clipboard, const QRect& rect, bool insert,
                    int start, TColor original, TColor replacement);

/// Rows (row mode) or columns to paste in a staggered paste: all of the block's but the first.
int StaggerCount(const QRect& block, bool rowMode);
/// "相同间隔": offset k = k x interval, k = 1 .. count.
std::vector<int64_t> EqualOffsets(int count, int interval);
enum class TOffsets { Ok, TooFewLines, NotANumber };
/// "不同间隔": offset k = the sum of the first k lines; the lines must hold `count` integers.
TOffsets DifferentOffsets(const QStringList& lines, int count, std::vector<int64_t>& offsets);

enum class TStagger { EmptyClipboard, NotOneRow, NotOneColumn, TooLarge, Pasted };
struct TStaggerOptions {
    bool RowMode = true;
    /// "从上到下" / "从左到右", else "从下到上" / "从右到左".
    bool Forward = true;
    int Start = 0; ///< the beat of offset 0
    std::vector<int64_t> Offsets;
};
/// "错位粘贴": the one-row (one-column) clipboard block pasted over the rows (columns) of the
/// block after its first, in the chosen direction, the k-th into beat Start + offset k.
TStagger StaggeredPaste(TLayer& layer, const TFrameList& clipboard, const QRect& block,
                        const TStaggerOptions& options);

/// A channel scaled by a percentage: min(255, round(c x percent / 100)), halves to even.
int ScaleLevel(int channel, int percent);
/// Every cell of every beat scaled channel by channel.
void Brightness(TLayer& layer, int redPercent, int greenPercent, int bluePercent);

} // namespace BeatTools
} // namespace forge
