/*
 * Generates animated colour patterns on a layer's beats, and copies, pastes, mirrors and flips
 * rectangular blocks across runs of beats. Each pattern goes through RunPattern, which checks the
 * layer, colours, direction and rectangle, notes where the new beats begin and then runs a body.
 * The body calls Band to push the colours through one row or column, Stagger to replay that band
 * on the neighbouring lines with growing delays, and PasteSection with mirrored or flipped copies
 * to fill the other half of the rectangle. BandStart is the shared state: Band sets it, and the
 * callers read it right after Band returns.
 */
#include "studio/grid/FrameAuto.h"

#include "studio/grid/VexoActionUnit.h"

#include <algorithm>
#include <climits>

namespace {

// Gives the size of the larger half when a span is split in two: 5 gives 3 and 4 gives 2, so for
// an odd span the two halves built from it share the middle row or column.
int CeilHalf(int n) {
    return (n + 1) / 2;
}

/// Puts the block into the rectangle of the beat as it is, mirrored or flipped; with
/// `transparent`, block cells equal to the transparent colour are skipped.
void PutBlock(const TCellBlock& block, IBeat& beat, const QRect& rect, TBlockOrientation orientation,
              bool transparent, uint32_t transparentColour) {
    // Flipped reverses the source row and Mirrored reverses the source column. With h = 4,
    // destination row 0 takes block row 3; with AsIs both indices stay as they are.
    const int h = block.Rows, w = block.Cols;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sy = orientation == TBlockOrientation::Flipped ? h - 1 - y : y;
            const int sx = orientation == TBlockOrientation::Mirrored ? w - 1 - x : x;
            const uint32_t colour = block.Get(sy, sx);
            // A skipped cell keeps whatever colour the beat already has there.
            if (transparent && colour == transparentColour) continue;
            beat.SetColor(rect.top() + y, rect.left() + x, colour);
        }
}

// Reads the rectangle row by row into a block of height by width. QRect's right and bottom are
// inclusive, so the loops run up to them and the cell count equals Rows times Cols, which
// PasteSection checks.
TCellBlock ReadBlock(const IBeat& beat, const QRect& rect) {
    TCellBlock block;
    block.Rows = rect.height();
    block.Cols = rect.width();
    block.Cells.reserve(size_t(block.Rows) * size_t(block.Cols));
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            block.Cells.push_back(beat.GetColor(y, x));
    return block;
}

} // namespace

// A rectangle is valid when TMoveColorAction's CheckRect accepts it for this layer; the operations
// here do nothing when it fails.
bool TFrameAuto::RectInside(const QRect& rect) const {
    return TMoveColorAction(Layer).CheckRect(rect);
}

// Runs a pattern body with n0, the beat count before the pattern and so the index of its first new
// beat, and n1, the index of the last existing beat (0 when there is none). A direction outside 0
// to 3, empty colours or an invalid rectangle leave the layer untouched.
template <class Body>
void TFrameAuto::RunPattern(const QRect& rect, const std::vector<uint32_t>& colours, int direction,
                            Body body) {
    if (!Layer || !Layer->HasBeats() || colours.empty() || direction < 0 || direction > 3 ||
        !RectInside(rect))
        return;
    const int n0 = Layer->BeatCount();
    const int n1 = std::max(n0 - 1, 0);
    body(n0, n1);
    // An empty run of beats got a black starting beat for the first band; it is not part of
    // the pattern.
    if (n0 == 0 && Layer->BeatCount() > 0) Layer->DeleteBeat(0);
}

// ---------------------------------------------------------------------------------------------
// Section operations

TBlockSection TFrameAuto::CopyBlock(int start, int count, const QRect& rect) const {
    // Takes one block per beat for count beats from start, clipped to the beats that exist. A
    // negative start is raised to 0, and start + count is summed in 64 bits so it cannot wrap.
    // Null beats are left out, so the section can hold fewer than count blocks.
    TBlockSection section;
    if (!Layer || !RectInside(rect)) return section;
    for (int i = std::max(start, 0); i < Layer->BeatCount() && int64_t(i) < int64_t(start) + count; ++i)
        if (auto beat = Layer->Beat(i)) section.push_back(ReadBlock(*beat, rect));
    return section;
}

