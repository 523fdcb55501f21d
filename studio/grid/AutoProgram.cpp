/*
 * Generates frame sequences for grid light patterns: curtains, blinds, piles stacking line by line
 * or along diagonals, a drip filling from the bottom and an inverted-V drip. Each sequence is a
 * TFrameArray indexed by frame, row and column of colours. Every builder clears its output,
 * returns it empty on non-positive sizes and sizes all frames at once through SizeFrames; most
 * then paint a background and the lit parts with clipped fills. Reverse directions run the forward
 * builder and mirror the result in place, and AppendFrames turns a finished array into beats at
 * the end of a beat sequence.
 */
#include "studio/grid/AutoProgram.h"

#include "platform/Errors.h"

#include <algorithm>

namespace {

// A packed cell keeps its row in the upper 16 bits and its column in the lower 16, e.g. 0x00030005
// is row 3, column 5.
int CellRowOf(int32_t cell) {
    return int(uint32_t(cell) >> 16);
}
int CellColOf(int32_t cell) {
    return int(uint32_t(cell) & 0xFFFF);
}

/// A run of beats that only has a grid size: the diagonal stripe builders check their rectangle
/// against it, so the stripes of an area need no grid layer.
class TAreaBeats : public IBeatSequence {
public:
    // HasBeats is false, so AppendFrames writes nothing into it; only Rows and Cols carry data.
    TAreaBeats(int rows, int cols) : FRows(rows), FCols(cols) {}
    bool HasBeats() const override { return false; }
    int Rows() const override { return FRows; }
    int Cols() const override { return FCols; }
    int BeatCount() const override { return 0; }
    std::unique_ptr<IBeat> Beat(int) override { return nullptr; }
    std::unique_ptr<IBeat> NewBeat() const override { return nullptr; }
    void InsertAfter(int, std::unique_ptr<IBeat>) override {}
    void DeleteBeat(int) override {}

private:
    int FRows, FCols;
};

// A frame is indexed [row][col]; a frame without rows has 0 columns.
int FrameRows(const TFrameArray& frames, int frame) {
    return int(frames[size_t(frame)].size());
}
int FrameCols(const TFrameArray& frames, int frame) {
    return frames[size_t(frame)].empty() ? 0 : int(frames[size_t(frame)][0].size());
}

/// Copies the cells of frame `from` of `source` into frame `to` of `target`, moved by the offsets.
void CopyFrameInto(const TFrameArray& source, int from, TFrameArray& target, int to, int rowOffset,
                   int colOffset) {
    const auto& src = source[size_t(from)];
    auto& dst = target[size_t(to)];
    for (size_t r = 0; r < src.size(); ++r) {
        // Source rows or columns past the target's edge are dropped, so a source larger than what
        // remains of the target is clipped rather than an error.
        const size_t tr = r + size_t(rowOffset);
        if (tr >= dst.size()) break;
        for (size_t c = 0; c < src[r].size(); ++c) {
            const size_t tc = c + size_t(colOffset);
            if (tc >= dst[tr].size()) break;
            dst[tr][tc] = src[r][c];
        }
    }
}

} // namespace

// ---------------------------------------------------------------- helpers

int64_t TAutoProgram::StackFrameCount(int size, int step) {
    // A step of at least the size leaves no room to move and gives 0 frames, as do non-positive
    // arguments.
    if (size <= 0 || step <= 0 || step >= size) return 0;
    int64_t count = 1;
    // Each gap g = step, 2·step, … below size adds size − g + 1 positions of the moving block, and
    // the leading 1 is the final all-lit frame; e.g. size 4, step 1 gives 1 + 4 + 3 + 2 = 10.
    for (int64_t g = step; g < size; g += step)
        count += size - g + 1;
    return count;
}

int64_t TAutoProgram::DripFrameCount(int rows, int cols, bool odd) {
    if (rows <= 0 || cols <= 0) return 0;
    const int64_t r = rows;
    // The drop falls d frames on each level, summing to rows·(rows+1)/2, and spreads cols/2 frames
    // per level for odd widths or cols/2 − 1 for even ones; e.g. 3 rows and 5 columns give 6 + 3·2
    // = 12.
    const int64_t spread = odd ? cols / 2 : cols / 2 - 1;
    return r * (r + 1) / 2 + r * std::max<int64_t>(spread, 0);
}

