#pragma once

#include <cstdint>
#include <vector>

#include "platform/Random.h"
#include "studio/grid/AutoProgram.h"
#include "studio/grid/FrameDataUnit.h"

/// Jumping flames: in every chosen line of an area (a column or a row of cells) a bar of palette
/// colours rises and falls at random heights, like the bars of a sound level meter. Column
/// flames stand in the columns and grow from the bottom edge upward; row flames lie in the rows
/// and grow from the right edge to the left. The result is a frame array of the area's size,
/// one frame per beat, which the editor appends as beats inside the area (`AppendFrames` over
/// either editor's beats, or the editor's own `AddFrames`).
///
/// Every line runs through `beats` + 50 frames; the first 50 are a warm-up, so that the lines are
/// already out of step in the first beat appended. A frame of a line shows a flame of height k:
/// the last k cells of the line with palette colours 0 .. k - 1, colour 0 at the tip; with a cap
/// kind a falling flame also shows the cap colour one free cell beyond its tip.
class TJumpFlames {
public:
    /// The generator is not owned and must outlive the object.
    TJumpFlames(TRandom& random, std::vector<TColor> palette, TColor capColor);

    /// Frames dropped before the first appended beat.
    static constexpr int WarmUp = 50;
    /// When set, each line (or each custom column run) starts from a clock seed; tests clear it
    /// so that the seeded generator runs on from line to line.
    bool ReseedFromClock = true;

    /// Every second line (0, 2, 4, ...) or, with allLines, afterwards also lines 1, 3, 5, ...
    /// The "new" kinds only fall, the "old" kinds rise and fall; cap adds the cap. `frames`
    /// receives `beats` frames of the area's size, or none for an empty palette, an empty area
    /// or no beats; an array above `TAutoProgram::kMaxCells` cells raises ERefused before
    /// anything is generated.
    void FlamesByColumn(const TGridRect& area, int beats, bool isNew, bool cap, bool allLines,
                        TFrameArray& frames);
    void FlamesByRow(const TGridRect& area, int beats, bool isNew, bool cap, bool allLines,
                     TFrameArray& frames);
    /// Groups of `lit` lines carrying one flame (the first line's, copied) followed by `unlit`
    /// black lines. A lit count below 1 counts as 1; with unlit < 0 every line gets its own
    /// flame (columns in order, rows even ones first). The column kind seeds the generator once
    /// for all lines, the row kind once per line.
    void CustomFlamesByColumn(const TGridRect& area, int beats, int unlit, int lit, bool isNew, bool cap,
                              TFrameArray& frames);
    void CustomFlamesByRow(const TGridRect& area, int beats, int unlit, int lit, bool isNew, bool cap,
                           TFrameArray& frames);
    /// Groups whose lit lines jump independently: every line p with p mod (lit + unlit) < lit
    /// gets a flame of its own, each line seeded afresh; with unlit = 0 (or less) every line
    /// gets its own, columns in order, rows even ones first.
    void IndependentGroupsByColumn(const TGridRect& area, int beats, int unlit, int lit, bool isNew, bool cap,
                                   TFrameArray& frames);
    void IndependentGroupsByRow(const TGridRect& area, int beats, int unlit, int lit, bool isNew, bool cap,
                                TFrameArray& frames);

private:
    /// One line's flame, frame by frame: the generator's state and the position in the cycle.
    struct TFlameCursor {
        TRandom Rng{0};
        int Peak = -1;  ///< peak h of the cycle, -1 before the first draw
        int Height = 0; ///< height of the next frame
        bool Rising = false;
    };
    /// What one frame of a line shows.
    struct TFlameFrame {
        int Height = 0;
        bool Cap = false;
    };

    /// Sets up the geometry of a run and sizes the frames; false (and no frames) when nothing
    /// can be generated.
    bool Begin(const TGridRect& area, int beats, bool byRow, bool isNew, bool cap, TFrameArray& frames);
    /// Gives line p a flame of its own, drawn from the generator as it stands (after a clock
    /// reseed when `reseed` and `ReseedFromClock` are set).
    void GenerateLine(int p, bool reseed);
    /// Line `to` shows the flame of line `from`.
    void CopyLine(int from, int to);
    /// The frame the cursor shows now, and the cursor moved on to the next frame.
    TFlameFrame NextFrame(TFlameCursor& cursor) const;
    /// Runs the warm-up and paints the kept frames.
    void Paint(TFrameArray& frames);
    /// Every second line, then the others with allLines.
    void AlternateLines(bool allLines);
    /// Each line its own flame: in order for columns, even ones first for rows.
    void EveryLine(bool reseedEach);
    /// Groups of lit lines showing their first line's flame, then the unlit lines.
    void CopiedGroups(int unlit, int lit, bool reseedEach);
    /// Every lit line of every group with a flame of its own.
    void IndependentGroups(int unlit, int lit);

    TRandom& FRandom;
    std::vector<TColor> FPalette;
    TColor FCapColor;

    // The run being generated.
    int FBeats = 0;
    bool FByRow = false;
    bool FNew = false;
    bool FCap = false;
    int FLength = 0;  ///< cells along a line (L)
    int FLines = 0;   ///< number of lines (n)
    int FHighest = 0; ///< M = min(L, palette size)
    std::vector<TFlameCursor> FCursors;
    /// Per line the index of the cursor it shows, or -1 for a black line.
    std::vector<int> FLineCursor;
};
