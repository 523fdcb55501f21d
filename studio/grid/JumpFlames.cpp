/*
 * Builds jumping-flame frames for an area. Begin resets the run and sizes the frames, then a
 * line-assignment routine gives each line its own cursor or a copy of another line's, and Paint
 * advances the cursors and draws the bars. Each cursor owns a copy of the generator's state.
 * GenerateLine advances the shared generator past everything that line will draw, so the lines
 * draw consecutive stretches of the random sequence. Lines without a cursor stay unpainted.
 */
#include "studio/grid/JumpFlames.h"

#include <algorithm>

TJumpFlames::TJumpFlames(TRandom& random, std::vector<TColor> palette, TColor capColor)
    : FRandom(random), FPalette(std::move(palette)), FCapColor(capColor) {}

bool TJumpFlames::Begin(const TGridRect& area, int beats, bool byRow, bool isNew, bool cap,
                        TFrameArray& frames) {
    // The cursors are reset before any early return, so a failed Begin leaves no cursors from an
    // earlier run for Paint.
    FCursors.clear();
    FLineCursor.clear();
    frames.clear();
    if (FPalette.empty() || area.IsEmpty() || beats <= 0) return false;
    TAutoProgram::SizeFrames(frames, beats, area.Height(), area.Width());
    FBeats = beats;
    FByRow = byRow;
    FNew = isNew;
    FCap = cap;
    FLength = byRow ? area.Width() : area.Height();
    FLines = byRow ? area.Height() : area.Width();
    // Limits the peak so that the bar fits the line and every palette index j < Height exists. For
    // example, a line of 8 cells with 5 colours gives peaks 0..4 and heights up to 5. The value is
    // at least 1 because both the area and the palette are non-empty here.
    FHighest = int(std::min<int64_t>(FLength, int64_t(FPalette.size())));
    FLineCursor.assign(size_t(FLines), -1);
    return true;
}

TJumpFlames::TFlameFrame TJumpFlames::NextFrame(TFlameCursor& c) const {
    // Height sequences for a peak of 2: the old kind shows 1, 2, 3, 3, 2, 1, 0, and the new kind
    // shows 3, 2, 1, 0. After 0 the peak is reset to -1, so the next call starts a new cycle.
    if (c.Peak < 0) {
        // A new cycle: the peak h in 0 .. M - 1; the old kinds rise from 1 to h + 1 first, the
        // new kinds start falling at h + 1.
        c.Peak = c.Rng.Random(FHighest);
        c.Rising = !FNew;
        c.Height = FNew ? c.Peak + 1 : 1;
    }
    TFlameFrame out{c.Height, false};
    if (c.Rising) {
        // The peak is shown once rising and once more as the first falling frame.
        if (c.Height == c.Peak + 1)
            c.Rising = false;
        else
            ++c.Height;
    } else {
        // Height < L − 1 keeps the cap cell, L − Height − 2, at index 0 or above.
        out.Cap = FCap && c.Height < FLength - 1;
        if (c.Height == 0)
            c.Peak = -1;
        else
            --c.Height;
    }
    return out;
}

void TJumpFlames::GenerateLine(int p, bool reseed) {
    if (p < 0 || p >= FLines) return;
    if (reseed && ReseedFromClock) FRandom.Randomize();
    TFlameCursor cursor;
    cursor.Rng.SetSeed(FRandom.GetSeed());
    // The line draws its whole run of frames from the generator before the next line starts:
    // run it through once so that the next line starts where this one ends.
    TFlameCursor probe = cursor;
    // This runs FBeats + WarmUp frames, the same count Paint consumes, so the generator lands
    // exactly where this line's cursor will finish.
    for (int f = 0; f < FBeats + WarmUp; ++f)
        NextFrame(probe);
    FRandom.SetSeed(probe.Rng.GetSeed());
    FLineCursor[size_t(p)] = int(FCursors.size());
    FCursors.push_back(cursor);
}

void TJumpFlames::CopyLine(int from, int to) {
    if (from < 0 || from >= FLines || to < 0 || to >= FLines) return;
    // Both lines point at the same cursor, so Paint advances it once per frame and the two lines
    // show identical flames.
    FLineCursor[size_t(to)] = FLineCursor[size_t(from)];
}

void TJumpFlames::AlternateLines(bool allLines) {
    for (int p = 0; p < FLines; p += 2)
        GenerateLine(p, true);
    if (allLines)
        for (int p = 1; p < FLines; p += 2)
            GenerateLine(p, true);
}

void TJumpFlames::EveryLine(bool reseedEach) {
    if (FByRow) {
        AlternateLines(true);
        return;
    }
    for (int p = 0; p < FLines; ++p)
        GenerateLine(p, reseedEach);
}