int64_t TAutoProgram::InvertedVDripFrameCount(int rows, int halfWidth) {
    if (rows <= 0 || halfWidth <= 0) return 0;
    // Each level but the last has w rising frames, n + 1 diagonal frames, x − n − 1 sliding frames
    // when positive, and n + 1 landing frames, with g the row above the water, n = min(g, e) and x
    // = max(g, e). For example, 2 rows at half-width 3 give 3 + 2 + 0 + 2 at the first level plus
    // 3 = 10.
    const int64_t w = halfWidth, e = w - 1;
    int64_t count = w; // the last level: the rising bar only
    for (int64_t i = 0; i < rows - 1; ++i) {
        const int64_t g = rows - i - 1;
        const int64_t n = std::min(g, e), x = std::max(g, e);
        count += w + 2 * (n + 1) + std::max<int64_t>(0, x - n - 1);
    }
    return count;
}

void TAutoProgram::SizeFrames(TFrameArray& frames, int64_t count, int rows, int cols) {
    frames.clear();
    if (count <= 0 || rows <= 0 || cols <= 0) return;
    // Dividing kMaxCells by rows and cols avoids overflow of count·rows·cols; a refused count
    // throws with frames already cleared.
    if (count > kMaxCells / rows / cols) throw ERefused("花样的节拍太多,无法生成");
    // Every cell starts as 0.
    frames.assign(size_t(count),
                  std::vector<std::vector<uint32_t>>(size_t(rows), std::vector<uint32_t>(size_t(cols), 0)));
}

// Note the order cols, rows; the fill is clipped to the frame, and an index outside the array does
// nothing.
void TAutoProgram::FillFrame(TFrameArray& frames, int frame, uint32_t colour, int cols, int rows) {
    if (frame < 0 || size_t(frame) >= frames.size()) return;
    auto& f = frames[size_t(frame)];
    for (int r = 0; r < rows && size_t(r) < f.size(); ++r)
        for (int c = 0; c < cols && size_t(c) < f[size_t(r)].size(); ++c)
            f[size_t(r)][size_t(c)] = colour;
}

void TAutoProgram::FillRect(TFrameArray& frames, int frame, uint32_t colour, const QRect& rect) {
    if (frame < 0 || size_t(frame) >= frames.size()) return;
    auto& f = frames[size_t(frame)];
    // Right and bottom are inclusive, as with QRect, and are clipped to the frame; an inverted
    // rectangle paints nothing.
    const int top = std::max(rect.top(), 0), bottom = std::min(rect.bottom(), FrameRows(frames, frame) - 1);
    const int left = std::max(rect.left(), 0), right = std::min(rect.right(), FrameCols(frames, frame) - 1);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            f[size_t(r)][size_t(c)] = colour;
}

// Paints paths first … last inclusive, with last coming first among the arguments; the range is
// clamped to the list and cells outside the frame are skipped.
void TAutoProgram::FillPathRange(TFrameArray& frames, const TCellLists& paths, uint32_t colour, int last,
                                 int first, int frame) {
    if (frame < 0 || size_t(frame) >= frames.size()) return;
    auto& f = frames[size_t(frame)];
    first = std::max(first, 0);
    last = std::min(last, int(paths.size()) - 1);
    for (int p = first; p <= last; ++p)
        for (int32_t cell : paths[size_t(p)]) {
            const size_t r = size_t(CellRowOf(cell)), c = size_t(CellColOf(cell));
            if (r < f.size() && c < f[r].size()) f[r][c] = colour;
        }
}

void TAutoProgram::FillPaths(TFrameArray& frames, int frame, uint32_t colour, const TCellLists& paths,
                             int count) {
    // Paints the first count paths; a count of 0 or less paints none.
    FillPathRange(frames, paths, colour, count - 1, 0, frame);
}

