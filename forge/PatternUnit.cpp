/*
 * Generates beats on a layer and rewrites whole programs. Generators take AppendStart before
 * appending and pass it to JournalAppended afterwards, so one undo record covers a run;
 * PaletteBeats instead journals its known count before it appends. The jumping blocks are built as
 * a TFrameArray that AddFrames turns into beats. RandomBlock keeps its position in a TBounce held
 * by the caller across runs, and the level conversions rebuild the beat list from
 * ExpandTransition.
 */
#include "forge/PatternUnit.h"

#include <algorithm>

#include "forge/UndoUnit.h"
#include "platform/Random.h"

namespace forge {
namespace Patterns {

namespace {

// CellRect spans the whole grid here, so fill loops over the result stay on the grid; a rectangle
// wholly outside it becomes empty and its loops run zero times.
QRect ClipToGrid(const TLayer& layer, const QRect& r) {
    return r.intersected(CellRect(0, 0, layer.Cols() - 1, layer.Rows() - 1));
}

/// Journals the beats appended from `start` on as one undo step; nothing when none were.
void JournalAppended(TLayer& layer, TUndo& undo, int start) {
    const int count = layer.FrameCount() - start;
    if (count > 0) undo.Push(start, count, TUndo::ukAppended);
}

// Replaces all beats by `steps` beats for each neighbouring pair plus the pair from the last back
// to the first, so 3 beats with steps 4 become 12, and a single beat becomes `steps` copies of its
// levels. An empty layer is left alone.
void ConvertLevels(TLayer& layer, int steps) {
    const int count = layer.FrameCount();
    if (count < 1) return;
    TFrameList beats;
    layer.CopyBeats(0, count, beats);
    layer.DeleteFrames(0, count);
    for (int k = 1; k < count; ++k)
        for (auto& beat : ExpandTransition(*beats[size_t(k - 1)], *beats[size_t(k)], steps))
            layer.AddFrame(std::move(beat));
    for (auto& beat : ExpandTransition(*beats[size_t(count - 1)], *beats[0], steps))
        layer.AddFrame(std::move(beat));
}

} // namespace

int AppendStart(const TLayer& layer) {
    return layer.Placeholder() ? 0 : layer.FrameCount();
}

// Zero rows or columns count as one, and the product is taken in 64 bits: 1000 beats of 64 x 64
// give 4,096,000 cells against 268,435,456.
bool GeneratedBeatsFit(const TLayer& layer, int64_t beats) {
    if (beats < 0 || beats > MaxGeneratedBeats) return false;
    return beats * int64_t(std::max(layer.Rows(), 1)) * int64_t(std::max(layer.Cols(), 1)) <=
           MaxGeneratedCells;
}

int AddFrames(TLayer& layer, const TFrameArray& frames, const QRect& r) {
    // h and w limit copying to the rectangle, to the frame's rows and to each row's own length, so
    // ragged frames are accepted.
    const int rows = std::max(layer.Rows(), 1), cols = std::max(layer.Cols(), 1);
    int added = 0;
    for (const auto& frame : frames) {
        auto beat = std::make_unique<TFrameData>(rows, cols);
        const int h = std::min<int64_t>(r.height(), int64_t(frame.size()));
        for (int i = 0; i < h; ++i) {
            const auto& line = frame[size_t(i)];
            const int w = std::min<int64_t>(r.width(), int64_t(line.size()));
            for (int j = 0; j < w; ++j)
                beat->SetCell(r.top() + i, r.left() + j, line[size_t(j)]);
        }
        layer.AddFrame(std::move(beat));
        ++added;
    }
    return added;
}

bool PaletteBeats(TLayer& layer, TUndo& undo, const std::vector<TColor>& palette, const QRect& rect) {
    if (palette.empty() || layer.FrameCount() < 1) return false;
    const TFrameData last(layer.GetFrame(layer.FrameCount() - 1));
    const QRect r = ClipToGrid(layer, rect);
    // The count is known up front, one beat per palette colour, so the record is pushed before the
    // beats exist.
    undo.Push(AppendStart(layer), int(palette.size()), TUndo::ukAppended);
    for (const TColor colour : palette) {
        auto beat = std::make_unique<TFrameData>(last);
        for (int row = r.top(); row <= r.bottom(); ++row)
            for (int col = r.left(); col <= r.right(); ++col)
                beat->SetCell(row, col, colour);
        layer.AddFrame(std::move(beat));
    }
    return true;
}

bool TransparentBeats(TLayer& layer, TUndo& undo, const std::vector<TColor>& palette) {
    if (palette.empty() || layer.FrameCount() < 1) return false;
    const int start = AppendStart(layer);
    const TFrameData last(layer.GetFrame(layer.FrameCount() - 1));
    for (const TColor colour : palette) {
        auto beat = std::make_unique<TFrameData>(last);
        for (int row = 0; row < beat->Rows(); ++row)
            for (int col = 0; col < beat->Cols(); ++col)
                if (beat->GetCell(row, col) != 0) beat->SetCell(row, col, colour);
        layer.AddFrame(std::move(beat));
    }
    JournalAppended(layer, undo, start);
    return true;
}

// ---------------------------------------------------------------- jumping blocks

TFrameArray JumpingFrames(int rows, int cols, const std::vector<TColor>& palette, int beats, bool allColumns,
                          TRandom& random) {
    TFrameArray frames;
    if (palette.empty() || beats < 1 || rows < 1 || cols < 1) return frames;
    // The motion runs 50 beats before the frames that are kept.
    constexpr int WarmUp = 50;
    const int64_t total = int64_t(beats) + WarmUp;
    // k is the highest palette index used; it is limited by the column count as well as by the
    // palette.
    const int k = std::min(int(palette.size()) - 1, cols - 1);

    // The columns that jump, each with its palette index; no index lies above k.
    struct TJumper {
        int Col;
        int Index;
    };
    std::vector<TJumper> jumpers;
    if (allColumns) {
        // With k = 2 and 6 columns, columns 0, 2, 4 get indices 0, 2, 0, and columns 1, 3, 5 all
        // get 1, because index 3 exceeds k and restarts at 1.
        for (int col = 0, index = 0; col < cols; col += 2, index += 2) {
            if (index > k) index = 0;
            jumpers.push_back({col, index});
        }
        // With a single usable colour the odd columns start again at 0 as well.
        const int oddRestart = k >= 1 ? 1 : 0;
        for (int col = 1, index = 1; col < cols; col += 2, index += 2) {
            if (index > k) index = oddRestart;
            jumpers.push_back({col, index});
        }
    } else {
        // Here the index steps by one per even column: with k = 2, columns 0, 2, 4, 6 get 0, 1, 2,
        // 0.
        for (int col = 0, index = 0; col < cols; col += 2, ++index) {
            if (index > k) index = 0;
            jumpers.push_back({col, index});
        }
    }

    frames.assign(size_t(beats),
                  std::vector<std::vector<TColor>>(size_t(rows), std::vector<TColor>(size_t(cols), 0)));
    for (const TJumper& jumper : jumpers) {
        const TColor colour = palette[size_t(jumper.Index)];
        // t counts this column's beats from 0, warm-up included, so each column runs its own climb
        // and fall over the same frames.
        int64_t t = 0;
        // Lights row rows - i at beat t (i = 0 lights nothing) and moves on.
        const auto light = [&](int i) {
            if (i > 0 && t >= WarmUp)
                frames[size_t(t - WarmUp)][size_t(rows - i)][size_t(jumper.Col)] = colour;
            ++t;
        };
        // A cycle of height s lasts 2(s + 2) beats: for s = 3, i runs 0..4 then 4..0, row rows - 4
        // stays lit for two beats, and the first and last beats are dark. The t < total checks cut
        // the last cycle short.
        while (t < total) {
            int s = random.Random(rows);
            // A height below 2 is drawn once more, which makes low jumps rarer; the second draw is
            // kept whatever it is.
            if (s < 2) s = random.Random(rows);
            for (int i = 0; i <= s + 1 && t < total; ++i)
                light(i);
            for (int i = s + 1; i >= 0 && t < total; --i)
                light(i);
        }
    }
    return frames;
}

bool JumpingBlocks(TLayer& layer, TUndo& undo, const std::vector<TColor>& palette, int beats, bool allColumns,
                   TRandom& random) {
    if (!GeneratedBeatsFit(layer, beats)) return false;
    const TFrameArray frames = JumpingFrames(layer.Rows(), layer.Cols(), palette, beats, allColumns, random);
    if (frames.empty()) return false;
    const int start = AppendStart(layer);
    AddFrames(layer, frames, CellRect(0, 0, layer.Cols() - 1, layer.Rows() - 1));
    JournalAppended(layer, undo, start);
    return true;
}

// ---------------------------------------------------------------- random block

TBounce RandomBlockStart(int cols, int rows, int w, int h, TRandom& random) {
    TBounce b;
    b.X = random.Random(cols - w);
    b.Y = random.Random(rows - h);
    b.DX = random.Random(cols / 2);
    b.DY = random.Random(rows / 2);
    return b;
}

QRect RandomBlock(TLayer& layer, TUndo& undo, TBounce& bounce, const TFrameData& clip, const QRect& block,
                  int beats, TRandom& random) {
    if (beats < 1 || !GeneratedBeatsFit(layer, beats) || block.isEmpty()) return block;
    const int cols = layer.Cols(), rows = layer.Rows();
    const int w = block.width(), h = block.height();
    // Only the cells that both the block and the clipboard frame cover are copied.
    const int ch = std::min(h, clip.Rows()), cw = std::min(w, clip.Cols());
    const int start = AppendStart(layer);
    QRect moved = block;
    for (int n = 0; n < beats; ++n) {
        bounce.X += bounce.DX;
        bounce.Y += bounce.DY;
        // A crossed edge sets a new step of Random(half the grid) + 1 pointing back inside, used
        // from the next beat, while this beat's position is clamped. For cols 20, w 5, X 14 and DX
        // 3, X reaches 17 > 15, so DX turns negative and X becomes 15.
        if (bounce.X < 0) bounce.DX = random.Random(cols / 2) + 1;
        if (bounce.X > cols - w) bounce.DX = -(random.Random(cols / 2) + 1);
        if (bounce.Y < 0) bounce.DY = random.Random(rows / 2) + 1;
        if (bounce.Y > rows - h) bounce.DY = -(random.Random(rows / 2) + 1);
        // A block larger than the grid stays at the top-left edge.
        bounce.X = std::max(0, std::min(bounce.X, cols - w));
        bounce.Y = std::max(0, std::min(bounce.Y, rows - h));
        auto beat = std::make_unique<TFrameData>(std::max(rows, 1), std::max(cols, 1));
        for (int i = 0; i < ch; ++i)
            for (int j = 0; j < cw; ++j)
                beat->SetCell(bounce.Y + i, bounce.X + j, clip.GetCell(i, j));
        layer.AddFrame(std::move(beat));
        moved = CellRect(bounce.X, bounce.Y, bounce.X + w - 1, bounce.Y + h - 1);
    }
    JournalAppended(layer, undo, start);
    return moved;
}

// ---------------------------------------------------------------- level transforms

TFrameList ExpandTransition(const TFrameData& earlier, const TFrameData& later, int steps) {
    TFrameList out;
    // increment is 4 for 4 steps and 8 for 2, so the steps together span the 16 values of one
    // level.
    const int increment = 16 / steps;
    for (int m = 0; m < steps; ++m)
        out.push_back(std::make_unique<TFrameData>(earlier.Rows(), earlier.Cols()));
    for (int row = 0; row < earlier.Rows(); ++row)
        for (int col = 0; col < earlier.Cols(); ++col)
            for (const TChannel ch : {TChannel::Red, TChannel::Green, TChannel::Blue}) {
                // Only the top four bits of each channel count, giving 16 levels.
                const int a = earlier.GetChannel(row, col, ch) >> 4;
                const int b = later.GetChannel(row, col, ch) >> 4;
                for (int m = 0; m < steps; ++m) {
                    // An unchanged level keeps a x 17 in every step (15 gives 255). A rising level
                    // climbs within its own level (a = 3 with 4 steps gives 48, 52, 56, 60), and a
                    // falling one gives the same values reversed, however far b lies from a.
                    int value = a * 17;
                    if (b > a) value = a * 16 + increment * m;
                    if (b < a) value = a * 16 + increment * (steps - 1 - m);
                    out[size_t(m)]->SetChannel(row, col, ch, value);
                }
            }
    return out;
}

void ConvertLevels16To64(TLayer& layer) {
    ConvertLevels(layer, 4);
}

void ConvertLevels16To32(TLayer& layer) {
    ConvertLevels(layer, 2);
}

// ---------------------------------------------------------------- rows and columns

void SwapRowsCols(TLayer& layer) {
    // The flag is read before the beats are rewritten so that it can be restored afterwards.
    const bool placeholder = layer.Placeholder();
    for (int f = 0; f < layer.FrameCount(); ++f) {
        TFrameData& beat = layer.GetFrame(f);
        TFrameData turned(beat.Cols(), beat.Rows());
        for (int row = 0; row < beat.Rows(); ++row)
            for (int col = 0; col < beat.Cols(); ++col)
                turned.SetCell(col, row, beat.GetCell(row, col));
        beat.Assign(turned);
    }
    const int rows = layer.Rows();
    layer.SetRows(layer.Cols());
    layer.SetCols(rows);
    // The untouched blank beat stays the placeholder.
    if (placeholder) layer.SetPlaceholder();
}

} // namespace Patterns
} // namespace forge