// Pastes the blocks onto consecutive beats, times repetitions back to back, each starting k =
// section size beats after the previous one. The whole call is refused unless every block has the
// rectangle's size and a full set of cells.
void TFrameAuto::PasteSection(int start, const QRect& rect, const TBlockSection& section, int times,
                              TBlockOrientation orientation, bool transparent, uint32_t transparentColour) {
    if (!Layer || section.empty() || !RectInside(rect)) return;
    for (const TCellBlock& block : section)
        if (block.Rows != rect.height() || block.Cols != rect.width() ||
            block.Cells.size() != size_t(block.Rows) * size_t(block.Cols))
            return;
    const int64_t k = int64_t(section.size());
    for (int i = 0; i < times; ++i) {
        const int n = Layer->BeatCount();
        // e = start + i·k is computed in 64 bits; once it leaves the int range, this repetition
        // and the ones after it are dropped.
        const int64_t e = int64_t(start) + i * k;
        if (e < 0 || e > INT_MAX) return;
        // f is the number of beats after e. With 10 beats and k = 3, start 5 gives f = 4, so beats
        // 5 to 7 are overwritten in place; start 8 gives f = 1, so beats 8 and 9 take blocks 0 and
        // 1 and block 2 goes onto one new beat.
        const int64_t f = std::max<int64_t>(n - e - 1, 0);
        if (k <= f) {
            for (int64_t j = 0; j < k; ++j)
                PutBlock(section[size_t(j)], *Layer->Beat(int(e + j)), rect, orientation, transparent,
                         transparentColour);
            continue;
        }
        // When f is 0, meaning e is the last beat or lies beyond it, nothing is overwritten and
        // all k blocks go onto new beats after the current end, not at e.
        if (f > 0)
            for (int64_t j = 0; j <= f; ++j)
                PutBlock(section[size_t(j)], *Layer->Beat(int(e + j)), rect, orientation, transparent,
                         transparentColour);
        // The beats past the end are copies of the last beat as it stands now.
        const std::unique_ptr<IBeat> last = n > 0 ? Layer->Beat(n - 1)->Clone() : Layer->NewBeat();
        // Each appended beat of this repetition is cloned from the same snapshot and pasted
        // opaque; transparency applies only to beats that already existed.
        for (int64_t j = f > 0 ? f + 1 : 0; j < k; ++j) {
            auto beat = last->Clone();
            PutBlock(section[size_t(j)], *beat, rect, orientation, false, 0);
            Layer->InsertAfter(Layer->BeatCount() - 1, std::move(beat));
        }
    }
}

// Mirrors or flips the rectangle inside each beat from start to the end. The block is read out
// first because writing in place would overwrite cells before they are read. With transparent, a
// cell whose new colour would be 0 keeps its old colour.
void TFrameAuto::InPlace(int start, const QRect& rect, TBlockOrientation orientation, bool transparent) {
    if (!Layer || !RectInside(rect)) return;
    for (int i = std::max(start, 0); i < Layer->BeatCount(); ++i) {
        auto beat = Layer->Beat(i);
        const TCellBlock block = ReadBlock(*beat, rect);
        PutBlock(block, *beat, rect, orientation, transparent, 0);
    }
}

void TFrameAuto::MirrorFrom(int start, const QRect& rect, bool transparent) {
    InPlace(start, rect, TBlockOrientation::Mirrored, transparent);
}

void TFrameAuto::FlipFrom(int start, const QRect& rect, bool transparent) {
    InPlace(start, rect, TBlockOrientation::Flipped, transparent);
}

// ---------------------------------------------------------------------------------------------
// Bands and compound moves

TBlockSection TFrameAuto::Band(const QRect& line, const std::vector<uint32_t>& colours, bool across) {
    if (!Layer || !Layer->HasBeats() || colours.empty() || !RectInside(line)) return {};
    // With no beats, a fresh beat is inserted at the front to push from; otherwise the pushes
    // start from the current last beat. In both cases BandStart holds that starting beat's index.
    if (Layer->BeatCount() == 0) {
        Layer->InsertAfter(-1, Layer->NewBeat());
        BandStart = 0;
    } else {
        BandStart = Layer->BeatCount() - 1;
    }
    TMoveColorAction mover(Layer);
    const int64_t k = int64_t(colours.size());
    const int64_t length = across ? line.width() : line.height();
    const int64_t pushes = std::max(k, length) + std::min(k, length);
    for (int64_t i = 0; i < pushes; ++i) {
        const uint32_t colour = i < k ? colours[size_t(i)] : 0;
        // The last index is read again before each push, so every push works from whatever beat is
        // last at that moment.
        const int last = Layer->BeatCount() - 1;
        if (across)
            mover.PushFromLeft(last, line, colour);
        else
            mover.PushFromTop(last, line, colour);
    }
    // BandStart moves past the starting beat, so both it and the returned copy begin with the beat
    // after it. The count is capped at INT_MAX, and CopyBlock clips it to the beats that exist.
    BandStart += 1;
    return CopyBlock(BandStart, int(std::min<int64_t>(pushes, INT_MAX)), line);
}