void TAutoProgram::MirrorFramesHorizontally(const TFrameArray& frames, TFrameArray& result) {
    // Working on a copy lets callers pass the same array as input and result, as the reverse
    // directions do.
    TFrameArray out = frames;
    for (auto& frame : out)
        for (auto& row : frame)
            std::reverse(row.begin(), row.end());
    result = std::move(out);
}

void TAutoProgram::MirrorFramesVertically(const TFrameArray& frames, TFrameArray& result) {
    TFrameArray out = frames;
    for (auto& frame : out)
        std::reverse(frame.begin(), frame.end());
    result = std::move(out);
}

// ---------------------------------------------------------------- curtain

void TAutoProgram::Curtain(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                           bool columns, TFrameArray& frames) const {
    frames.clear();
    if (rows <= 0 || cols <= 0 || step <= 0) return;
    const int size = columns ? cols : rows;
    // One frame per full step plus one for a remainder; e.g. size 10, step 3 gives frames lighting
    // 3, 6, 9 and 10 lines.
    const int n = size / step;
    SizeFrames(frames, n + (size % step != 0 ? 1 : 0), rows, cols);
    for (int i = 0; i < int(frames.size()); ++i) {
        FillFrame(frames, i, background, cols, rows);
        const int lit = std::min(size, step * (i + 1)); // the extra frame lights everything
        FillRect(frames, i, foreground,
                 columns ? RectLTRB(0, 0, lit - 1, rows - 1) : RectLTRB(0, 0, cols - 1, lit - 1));
    }
}

void TAutoProgram::CurtainLeftToRight(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                                      TFrameArray& frames) const {
    Curtain(rows, cols, step, background, foreground, true, frames);
}

void TAutoProgram::CurtainRightToLeft(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                                      TFrameArray& frames) const {
    CurtainLeftToRight(rows, cols, step, background, foreground, frames);
    MirrorFramesHorizontally(frames, frames);
}

void TAutoProgram::CurtainTopToBottom(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                                      TFrameArray& frames) const {
    Curtain(rows, cols, step, background, foreground, false, frames);
}

void TAutoProgram::CurtainBottomToTop(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                                      TFrameArray& frames) const {
    CurtainTopToBottom(rows, cols, step, background, foreground, frames);
    MirrorFramesVertically(frames, frames);
}

// ---------------------------------------------------------------- blinds

void TAutoProgram::BlindColumns(TFrameArray& frames, const QRect& rect, uint32_t background,
                                uint32_t foreground, int step) const {
    if (frames.empty() || rect.width() <= 0 || rect.height() <= 0) return;
    // frames must already hold both halves, as Blinds sizes them: the block opens over the first m
    // frames and closes over frames m onward.
    const int half = int(frames.size() / 2);
    TFrameArray opening, closing;
    CurtainLeftToRight(rect.height(), rect.width(), step, background, foreground, opening);
    // The closing run swaps the colours, so the lit block turns back to the background line by
    // line.
    CurtainLeftToRight(rect.height(), rect.width(), step, foreground, background, closing);
    // A block narrower than the others needs fewer opening frames than half, so m can be smaller;
    // the frames it leaves out keep what Blinds filled.
    const int m = std::min(half, int(opening.size()));
    for (int i = 0; i < m; ++i) {
        CopyFrameInto(opening, i, frames, i, rect.top(), rect.left());
        CopyFrameInto(closing, i, frames, m + i, rect.top(), rect.left());
    }
}

void TAutoProgram::BlindRows(TFrameArray& frames, const QRect& rect, uint32_t background, uint32_t foreground,
                             int step) const {
    if (frames.empty() || rect.width() <= 0 || rect.height() <= 0) return;
    const int half = int(frames.size() / 2);
    TFrameArray opening, closing;
    CurtainTopToBottom(rect.height(), rect.width(), step, background, foreground, opening);
    CurtainTopToBottom(rect.height(), rect.width(), step, foreground, background, closing);
    const int m = std::min(half, int(opening.size()));
    for (int i = 0; i < m; ++i) {
        CopyFrameInto(opening, i, frames, i, rect.top(), rect.left());
        CopyFrameInto(closing, i, frames, m + i, rect.top(), rect.left());
    }
}

