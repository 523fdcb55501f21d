/*
 * Generates moving colour patterns over a rectangle of a layer's cells by adding beats. Each
 * pattern first builds a band: the colours, then as many zero colours as the line has cells, are
 * pushed one per push into a single row or column of the last beat. The beats from StartBeat on
 * are then copied out for that line. Replicate pastes the band into the remaining rows or columns,
 * each delay beats later per step of distance. CopyOver, MirrorGenerated and FlipGenerated reflect
 * the result into other parts. The public dispatchers run Ready first. Band sets StartBeat and
 * every later step reads it, so a band must be built first.
 */
#include "forge/FrameAutoUnit.h"

#include <algorithm>
#include <climits>

#include "studio/grid/FrameAuto.h"
#include "studio/grid/VexoActionUnit.h"

namespace forge {

namespace {

// Half of n rounded up: 7 gives 4, 6 gives 3.
int CeilHalf(int n) {
    return (n + 1) / 2;
}

} // namespace

bool TFrameAuto::Ready(const QRect& r, const std::vector<TColor>& colours, int delay, int type) const {
    // The type must lie in 0 to 3 and the layer must hold at least one beat. For example, delay 4
    // over a 10 by 6 rectangle gives a farthest delay of 40, which must not exceed MaxReach.
    if (!Layer || Layer->FrameCount() < 1 || colours.empty() || delay < 0 || type < 0 || type > 3)
        return false;
    // The rectangle must lie wholly inside the grid.
    if (r.isEmpty() || r.left() < 0 || r.top() < 0 || r.right() >= Layer->Cols() ||
        r.bottom() >= Layer->Rows())
        return false;
    // The delays of the farthest line must stay within reach: a paste beyond the last beat first
    // fills the gap with beats.
    return int64_t(delay) * std::max(r.width(), r.height()) <= MaxReach;
}

// ---------------------------------------------------------------- bands and replication

TFrameList TFrameAuto::Band(const QRect& line, const std::vector<TColor>& colours, bool across) {
    TFrameList band;
    if (!Layer || Layer->FrameCount() < 1 || colours.empty()) return band;
    TMoveColorAction mover(Layer);
    // A line the mover rejects yields an empty band, which every caller treats as failure.
    if (!mover.CheckRect(line)) return band;
    const int64_t k = int64_t(colours.size());
    const int64_t length = across ? line.width() : line.height();
    // A placeholder beat is replaced by the first push, which therefore is the start beat.
    StartBeat = Layer->FrameCount() - 1;
    if (!Layer->Placeholder()) ++StartBeat;
    // Max plus min is simply colours plus length. So 3 colours on a 5-cell line give 8 pushes: the
    // first 3 carry the colours and the other 5 carry colour 0.
    const int64_t pushes = std::max(k, length) + std::min(k, length);
    for (int64_t i = 0; i < pushes; ++i) {
        const TColor colour = i < k ? colours[size_t(i)] : 0;
        // Read afresh on every pass, so each push works on whatever beat is last at that moment.
        const int last = Layer->FrameCount() - 1;
        if (across)
            mover.PushFromLeft(last, line, colour);
        else
            mover.PushFromTop(last, line, colour);
    }
    // Copies only the line's cells, from every beat between StartBeat and the end.
    Layer->CopyBlock(StartBeat, Layer->FrameCount() - StartBeat, line, band);
    return band;
}

TFrameList TFrameAuto::RowBand(const QRect& r, const std::vector<TColor>& colours) {
    return Band(CellRect(r.left(), r.top(), r.right(), r.top()), colours, true);
}

TFrameList TFrameAuto::ColumnBand(const QRect& r, const std::vector<TColor>& colours) {
    return Band(CellRect(r.left(), r.top(), r.left(), r.bottom()), colours, false);
}

void TFrameAuto::Replicate(const TFrameList& band, int delay, bool vertical, bool forward, const QRect& r) {
    if (!Layer || band.empty()) return;
    const auto paste = [&](int distance, const QRect& line) {
        // Computed in 64 bits: StartBeat 5, delay 3 and distance 2 give beat 11. Targets below 0
        // or above INT_MAX are skipped.
        const int64_t at = int64_t(StartBeat) + int64_t(delay) * distance;
        if (at < 0 || at > INT_MAX) return;
        Layer->PasteOver(int(at), band, line, false, 0);
    };
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    // The band's own row or column is skipped and distance counts from it. Forward runs from the
    // top or left edge and backward from the bottom or right edge, so each further line starts
    // delay beats later.
    if (vertical && forward)
        for (int row = t + 1; row <= b; ++row)
            paste(row - t, CellRect(l, row, rt, row));
    else if (vertical)
        for (int row = b - 1; row >= t; --row)
            paste(b - row, CellRect(l, row, rt, row));
    else if (forward)
        for (int col = l + 1; col <= rt; ++col)
            paste(col - l, CellRect(col, t, col, b));
    else
        for (int col = rt - 1; col >= l; --col)
            paste(rt - col, CellRect(col, t, col, b));
}

void TFrameAuto::CopyOver(const QRect& from, const QRect& to, bool mirrored) {
    TFrameList list;
    // Takes every generated beat of from and pastes it at StartBeat into to, through either the
    // mirrored or the flipped paste.
    Layer->CopyBlock(StartBeat, Layer->FrameCount() - StartBeat, from, list);
    if (mirrored)
        Layer->PasteOverMirrored(StartBeat, list, to, false, 0);
    else
        Layer->PasteOverFlipped(StartBeat, list, to, false, 0);
}

// In place and beat by beat through the shared fills: an overwrite paste of a single beat from
// the last beat on would append a beat instead.
void TFrameAuto::MirrorGenerated(const QRect& r) {
    ::TFrameAuto shared;
    // The shared generator of the global namespace works on the same layer and reflects the
    // rectangle from StartBeat on.
    shared.Layer = Layer;
    shared.MirrorFrom(StartBeat, r);
}

void TFrameAuto::FlipGenerated(const QRect& r) {
    ::TFrameAuto shared;
    shared.Layer = Layer;
    shared.FlipFrom(StartBeat, r);
}

// ---------------------------------------------------------------- basic patterns

bool TFrameAuto::WaveDown(const QRect& r, const std::vector<TColor>& colours, int delay) {
    // Band from the top row, replicated downwards over the remaining rows.
    const TFrameList band = RowBand(r, colours);
    if (band.empty()) return false;
    Replicate(band, delay, true, true, r);
    return true;
}

bool TFrameAuto::WaveUp(const QRect& r, const std::vector<TColor>& colours, int delay) {
    // Band from the bottom row, replicated upwards.
    const TFrameList band = RowBand(CellRect(r.left(), r.bottom(), r.right(), r.bottom()), colours);
    if (band.empty()) return false;
    Replicate(band, delay, true, false, r);
    return true;
}

bool TFrameAuto::WaveRight(const QRect& r, const std::vector<TColor>& colours, int delay) {
    const TFrameList band = ColumnBand(r, colours);
    if (band.empty()) return false;
    Replicate(band, delay, false, true, r);
    return true;
}

bool TFrameAuto::WaveLeft(const QRect& r, const std::vector<TColor>& colours, int delay) {
    const TFrameList band = ColumnBand(CellRect(r.right(), r.top(), r.right(), r.bottom()), colours);
    if (band.empty()) return false;
    Replicate(band, delay, false, false, r);
    return true;
}

bool TFrameAuto::RowsFromCentre(const QRect& r, const std::vector<TColor>& colours, int delay) {
    // The upper of two middle rows: top 0 with height 5 gives row 2, and height 4 gives row 1.
    const int middle = r.top() + (r.height() - 1) / 2;
    const TFrameList band = RowBand(CellRect(r.left(), middle, r.right(), middle), colours);
    if (band.empty()) return false;
    const QRect upper = CellRect(r.left(), r.top(), r.right(), middle);
    Replicate(band, delay, true, false, upper);
    // The upper half, replicated upwards from the middle, is flipped onto rows from top plus
    // height/2 to bottom. Height 5 gives rows 2 to 4, sharing the middle row; height 4 gives rows
    // 2 to 3.
    CopyOver(upper, CellRect(r.left(), r.top() + r.height() / 2, r.right(), r.bottom()), false);
    return true;
}

bool TFrameAuto::ColumnsFromCentre(const QRect& r, const std::vector<TColor>& colours, int delay) {
    // Middle column: left 0 with width 5 or 4 gives column 2 either way. The right part runs from
    // it to the right edge.
    const int middle = r.left() + r.width() / 2;
    const TFrameList band = ColumnBand(CellRect(middle, r.top(), middle, r.bottom()), colours);
    if (band.empty()) return false;
    const QRect right = CellRect(middle, r.top(), r.right(), r.bottom());
    Replicate(band, delay, false, true, right);
    // Width 5 makes the left target columns 0 to 2 and width 4 makes it columns 0 to 1, each as
    // wide as the right part it mirrors.
    const int leftEnd = r.width() % 2 == 1 ? middle : middle - 1;
    CopyOver(right, CellRect(r.left(), r.top(), leftEnd, r.bottom()), true);
    return true;
}

bool TFrameAuto::CrossOfRows(const QRect& r, const std::vector<TColor>& colours, int delay) {
    if (!RowsFromCentre(r, colours, delay)) return false;
    TFrameList list;
    Layer->CopyBlock(StartBeat, Layer->FrameCount() - StartBeat, r, list);
    // A mirrored second copy of the whole rectangle starts width beats after StartBeat, for
    // example at StartBeat+8 for width 8.
    Layer->PasteOverMirrored(StartBeat + r.width(), list, r, true, 0);
    return true;
}

bool TFrameAuto::CrossOfColumns(const QRect& r, const std::vector<TColor>& colours, int delay) {
    if (!ColumnsFromCentre(r, colours, delay)) return false;
    TFrameList list;
    Layer->CopyBlock(StartBeat, Layer->FrameCount() - StartBeat, r, list);
    // The same as CrossOfRows, but with the flipped paste, offset by the height.
    Layer->PasteOverFlipped(StartBeat + r.height(), list, r, true, 0);
    return true;
}

// ---------------------------------------------------------------- dispatchers

void TFrameAuto::WavesForward(const QRect& r, const std::vector<TColor>& colours, int delay, int type) {
    if (!Ready(r, colours, delay, type)) return;
    // Types 0 and 1 use rows, 2 and 3 use columns. The mirror or flip runs only when generation
    // succeeded.
    if (type <= 1) {
        if (WaveDown(r, colours, delay) && type == 1) MirrorGenerated(r);
    } else {
        if (WaveRight(r, colours, delay) && type == 3) FlipGenerated(r);
    }
}

void TFrameAuto::WavesBackward(const QRect& r, const std::vector<TColor>& colours, int delay, int type) {
    if (!Ready(r, colours, delay, type)) return;
    if (type <= 1) {
        if (WaveUp(r, colours, delay) && type == 1) MirrorGenerated(r);
    } else {
        if (WaveLeft(r, colours, delay) && type == 3) FlipGenerated(r);
    }
}

void TFrameAuto::FromCentre(const QRect& r, const std::vector<TColor>& colours, int delay, int type) {
    if (!Ready(r, colours, delay, type)) return;
    if (type <= 1) {
        if (RowsFromCentre(r, colours, delay) && type == 1) MirrorGenerated(r);
    } else {
        if (ColumnsFromCentre(r, colours, delay) && type == 3) FlipGenerated(r);
    }
}

void TFrameAuto::Cross(const QRect& r, const std::vector<TColor>& colours, int delay, int type) {
    if (!Ready(r, colours, delay, type)) return;
    if (type <= 1) {
        if (CrossOfRows(r, colours, delay) && type == 1) MirrorGenerated(r);
    } else {
        if (CrossOfColumns(r, colours, delay) && type == 3) FlipGenerated(r);
    }
}

void TFrameAuto::CrossHalves(const QRect& r, const std::vector<TColor>& colours, int delay, int type) {
    if (!Ready(r, colours, delay, type)) return;
    if (type <= 1) {
        // Width 7 gives w2 4. The left part then covers columns left to left+3, and its mirror
        // lands on right-3 to right, sharing the middle column.
        const int w2 = CeilHalf(r.width());
        const QRect left = CellRect(r.left(), r.top(), r.left() + w2 - 1, r.bottom());
        if (CrossOfRows(left, colours, delay))
            CopyOver(left, CellRect(r.right() - w2 + 1, r.top(), r.right(), r.bottom()), true);
    } else {
        // The height is halved with the same upward rounding, and the upper half is flipped onto
        // the bottom h2 rows.
        const int h2 = CeilHalf(r.height());
        const QRect upper = CellRect(r.left(), r.top(), r.right(), r.top() + h2 - 1);
        if (CrossOfColumns(upper, colours, delay))
            CopyOver(upper, CellRect(r.left(), r.bottom() - h2 + 1, r.right(), r.bottom()), false);
    }
}

void TFrameAuto::InwardHalves(const QRect& r, const std::vector<TColor>& colours, int delay, int type) {
    if (!Ready(r, colours, delay, type)) return;
    if (type <= 1) {
        const int w2 = CeilHalf(r.width());
        const QRect left = CellRect(r.left(), r.top(), r.left() + w2 - 1, r.bottom());
        // Like CrossHalves, but each half holds a pattern spreading from its own centre instead of
        // a cross.
        if (RowsFromCentre(left, colours, delay))
            CopyOver(left, CellRect(r.right() - w2 + 1, r.top(), r.right(), r.bottom()), true);
    } else {
        const int h2 = CeilHalf(r.height());
        const QRect upper = CellRect(r.left(), r.top(), r.right(), r.top() + h2 - 1);
        if (ColumnsFromCentre(upper, colours, delay))
            CopyOver(upper, CellRect(r.left(), r.bottom() - h2 + 1, r.right(), r.bottom()), false);
    }
}

void TFrameAuto::OutwardHalves(const QRect& r, const std::vector<TColor>& colours, int delay, int type) {
    if (!Ready(r, colours, delay, type)) return;
    if (type <= 1) {
        const int w2 = CeilHalf(r.width());
        // With left 0 and width 7, w2 is 4 and the part spans columns 3 to 6. Columns 3 to 6 are
        // then mirrored onto columns 0 to 3.
        const QRect part = CellRect(r.left() + w2 - 1, r.top(), r.right(), r.bottom());
        if (RowsFromCentre(part, colours, delay))
            CopyOver(CellRect(r.right() - w2 + 1, r.top(), r.right(), r.bottom()),
                     CellRect(r.left(), r.top(), r.left() + w2 - 1, r.bottom()), true);
    } else {
        // Here the half rounds down: height 7 gives h2 3, so the part spans rows 3 to 6 and is
        // copied flipped onto rows 0 to 3.
        const int h2 = r.height() / 2;
        const QRect part = CellRect(r.left(), r.top() + h2, r.right(), r.bottom());
        if (ColumnsFromCentre(part, colours, delay))
            CopyOver(part, CellRect(r.left(), r.top(), r.right(), r.bottom() - h2), false);
    }
}

} // namespace forge