TBlockSection TFrameAuto::BandAcross(const QRect& row, const std::vector<uint32_t>& colours) {
    return Band(row, colours, true);
}

TBlockSection TFrameAuto::BandDown(const QRect& column, const std::vector<uint32_t>& colours) {
    return Band(column, colours, false);
}

// Replays the band on each other row (rows) or column of rect, delayed by step beats per line of
// distance from the band's line. That line is the first one when forward and the last one
// otherwise, and it is skipped. Example: start 10, step 2, rows 3 to 6, forward puts row 4 at 12,
// row 5 at 14 and row 6 at 16.
void TFrameAuto::Stagger(int start, const TBlockSection& band, int step, bool rows, bool forward,
                         const QRect& rect) {
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    auto paste = [&](int64_t delay, const QRect& line) {
        // A start beat outside the int range, which a negative step or a large delay can produce,
        // skips that line.
        const int64_t at = int64_t(start) + int64_t(step) * delay;
        if (at < 0 || at > INT_MAX) return;
        PasteSection(int(at), line, band, 1, TBlockOrientation::AsIs);
    };
    if (rows) {
        if (forward)
            for (int y = t + 1; y <= b; ++y)
                paste(y - t, RectLTRB(l, y, r, y));
        else
            for (int y = b - 1; y >= t; --y)
                paste(b - y, RectLTRB(l, y, r, y));
    } else {
        if (forward)
            for (int x = l + 1; x <= r; ++x)
                paste(x - l, RectLTRB(x, t, x, b));
        else
            for (int x = r - 1; x >= l; --x)
                paste(r - x, RectLTRB(x, t, x, b));
    }
}

// Builds the band on the bottom row of the top half, staggers it upwards through that half, then
// copies the top half's beats from BandStart on and pastes them flipped onto the bottom half. With
// height 5, h2 = 3, so the halves share the middle row and the band runs along it. The copy count
// is taken after Stagger, so beats it appended are copied too.
void TFrameAuto::VMoveRight(const QRect& rect, const std::vector<uint32_t>& colours, int step) {
    const int h2 = CeilHalf(rect.height());
    const QRect top = RectLTRB(rect.left(), rect.top(), rect.right(), rect.top() + h2 - 1);
    const QRect bottom = RectLTRB(rect.left(), rect.bottom() - h2 + 1, rect.right(), rect.bottom());
    const TBlockSection band =
        BandAcross(RectLTRB(rect.left(), top.bottom(), rect.right(), top.bottom()), colours);
    if (band.empty()) return;
    Stagger(BandStart, band, step, true, false, top);
    PasteSection(BandStart, bottom, CopyBlock(BandStart, Layer->BeatCount() - BandStart, top), 1,
                 TBlockOrientation::Flipped);
}

// Works like VMoveRight turned a quarter. The band runs down the first column of the right half
// and is staggered rightwards through it, and the right half is then pasted mirrored onto the
// left.
void TFrameAuto::VMoveDown(const QRect& rect, const std::vector<uint32_t>& colours, int step) {
    const int w2 = CeilHalf(rect.width());
    const QRect right = RectLTRB(rect.right() - w2 + 1, rect.top(), rect.right(), rect.bottom());
    const QRect left = RectLTRB(rect.left(), rect.top(), rect.left() + w2 - 1, rect.bottom());
    const TBlockSection band =
        BandDown(RectLTRB(right.left(), rect.top(), right.left(), rect.bottom()), colours);
    if (band.empty()) return;
    Stagger(BandStart, band, step, false, true, right);
    PasteSection(BandStart, left, CopyBlock(BandStart, Layer->BeatCount() - BandStart, right), 1,
                 TBlockOrientation::Mirrored);
}