void TAutoProgram::Blinds(int rows, int cols, int blocks, int step, uint32_t background, uint32_t foreground,
                          bool columns, TFrameArray& frames) const {
    frames.clear();
    if (rows <= 0 || cols <= 0 || blocks <= 0 || step <= 0) return;
    const int size = columns ? cols : rows;
    // Blocks are ceil(size / blocks) lines wide, and each opens and closes in ceil(w / step)
    // frames; e.g. size 10, 3 blocks and step 2 give blocks 0–3, 4–7 and 8–9 in 4 frames.
    const int w = (size + blocks - 1) / blocks;
    const int half = (w + step - 1) / step;
    SizeFrames(frames, 2 * int64_t(half), rows, cols);
    for (int i = 0; i < 2 * half; ++i)
        FillFrame(frames, i, i < half ? foreground : background, cols, rows);
    for (int k = 0; k < blocks; ++k) {
        // With size 5 and 4 blocks, w is 2, so the fourth block would start at 6 and is skipped.
        const int64_t first = int64_t(w) * k;
        if (first >= size) continue; // a block that would hold no line
        // A middle block keeps its width w; its cells beyond the area are dropped.
        const int last = k < blocks - 1 ? int(first + w - 1) : size - 1;
        if (columns)
            BlindColumns(frames, RectLTRB(int(first), 0, last, rows - 1), background, foreground, step);
        else
            BlindRows(frames, RectLTRB(0, int(first), cols - 1, last), background, foreground, step);
    }
}

void TAutoProgram::BlindsLeftToRight(int rows, int cols, int blocks, int step, uint32_t background,
                                     uint32_t foreground, TFrameArray& frames) const {
    Blinds(rows, cols, blocks, step, background, foreground, true, frames);
}

void TAutoProgram::BlindsRightToLeft(int rows, int cols, int blocks, int step, uint32_t background,
                                     uint32_t foreground, TFrameArray& frames) const {
    BlindsLeftToRight(rows, cols, blocks, step, background, foreground, frames);
    MirrorFramesHorizontally(frames, frames);
}

void TAutoProgram::BlindsTopToBottom(int rows, int cols, int blocks, int step, uint32_t background,
                                     uint32_t foreground, TFrameArray& frames) const {
    Blinds(rows, cols, blocks, step, background, foreground, false, frames);
}

void TAutoProgram::BlindsBottomToTop(int rows, int cols, int blocks, int step, uint32_t background,
                                     uint32_t foreground, TFrameArray& frames) const {
    BlindsTopToBottom(rows, cols, blocks, step, background, foreground, frames);
    MirrorFramesVertically(frames, frames);
}

// ---------------------------------------------------------------- stacking

template <typename LitLines> void TAutoProgram::StackLines(int size, int step, LitLines lit) {
    int i = 0;
    for (int g = step; g < size; g += step)
        for (int j = 0; j <= size - g; ++j) {
            lit(i, j, j + step - 1);                           // the moving block
            if (g > step) lit(i, size - (g - step), size - 1); // the pile
            ++i;
        }
}

void TAutoProgram::StackLeftToRight(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                                    TFrameArray& frames) const {
    frames.clear();
    const int64_t count = StackFrameCount(cols, step);
    if (rows <= 0 || count == 0) return;
    SizeFrames(frames, count, rows, cols);
    // Only the last frame starts all lit: StackLines never paints the full pile, so this frame
    // ends the run.
    for (int i = 0; i < int(count); ++i)
        FillFrame(frames, i, i + 1 < count ? background : foreground, cols, rows);
    StackLines(cols, step, [&](int i, int first, int last) {
        FillRect(frames, i, foreground, RectLTRB(first, 0, last, rows - 1));
    });
}

void TAutoProgram::StackRightToLeft(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                                    TFrameArray& frames) const {
    StackLeftToRight(rows, cols, step, background, foreground, frames);
    MirrorFramesHorizontally(frames, frames);
}

void TAutoProgram::StackTopToBottom(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                                    TFrameArray& frames) const {
    frames.clear();
    const int64_t count = StackFrameCount(rows, step);
    if (cols <= 0 || count == 0) return;
    SizeFrames(frames, count, rows, cols);
    for (int i = 0; i < int(count); ++i)
        FillFrame(frames, i, i + 1 < count ? background : foreground, cols, rows);
    StackLines(rows, step, [&](int i, int first, int last) {
        FillRect(frames, i, foreground, RectLTRB(0, first, cols - 1, last));
    });
}

