/*
 * Three layer operations used by the smaller beat dialogs. ReplaceColours is the only one that
 * takes the undo journal: it journals the inserted or overwritten beats, plus any beats appended
 * past the end, before or around the paste. StaggeredPaste pastes one clipboard row or column into
 * successive lines of a block at increasing beat offsets, and checks memory for every offset
 * before it pastes anything. Brightness rescales every channel of every cell with ScaleLevel.
 */
#include "forge/BeatToolsUnit.h"

#include <algorithm>

#include "forge/RangeEditUnit.h"
#include "forge/UndoUnit.h"

namespace forge::BeatTools {

bool ReplaceColours(TLayer& layer, TUndo& undo, const TFrameList& clipboard, const QRect& rect, bool insert,
                    int start, TColor original, TColor replacement) {
    const int beats = layer.FrameCount();
    // An empty clipboard, an empty layer or a start outside the layer pastes nothing.
    if (clipboard.empty() || beats == 0 || start < 0 || start >= beats) return false;
    if (!layer.CheckPasteSize(rect, *clipboard[0])) return false;
    const int k = int(clipboard.size());
    if (insert) {
        // With a placeholder the journal starts at 0; on the last beat the new beats follow it;
        // otherwise they are journalled at start. With 10 beats, start 9 gives 10 and start 4
        // gives 4.
        const int at = layer.Placeholder() ? 0 : (start == beats - 1 ? start + 1 : start);
        undo.Push(at, k, TUndo::ukInserted);
        // The last beat is copied before the layer grows, so it serves as the template for the new
        // beats.
        const TFrameData templ(layer.GetFrame(beats - 1));
        layer.InsertRecoloured(start, clipboard, templ, rect, original, replacement);
        return true;
    }
    // The overwritten range is capped at the beats from start on: 10 beats, start 8 and 5
    // clipboard beats journal 2.
    undo.Push(start, std::min(k, beats - start), TUndo::ukOverwriting);
    // Takes replacement before original, the reverse of this function's own parameter order.
    layer.PasteTwoColours(start, clipboard, rect, replacement, original);
    // Beats the paste appended past the old end are journalled separately as appended.
    if (layer.FrameCount() > beats) undo.Push(beats, layer.FrameCount() - beats, TUndo::ukAppended);
    return true;
}

int StaggerCount(const QRect& block, bool rowMode) {
    // One less than the block's height or width, never negative: a 5-row block gives 4.
    return std::max((rowMode ? block.height() : block.width()) - 1, 0);
}

std::vector<int64_t> EqualOffsets(int count, int interval) {
    std::vector<int64_t> out;
    // Computed in 64 bits so that large intervals cannot overflow: count 3 with interval 10 gives
    // 10, 20, 30.
    for (int k = 1; k <= count; ++k)
        out.push_back(int64_t(k) * interval);
    return out;
}

TOffsets DifferentOffsets(const QStringList& lines, int count, std::vector<int64_t>& offsets) {
    offsets.clear();
    // Extra lines are ignored; too few fail before anything is parsed.
    if (lines.size() < count) return TOffsets::TooFewLines;
    int64_t sum = 0;
    for (int k = 0; k < count; ++k) {
        bool ok = false;
        // Each line is trimmed and may be negative; the offsets are running sums, so "2", "3", "5"
        // give 2, 5, 10.
        const int v = lines[k].trimmed().toInt(&ok);
        if (!ok) {
            // Cleared so that a failure leaves no partial offsets.
            offsets.clear();
            return TOffsets::NotANumber;
        }
        sum += v;
        offsets.push_back(sum);
    }
    return TOffsets::Ok;
}

TStagger StaggeredPaste(TLayer& layer, const TFrameList& clipboard, const QRect& block,
                        const TStaggerOptions& o) {
    if (clipboard.empty()) return TStagger::EmptyClipboard;
    if (o.RowMode && clipboard[0]->Rows() != 1) return TStagger::NotOneRow;
    if (!o.RowMode && clipboard[0]->Cols() != 1) return TStagger::NotOneColumn;
    // Limited by both the block's lines and the offsets given.
    const int n = std::min(StaggerCount(block, o.RowMode), int(o.Offsets.size()));
    // A paste far beyond the end would first fill the gap with copies of the last beat.
    for (int k = 0; k < n; ++k) {
        const int64_t at = int64_t(o.Start) + o.Offsets[size_t(k)];
        const int64_t after = std::max<int64_t>(layer.FrameCount(), at + int64_t(clipboard.size()));
        if (!RangeEdit::FitsInMemory(layer, after)) return TStagger::TooLarge;
    }
    for (int k = 0; k < n; ++k) {
        // Forward runs from the line after the first; backward runs from the line before the last.
        // Rows 2..6 give 3, 4, 5, 6 forward and 5, 4, 3, 2 backward.
        const int line = o.RowMode ? (o.Forward ? block.top() + 1 + k : block.bottom() - 1 - k)
                                   : (o.Forward ? block.left() + 1 + k : block.right() - 1 - k);
        const QRect rect = o.RowMode ? CellRect(block.left(), line, block.right(), line)
                                     : CellRect(line, block.top(), line, block.bottom());
        // A negative target beat is clamped to 0.
        const int64_t at = std::max<int64_t>(int64_t(o.Start) + o.Offsets[size_t(k)], 0);
        layer.PasteOver(int(at), clipboard, rect, false, 0);
    }
    return TStagger::Pasted;
}

int ScaleLevel(int channel, int percent) {
    const int product = channel * percent;
    int q = product / 100;
    const int r = product % 100;
    // Rounds half to even: 101 × 50 = 5050 gives 50, 103 × 50 = 5150 gives 52, and 200 × 150 gives
    // 300, which is capped at 255.
    if (r > 50 || (r == 50 && (q & 1))) ++q;
    return std::min(q, 255);
}

void Brightness(TLayer& layer, int redPercent, int greenPercent, int bluePercent) {
    for (int i = 0; i < layer.FrameCount(); ++i) {
        TFrameData& beat = layer.GetFrame(i);
        for (int r = 0; r < beat.Rows(); ++r)
            for (int c = 0; c < beat.Cols(); ++c) {
                // The low byte is red, the next green and the third blue, matching the RGB order
                // of the rebuild.
                const TColor v = beat.GetCell(r, c);
                beat.SetCell(r, c,
                             RGB(ScaleLevel(int(v & 0xFF), redPercent),
                                 ScaleLevel(int((v >> 8) & 0xFF), greenPercent),
                                 ScaleLevel(int((v >> 16) & 0xFF), bluePercent)));
            }
    }
}

} // namespace forge::BeatTools