// ---------------------------------------------------------------------------------------------
// Patterns
//
// The in-place mirrors and flips that follow a pattern start at N0, the first new beat, so
// that the user's last existing beat is never changed: the patterns keep no undo record.

void TFrameAuto::UpperQuad(const QRect& rect, const std::vector<uint32_t>& colours, int step, int direction) {
    Quad(rect, colours, step, direction, true);
}

void TFrameAuto::LowerQuad(const QRect& rect, const std::vector<uint32_t>& colours, int step, int direction) {
    Quad(rect, colours, step, direction, false);
}

// Directions 0 and 1 run the band along a row and stagger it over the other rows: downwards from
// the top row when upper, upwards from the bottom row otherwise. Directions 2 and 3 do the same
// with columns. Afterwards, 1 mirrors and 3 flips every beat from n0 on.
void TFrameAuto::Quad(const QRect& rect, const std::vector<uint32_t>& colours, int step, int direction,
                      bool upper) {
    RunPattern(rect, colours, direction, [&](int n0, int) {
        if (direction <= 1) {
            // The band starts on the top row (upper) or the bottom row (lower).
            const int row = upper ? rect.top() : rect.bottom();
            const TBlockSection band = BandAcross(RectLTRB(rect.left(), row, rect.right(), row), colours);
            Stagger(BandStart, band, step, true, upper, rect);
            if (direction == 1) MirrorFrom(n0, rect);
        } else {
            // The band starts on the left column (upper) or the right column (lower).
            const int col = upper ? rect.left() : rect.right();
            const TBlockSection band = BandDown(RectLTRB(col, rect.top(), col, rect.bottom()), colours);
            Stagger(BandStart, band, step, false, upper, rect);
            if (direction == 3) FlipFrom(n0, rect);
        }
    });
}

// Direction 0 or 1 runs VMoveRight over the whole rectangle, and 2 or 3 runs VMoveDown; directions
// 1 and 3 then mirror or flip every beat from n0 on.
void TFrameAuto::VMove(const QRect& rect, const std::vector<uint32_t>& colours, int step, int direction) {
    RunPattern(rect, colours, direction, [&](int n0, int) {
        if (direction <= 1) {
            VMoveRight(rect, colours, step);
            if (direction == 1) MirrorFrom(n0, rect);
        } else {
            VMoveDown(rect, colours, step);
            if (direction == 3) FlipFrom(n0, rect);
        }
    });
}

// The pasted copy is transparent on colour 0, so its zero cells leave the underlying beats as they
// are. Example: n1 = 4 and width 8 put the copy's first beat on beat 12. Direction 3's final flip
// is transparent, while direction 1's final mirror is not.
void TFrameAuto::VFlipBody(const QRect& rect, const std::vector<uint32_t>& colours, int step, int direction,
                           int n0, int n1) {
    if (direction <= 1) {
        VMoveRight(rect, colours, step);
        // The whole run from N1 comes back mirrored, w beats later, over what is there.
        PasteSection(n1 + rect.width(), rect, CopyBlock(n1, Layer->BeatCount() - n1, rect), 1,
                     TBlockOrientation::Mirrored, true, 0);
        if (direction == 1) MirrorFrom(n0, rect);
    } else {
        VMoveDown(rect, colours, step);
        PasteSection(n1 + rect.height(), rect, CopyBlock(n1, Layer->BeatCount() - n1, rect), 1,
                     TBlockOrientation::Flipped, true, 0);
        if (direction == 3) FlipFrom(n0, rect, true);
    }
}

void TFrameAuto::VFlip(const QRect& rect, const std::vector<uint32_t>& colours, int step, int direction) {
    RunPattern(rect, colours, direction,
               [&](int n0, int n1) { VFlipBody(rect, colours, step, direction, n0, n1); });
}