void TAutoProgram::StackBottomToTop(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                                    TFrameArray& frames) const {
    StackTopToBottom(rows, cols, step, background, foreground, frames);
    MirrorFramesVertically(frames, frames);
}

void TAutoProgram::JoinHalves(const TFrameArray& first, const TFrameArray& second, int rows, int cols,
                              bool columns, TFrameArray& frames) {
    const int size = columns ? cols : rows;
    const int h = size / 2;
    // For an odd size the middle line is skipped by both halves and copied from the second half's
    // first line; e.g. with 7 columns the first half is 0–2, the second half 4–6, and column 3
    // follows column 4.
    const int secondStart = size % 2 == 0 ? h : h + 1;
    for (int f = 0; f < int(frames.size()); ++f) {
        CopyFrameInto(first, f, frames, f, 0, 0);
        if (columns) {
            CopyFrameInto(second, f, frames, f, 0, secondStart);
            if (size % 2 != 0) // the middle column follows the first column of the second half
                for (int r = 0; r < rows; ++r)
                    frames[size_t(f)][size_t(r)][size_t(h)] = second[size_t(f)][size_t(r)][0];
        } else {
            CopyFrameInto(second, f, frames, f, secondStart, 0);
            // Rows are whole vectors, so the middle row copies the second half's first row in one
            // assignment.
            if (size % 2 != 0) frames[size_t(f)][size_t(h)] = second[size_t(f)][0];
        }
    }
}

void TAutoProgram::StackHalves(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                               bool columns, bool fromSides, TFrameArray& frames) const {
    frames.clear();
    if (rows <= 0 || cols <= 0) return;
    const int h = (columns ? cols : rows) / 2;
    // Both halves are h lines wide, so they have the same count and JoinHalves can copy them frame
    // by frame.
    const int64_t count = StackFrameCount(h, step);
    if (count == 0) return;
    SizeFrames(frames, count, rows, cols);
    TFrameArray first, second;
    if (columns) {
        // From the sides both piles meet in the middle; from the middle they grow outwards.
        if (fromSides) {
            StackLeftToRight(rows, h, step, background, foreground, first);
            StackRightToLeft(rows, h, step, background, foreground, second);
        } else {
            StackRightToLeft(rows, h, step, background, foreground, first);
            StackLeftToRight(rows, h, step, background, foreground, second);
        }
    } else {
        if (fromSides) {
            StackTopToBottom(h, cols, step, background, foreground, first);
            StackBottomToTop(h, cols, step, background, foreground, second);
        } else {
            StackBottomToTop(h, cols, step, background, foreground, first);
            StackTopToBottom(h, cols, step, background, foreground, second);
        }
    }
    JoinHalves(first, second, rows, cols, columns, frames);
}

void TAutoProgram::StackSidesToMiddleH(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                                       TFrameArray& frames) const {
    StackHalves(rows, cols, step, background, foreground, true, true, frames);
}

void TAutoProgram::StackMiddleToSidesH(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                                       TFrameArray& frames) const {
    StackHalves(rows, cols, step, background, foreground, true, false, frames);
}

void TAutoProgram::StackSidesToMiddleV(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                                       TFrameArray& frames) const {
    StackHalves(rows, cols, step, background, foreground, false, true, frames);
}

void TAutoProgram::StackMiddleToSidesV(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                                       TFrameArray& frames) const {
    StackHalves(rows, cols, step, background, foreground, false, false, frames);
}