void TJumpFlames::Paint(TFrameArray& frames) {
    for (int f = 0; f < WarmUp; ++f)
        for (TFlameCursor& c : FCursors)
            NextFrame(c);
    // Each cursor is advanced once per frame, and all lines that share it read the same result.
    std::vector<TFlameFrame> now(FCursors.size());
    for (int f = 0; f < FBeats; ++f) {
        for (size_t i = 0; i < FCursors.size(); ++i)
            now[i] = NextFrame(FCursors[i]);
        auto& frame = frames[size_t(f)];
        for (int p = 0; p < FLines; ++p) {
            const int ci = FLineCursor[size_t(p)];
            if (ci < 0) continue;
            const TFlameFrame& fr = now[size_t(ci)];
            // Cell i of line p (i counts from the top of a column or the left of a row).
            auto set = [&](int i, TColor colour) {
                if (FByRow)
                    frame[size_t(p)][size_t(i)] = colour;
                else
                    frame[size_t(i)][size_t(p)] = colour;
            };
            // The bar fills the last Height cells, with colour 0 at the tip. For L = 6 and Height
            // 2, cell 4 gets colour 0 and cell 5 gets colour 1.
            for (int j = 0; j < fr.Height; ++j)
                set(FLength - fr.Height + j, FPalette[size_t(j)]);
            if (fr.Cap) set(FLength - fr.Height - 2, FCapColor);
        }
    }
}

void TJumpFlames::FlamesByColumn(const TGridRect& area, int beats, bool isNew, bool cap, bool allLines,
                                 TFrameArray& frames) {
    if (!Begin(area, beats, false, isNew, cap, frames)) return;
    AlternateLines(allLines);
    Paint(frames);
}

void TJumpFlames::FlamesByRow(const TGridRect& area, int beats, bool isNew, bool cap, bool allLines,
                              TFrameArray& frames) {
    if (!Begin(area, beats, true, isNew, cap, frames)) return;
    AlternateLines(allLines);
    Paint(frames);
}

void TJumpFlames::CustomFlamesByColumn(const TGridRect& area, int beats, int unlit, int lit, bool isNew,
                                       bool cap, TFrameArray& frames) {
    if (!Begin(area, beats, false, isNew, cap, frames)) return;
    // One seed for every column of the run.
    if (ReseedFromClock) FRandom.Randomize();
    CopiedGroups(unlit, lit, false);
    Paint(frames);
}

void TJumpFlames::CustomFlamesByRow(const TGridRect& area, int beats, int unlit, int lit, bool isNew,
                                    bool cap, TFrameArray& frames) {
    if (!Begin(area, beats, true, isNew, cap, frames)) return;
    CopiedGroups(unlit, lit, true);
    Paint(frames);
}

void TJumpFlames::CopiedGroups(int unlit, int lit, bool reseedEach) {
    if (unlit < 0) {
        EveryLine(reseedEach);
        return;
    }
    // A group needs at least one lit line, so the period is at least 1.
    const int a = std::max(lit, 1);
    // The period is computed in 64 bits, so a large unlit count cannot overflow it.
    const int64_t period = int64_t(a) + unlit;
    for (int64_t p = 0; p < FLines; p += period) {
        GenerateLine(int(p), reseedEach);
        // The copied lines stop at the last line of the area, even when a group runs past it.
        for (int64_t q = p + 1; q < std::min<int64_t>(p + a, FLines); ++q)
            CopyLine(int(p), int(q));
    }
}

void TJumpFlames::IndependentGroupsByColumn(const TGridRect& area, int beats, int unlit, int lit, bool isNew,
                                            bool cap, TFrameArray& frames) {
    if (!Begin(area, beats, false, isNew, cap, frames)) return;
    IndependentGroups(unlit, lit);
    Paint(frames);
}

void TJumpFlames::IndependentGroupsByRow(const TGridRect& area, int beats, int unlit, int lit, bool isNew,
                                         bool cap, TFrameArray& frames) {
    if (!Begin(area, beats, true, isNew, cap, frames)) return;
    IndependentGroups(unlit, lit);
    Paint(frames);
}

void TJumpFlames::IndependentGroups(int unlit, int lit) {
    // Unlike CopiedGroups, an unlit count of 0 also gives every line a flame of its own.
    if (unlit <= 0) {
        EveryLine(true);
        return;
    }
    const int64_t a = std::max(lit, 1), period = a + unlit;
    for (int p = 0; p < FLines; ++p)
        if (p % period < a) GenerateLine(p, true);
}