// Runs VFlipBody on the left half (the top half for directions 2 and 3) with direction 0 or 2, so
// no final in-place mirror or flip happens there. It then pastes that half's beats from n0 on,
// mirrored onto the right half or flipped onto the bottom. Directions 1 and 3 take the same path
// as 0 and 2.
void TFrameAuto::VDoubleFlip(const QRect& rect, const std::vector<uint32_t>& colours, int step,
                             int direction) {
    RunPattern(rect, colours, direction, [&](int n0, int n1) {
        if (direction <= 1) {
            const int w2 = CeilHalf(rect.width());
            const QRect left = RectLTRB(rect.left(), rect.top(), rect.left() + w2 - 1, rect.bottom());
            const QRect right = RectLTRB(rect.right() - w2 + 1, rect.top(), rect.right(), rect.bottom());
            VFlipBody(left, colours, step, 0, n0, n1);
            PasteSection(n0, right, CopyBlock(n0, Layer->BeatCount() - n0, left), 1,
                         TBlockOrientation::Mirrored);
        } else {
            const int h2 = CeilHalf(rect.height());
            const QRect top = RectLTRB(rect.left(), rect.top(), rect.right(), rect.top() + h2 - 1);
            const QRect bottom = RectLTRB(rect.left(), rect.bottom() - h2 + 1, rect.right(), rect.bottom());
            VFlipBody(top, colours, step, 2, n0, n1);
            PasteSection(n0, bottom, CopyBlock(n0, Layer->BeatCount() - n0, top), 1,
                         TBlockOrientation::Flipped);
        }
    });
}

// The V move runs in the right half (the bottom half for directions 2 and 3) and is then pasted
// mirrored onto the left half (flipped onto the top). Example: width 6 gives w2 = 3, a right half
// of columns l+3 to l+5 and a band area of columns l+2 to l+5.
void TFrameAuto::RadiateOut(const QRect& rect, const std::vector<uint32_t>& colours, int step,
                            int direction) {
    RunPattern(rect, colours, direction, [&](int n0, int) {
        if (direction <= 1) {
            const int w2 = CeilHalf(rect.width());
            const QRect left = RectLTRB(rect.left(), rect.top(), rect.left() + w2 - 1, rect.bottom());
            const QRect right = RectLTRB(rect.right() - w2 + 1, rect.top(), rect.right(), rect.bottom());
            // With an even width the band runs over one more column, on the left of the right half.
            const QRect area = rect.width() % 2 == 0
                                   ? RectLTRB(right.left() - 1, rect.top(), rect.right(), rect.bottom())
                                   : right;
            VMoveRight(area, colours, step);
            PasteSection(n0, left, CopyBlock(n0, Layer->BeatCount() - n0, right), 1,
                         TBlockOrientation::Mirrored);
        } else {
            const int h2 = CeilHalf(rect.height());
            const QRect top = RectLTRB(rect.left(), rect.top(), rect.right(), rect.top() + h2 - 1);
            const QRect bottom = RectLTRB(rect.left(), rect.bottom() - h2 + 1, rect.right(), rect.bottom());
            VMoveDown(bottom, colours, step);
            PasteSection(n0, top, CopyBlock(n0, Layer->BeatCount() - n0, bottom), 1,
                         TBlockOrientation::Flipped);
        }
    });
}

// The reverse of RadiateOut: the V move runs in the left or top half, and every beat from n0 on is
// pasted mirrored onto the right half or flipped onto the bottom.
void TFrameAuto::ContractIn(const QRect& rect, const std::vector<uint32_t>& colours, int step,
                            int direction) {
    RunPattern(rect, colours, direction, [&](int n0, int) {
        if (direction <= 1) {
            const int w2 = CeilHalf(rect.width());
            const QRect left = RectLTRB(rect.left(), rect.top(), rect.left() + w2 - 1, rect.bottom());
            const QRect right = RectLTRB(rect.right() - w2 + 1, rect.top(), rect.right(), rect.bottom());
            VMoveRight(left, colours, step);
            PasteSection(n0, right, CopyBlock(n0, Layer->BeatCount() - n0, left), 1,
                         TBlockOrientation::Mirrored);
        } else {
            const int h2 = CeilHalf(rect.height());
            const QRect top = RectLTRB(rect.left(), rect.top(), rect.right(), rect.top() + h2 - 1);
            const QRect bottom = RectLTRB(rect.left(), rect.bottom() - h2 + 1, rect.right(), rect.bottom());
            VMoveDown(top, colours, step);
            PasteSection(n0, bottom, CopyBlock(n0, Layer->BeatCount() - n0, top), 1,
                         TBlockOrientation::Flipped);
        }
    });
}