void TAutoProgram::StackDiagonal(int rows, int cols, int kind, int step, uint32_t background,
                                 uint32_t foreground, TFrameArray& frames) const {
    frames.clear();
    // Kinds 0 and 1 use the anti-diagonal stripes and 2 and 3 the main-diagonal ones; 1 and 3
    // reverse the order so the pile forms at the other corner.
    if (rows <= 0 || cols <= 0 || kind < 0 || kind > 3) return;
    // The stripes of the area come from the diagonal effect, run on a grid of the area's size.
    TAreaBeats area(rows, cols);
    TCustomXieXiangAction diagonal(&area);
    const QRect rect = RectLTRB(0, 0, cols - 1, rows - 1);
    // Each path is one stripe of packed cells, and the stripes take the place of lines in
    // StackLines.
    TCellLists paths = kind < 2 ? diagonal.AntiDiagonalStripes(rect) : diagonal.DiagonalStripes(rect);
    if (kind == 1 || kind == 3) std::reverse(paths.begin(), paths.end());
    const int n = int(paths.size());
    const int64_t count = StackFrameCount(n, step);
    if (count == 0) return;
    SizeFrames(frames, count, rows, cols);
    for (int i = 0; i < int(count); ++i)
        FillFrame(frames, i, i + 1 < count ? background : foreground, cols, rows);
    StackLines(n, step,
               [&](int i, int first, int last) { FillPathRange(frames, paths, foreground, last, first, i); });
}

// ---------------------------------------------------------------- drips

void TAutoProgram::Drip(int rows, int cols, uint32_t background, uint32_t foreground,
                        TFrameArray& frames) const {
    frames.clear();
    if (rows <= 0 || cols <= 0) return;
    const bool odd = cols % 2 != 0;
    // For an odd width the drop uses the middle column e, for an even one the two columns e − 1
    // and e; e.g. 4 columns drop in columns 1 and 2.
    const int e = cols / 2;
    SizeFrames(frames, DripFrameCount(rows, cols, odd), rows, cols);
    int i = 0;
    auto startFrame = [&](int d) {
        FillFrame(frames, i, background, cols, rows);
        FillRect(frames, i, foreground, RectLTRB(0, d, cols - 1, rows - 1)); // the water
    };
    for (int j = 0; j < rows; ++j) {
        // Level j fills rows d … rows − 1 with water; at j = 0, d is rows, so no water is drawn
        // yet.
        const int d = rows - j;
        for (int k = 0; k < d; ++k, ++i) { // the drop falls
            startFrame(d);
            FillRect(frames, i, foreground, RectLTRB(odd ? e : e - 1, k, e, k));
        }
        // It spreads along the row above the water.
        for (int s = odd ? 0 : 1; s <= e - 1; ++s, ++i) {
            startFrame(d);
            // Each frame widens the spread by one column on both sides until the row is full, e.g.
            // with 5 columns: columns 1–3, then 0–4; that row is part of the water from the next
            // level on.
            FillRect(frames, i, foreground, RectLTRB(e - s - 1, d - 1, odd ? e + s + 1 : e + s, d - 1));
        }
    }
}

void TAutoProgram::InvertedVDripHalf(int rows, int halfWidth, uint32_t background, uint32_t foreground,
                                     TFrameArray& frames) const {
    frames.clear();
    if (rows <= 0 || halfWidth <= 0) return;
    // The half is W columns wide, with column e = W − 1 next to the middle of the full pattern;
    // its phases per level match the terms of InvertedVDripFrameCount.
    const int R = rows, W = halfWidth, e = W - 1;
    SizeFrames(frames, InvertedVDripFrameCount(R, W), R, W);
    int f = 0;
    auto cell = [&](int r, int c) { FillRect(frames, f, foreground, RectLTRB(c, r, c, r)); };
    auto topRow = [&](int first, int last) {
        if (first <= last) FillRect(frames, f, foreground, RectLTRB(first, 0, last, 0));
    };
    for (int i = 0; i < R; ++i) {
        const int d = R - i, g = d - 1;
        auto startFrame = [&] {
            FillFrame(frames, f, background, W, R);
            // The first level has no water; later ones fill rows d … R − 1.
            if (i > 0) FillRect(frames, f, foreground, RectLTRB(0, d, W - 1, R - 1));
        };
        for (int t = 0; t <= e; ++t, ++f) { // the bar rises into the top row
            startFrame();
            // The top row fills from column e leftwards, one cell per frame, until 0 … e is lit.
            topRow(e - t, e);
        }
        // The last level ends after the rising bar, matching the count's single W.
        if (i == R - 1) break;
        const int n = std::min(g, e), x = std::max(g, e);
        for (int c = 0; c <= n; ++c, ++f) { // it leaves the top row down a diagonal
            startFrame();
            topRow(c + 1, e);
            for (int k = 0; k <= c; ++k)
                cell(c - k, k);
        }
        for (int m = 1; m <= x - n - 1; ++m, ++f) { // the diagonal slides on
            startFrame();
            topRow(n + m, e);
            // d < W is the same as g < e, i.e. n = g and x = e; otherwise n = e and x = g.
            if (d < W) {
                for (int t = 0; t <= n - 1; ++t)
                    cell(n - t, m + t);
                FillRect(frames, f, foreground, RectLTRB(0, g, m, g));
            } else {
                for (int k = 0; k <= n; ++k)
                    cell(n + m - k, k);
            }
        }
        for (int nn = n; nn >= 0; --nn, ++f) { // and lands on the water
            startFrame();
            // Row g fills from column 0 as the diagonal shrinks, one cell per frame, until it is
            // full at nn = 0.
            FillRect(frames, f, foreground, RectLTRB(0, g, W - nn - 1, g));
            for (int t = 0; t <= nn; ++t)
                cell(g + t - nn, W - 1 - t);
        }
    }
}

void TAutoProgram::InvertedVDrip(int rows, int cols, uint32_t background, uint32_t foreground,
                                 TFrameArray& frames) const {
    frames.clear();
    if (rows <= 0 || cols <= 0) return;
    const bool odd = cols % 2 != 0;
    // For an odd width the half includes the middle column, so W = h + 1; e.g. with 7 columns the
    // half covers 0–3 and columns 4–6 mirror half columns 2–0.
    const int h = cols / 2, W = odd ? h + 1 : h;
    // The array is checked at its full size before the half is built.
    if (InvertedVDripFrameCount(rows, W) > kMaxCells / rows / cols) throw ERefused("花样的节拍太多,无法生成");
    TFrameArray half;
    // The half's own SizeFrames only checks W columns, so the full-width check above must come
    // first.
    InvertedVDripHalf(rows, W, background, foreground, half);
    SizeFrames(frames, int64_t(half.size()), rows, cols);
    for (size_t f = 0; f < half.size(); ++f) {
        CopyFrameInto(half, int(f), frames, int(f), 0, 0);
        for (int r = 0; r < rows; ++r) {
            auto& row = frames[f][size_t(r)];
            const auto& src = half[f][size_t(r)];
            // For 6 columns h is 3, and columns 3–5 take half columns 2–0.
            for (int k = 0; k < h; ++k)
                row[size_t(odd ? h + 1 + k : h + k)] = src[size_t(h - 1 - k)];
        }
    }
}

// ---------------------------------------------------------------- appending

int AppendFrames(IBeatSequence& beats, const TFrameArray& frames, const QRect& area) {
    // A sequence without beats, such as TAreaBeats, takes none and 0 is returned.
    if (!beats.HasBeats()) return 0;
    const QRect grid = RectLTRB(0, 0, beats.Cols() - 1, beats.Rows() - 1);
    // The area is clipped to the grid, while frame cells still index from the area's top-left;
    // e.g. an area starting at column −2 puts frame column 2 into grid column 0.
    const QRect r = area.intersected(grid);
    int appended = 0;
    for (const auto& frame : frames) {
        auto beat = beats.NewBeat();
        // A null new beat stops the loop; the return value counts only the beats inserted.
        if (!beat) break;
        // An area wholly outside the grid still appends one beat per frame, each left as NewBeat
        // made it.
        for (int row = r.top(); row <= r.bottom() && !r.isEmpty(); ++row) {
            const size_t fr = size_t(row - area.top());
            if (fr >= frame.size()) break;
            for (int col = r.left(); col <= r.right(); ++col) {
                const size_t fc = size_t(col - area.left());
                if (fc >= frame[fr].size()) break;
                beat->SetColor(row, col, frame[fr][fc]);
            }
        }
        // Inserting after the last index appends, so the beats keep the frames' order.
        beats.InsertAfter(beats.BeatCount() - 1, std::move(beat));
        ++appended;
    }
    return appended;
}
