/*
 * Tests the frame automaton's pattern dispatchers on small layers written as text. RunPattern
 * loads a layer, points a TFrameAuto at it, runs one dispatcher over the whole grid and returns
 * every beat as text. MirrorText, FlipText and TransposeText build the other forms of a pattern
 * from its basic form. This lets the tests check how the forms relate instead of spelling out
 * every beat. The tests cover band pushing, staggered waves, gaps from long delays, the symmetry
 * of each dispatcher and type, the beats that come before a pattern, and invalid arguments.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PatternTestUtil.h"
#include "forge/FrameAutoUnit.h"

using namespace forge;
using namespace PatternTestUtil;

namespace {

using TDispatcher = void (TFrameAuto::*)(const QRect&, const std::vector<TColor>&, int, int);

/// Runs one dispatcher on a layer and returns its beats as text.
std::vector<std::string> RunPattern(TDispatcher dispatcher, int rows, int cols,
                                    const std::vector<TColor>& colours, int delay, int type,
                                    const std::vector<std::string>& beats = {}) {
    // With no beats given, Load leaves one blank placeholder beat, so the dispatcher starts from a
    // layer of exactly one beat.
    TLayer layer;
    Load(layer, rows, cols, beats);
    TFrameAuto automat;
    // The automaton reads and appends beats through Layer, so it is set before the call. CellRect
    // takes column, row, column, row with inclusive corners, so (0, 0, cols - 1, rows - 1) spans
    // the whole grid.
    automat.Layer = &layer;
    (automat.*dispatcher)(CellRect(0, 0, cols - 1, rows - 1), colours, delay, type);
    return Show(layer);
}

// Reverses each row and keeps the rows in order, so "R.|.G" becomes ".R|G.". The loop runs once
// more after the last '|' to take the final row.
std::string MirrorText(const std::string& beat) {
    std::string out;
    size_t from = 0;
    while (true) {
        const size_t bar = beat.find('|', from);
        // With no '|' left, the length npos takes the rest of the string as the last row.
        std::string row = beat.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        out += std::string(row.rbegin(), row.rend());
        if (bar == std::string::npos) break;
        out += '|';
        from = bar + 1;
    }
    return out;
}

// Splits at every '|'. A text with no '|' gives one row, and "a||b" gives an empty middle row.
std::vector<std::string> Rows(const std::string& beat) {
    std::vector<std::string> rows;
    size_t from = 0;
    while (true) {
        const size_t bar = beat.find('|', from);
        rows.push_back(beat.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    return rows;
}

// Keeps each row and reverses their order, so "R.|.G" becomes ".G|R.".
std::string FlipText(const std::string& beat) {
    std::vector<std::string> rows = Rows(beat);
    std::string out;
    // The test `i-- > 0` runs i from size - 1 down to 0 without the unsigned counter wrapping in
    // the condition. A '|' follows every row but the last one written.
    for (size_t i = rows.size(); i-- > 0;)
        out += rows[i] + (i > 0 ? "|" : "");
    return out;
}

// Row c of the result is column c of the beat, so "RG|B." becomes "RB|G.". The width comes from
// the first row, and Rows always returns at least one row.
std::string TransposeText(const std::string& beat) {
    const std::vector<std::string> rows = Rows(beat);
    std::string out;
    for (size_t c = 0; c < rows[0].size(); ++c) {
        if (c > 0) out += '|';
        for (const std::string& row : rows)
            out += row[c];
    }
    return out;
}

} // namespace

TEST(FrameAuto, RowBandPushesTheColoursThenBlacksFromTheLeft) {
    // Two colours into a row of three: max(2, 3) pushes of the colours and black, then two blacks.
    const std::vector<std::string> band = {"R..", "GR.", ".GR", "..G", "..."};
    {
        // The placeholder beat becomes the first pushed beat, which is the start beat.
        TLayer layer;
        Load(layer, 2, 3);
        TFrameAuto automat;
        automat.Layer = &layer;
        // The returned list holds the band beats at the size of the rectangle, three cells wide
        // here. The layer holds the same beats at full size.
        const TFrameList list = automat.RowBand(CellRect(0, 0, 2, 0), {R, G});
        EXPECT_EQ(automat.StartBeat, 0);
        ASSERT_EQ(list.size(), band.size());
        for (size_t i = 0; i < band.size(); ++i) {
            EXPECT_EQ(Show(*list[i]), band[i]) << i;
            // The rectangle covers row 0 only, so row 1 of every layer beat stays black.
            EXPECT_EQ(Show(layer.GetFrame(int(i))), band[i] + "|...") << i;
        }
        EXPECT_EQ(layer.FrameCount(), 5);
    }
    {
        // After an existing beat: the pushes start from it, it stays, the start is the next beat.
        TLayer layer;
        Load(layer, 2, 3, {"BBB|B.B"});
        TFrameAuto automat;
        automat.Layer = &layer;
        // The first push shifts column 1 of the existing beat (B over black) down one row under R,
        // which gives "R|B". Outside the rectangle, each new beat keeps the cells of beat 0.
        const TFrameList list = automat.ColumnBand(CellRect(1, 0, 1, 1), {R, G});
        // Column 1 of two rows: max(2, 2) pushes from the top, then two blacks.
        EXPECT_EQ(automat.StartBeat, 1);
        EXPECT_EQ(Show(layer),
                  (std::vector<std::string>{"BBB|B.B", "BRB|BBB", "BGB|BRB", "B.B|BGB", "B.B|B.B"}));
        // The list holds only the four pushed beats, not the existing one.
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(Show(*list[0]), "R|B");
    }
}

TEST(FrameAuto, WaveDownStaggersTheBandOverTheRowsAndItsFormsFollowTheGeometry) {
    // Three rows, two columns, one colour, one beat apart: a diagonal running down.
    const std::vector<std::string> down = {"R.|..|..", ".R|R.|..", "..|.R|R.", "..|..|.R", "..|..|.."};
    // Each row runs the band R., .R, .. one beat after the row above. Three band beats plus two
    // row delays give five beats.
    EXPECT_EQ(RunPattern(&TFrameAuto::WavesForward, 3, 2, {R}, 1, 0), down);

    std::vector<std::string> mirrored, flipped;
    for (const std::string& b : down) {
        mirrored.push_back(MirrorText(b));
        flipped.push_back(FlipText(b));
    }
    // Type 1 is the left-right mirror of type 0, and WavesBackward with type 0 is its top-bottom
    // flip.
    EXPECT_EQ(RunPattern(&TFrameAuto::WavesForward, 3, 2, {R}, 1, 1), mirrored);
    // Wave up: the band in the bottom row, staggered upwards.
    EXPECT_EQ(RunPattern(&TFrameAuto::WavesBackward, 3, 2, {R}, 1, 0), flipped);

    // Columns: the same motion on the transposed grid.
    const std::vector<std::string> right = RunPattern(&TFrameAuto::WavesForward, 2, 3, {R}, 1, 2);
    // Types 2 and 3 run the same motion along columns, so a 2 x 3 grid must show the transpose of
    // the 3 x 2 wave.
    ASSERT_EQ(right.size(), down.size());
    for (size_t i = 0; i < down.size(); ++i)
        EXPECT_EQ(right[i], TransposeText(down[i])) << i;
    // Type 3 flips the column wave top to bottom, and WavesBackward mirrors it left to right.
    const std::vector<std::string> rightFlipped = RunPattern(&TFrameAuto::WavesForward, 2, 3, {R}, 1, 3);
    const std::vector<std::string> left = RunPattern(&TFrameAuto::WavesBackward, 2, 3, {R}, 1, 2);
    for (size_t i = 0; i < down.size(); ++i) {
        EXPECT_EQ(rightFlipped[i], FlipText(right[i])) << i;
        EXPECT_EQ(left[i], MirrorText(right[i])) << i;
    }
}

// Row 0 runs its band at beats 0 and 1. Row 1 starts at beat 3, so beat 2 is a copy of beat 1
// (".|.") that fills the gap.
TEST(FrameAuto, DelaysLongerThanTheBandFillTheGapWithCopiesOfTheLastBeat) {
    // Two rows, one column, delay 3: the band of the second row starts three beats after the
    // first band's start, past the last beat of the band.
    EXPECT_EQ(RunPattern(&TFrameAuto::WavesForward, 2, 1, {R}, 3, 0),
              (std::vector<std::string>{"R|.", ".|.", ".|.", ".|R", ".|."}));
}

TEST(FrameAuto, RowsFromTheCentreAreSymmetricAboutTheMiddleRow) {
    // The middle row runs first and both outer rows run one beat later with the same band, so
    // every beat reads the same top to bottom.
    EXPECT_EQ(RunPattern(&TFrameAuto::FromCentre, 3, 2, {R}, 1, 0),
              (std::vector<std::string>{"..|R.|..", "R.|.R|R.", ".R|..|.R", "..|..|.."}));
}

TEST(FrameAuto, CrossOfRowsAddsTheMirroredRunWidthBeatsLater) {
    // One row of two: the band R., .R, .. and its mirror pasted from beat 0 + 2, which is the
    // last beat, so the mirrored beats follow it.
    EXPECT_EQ(RunPattern(&TFrameAuto::Cross, 1, 2, {R}, 1, 0),
              (std::vector<std::string>{"R.", ".R", "..", ".R", "R.", ".."}));
}

// Row-based types 0 and 1 must read the same top to bottom, and column types 2 and 3 must read the
// same left to right. The halves patterns must do both. Each case runs on square and non-square
// grids of odd and even size, with three colours and delay 2.
TEST(FrameAuto, EveryDispatcherAndTypeKeepsItsSymmetry) {
    struct TCase {
        const char* Name;
        TDispatcher Dispatcher;
        int Type;
        bool LeftRight;
        bool TopBottom;
    };
    const TCase cases[] = {
        {"FromCentre 0", &TFrameAuto::FromCentre, 0, false, true},
        {"FromCentre 1", &TFrameAuto::FromCentre, 1, false, true},
        {"FromCentre 2", &TFrameAuto::FromCentre, 2, true, false},
        {"FromCentre 3", &TFrameAuto::FromCentre, 3, true, false},
        {"Cross 0", &TFrameAuto::Cross, 0, false, true},
        {"Cross 1", &TFrameAuto::Cross, 1, false, true},
        {"Cross 2", &TFrameAuto::Cross, 2, true, false},
        {"Cross 3", &TFrameAuto::Cross, 3, true, false},
        {"CrossHalves 0", &TFrameAuto::CrossHalves, 0, true, true},
        {"CrossHalves 1", &TFrameAuto::CrossHalves, 1, true, true},
        {"CrossHalves 2", &TFrameAuto::CrossHalves, 2, true, true},
        {"CrossHalves 3", &TFrameAuto::CrossHalves, 3, true, true},
        {"InwardHalves 0", &TFrameAuto::InwardHalves, 0, true, true},
        {"InwardHalves 2", &TFrameAuto::InwardHalves, 2, true, true},
        {"OutwardHalves 0", &TFrameAuto::OutwardHalves, 0, true, true},
        {"OutwardHalves 3", &TFrameAuto::OutwardHalves, 3, true, true},
    };
    for (const TCase& c : cases)
        for (const auto& [rows, cols] :
             {std::pair{4, 5}, std::pair{5, 4}, std::pair{3, 3}, std::pair{6, 6}}) {
            const std::vector<std::string> beats = RunPattern(c.Dispatcher, rows, cols, {R, G, B}, 2, c.Type);
            // Requiring more than three beats, plus the lit check below, stops an empty or
            // all-black run from passing the symmetry checks.
            ASSERT_GT(beats.size(), 3u) << c.Name;
            bool lit = false;
            for (const std::string& b : beats) {
                if (c.LeftRight) {
                    EXPECT_EQ(b, MirrorText(b)) << c.Name << " " << rows << "x" << cols;
                }
                if (c.TopBottom) {
                    EXPECT_EQ(b, FlipText(b)) << c.Name << " " << rows << "x" << cols;
                }
                // '?' marks a colour other than the five letters, such as a blend the pattern
                // should not produce.
                EXPECT_EQ(b.find('?'), std::string::npos) << c.Name;
                // An all-black run would be symmetric trivially, so at least one beat must hold a
                // palette colour.
                lit = lit || b.find_first_of("RGB") != std::string::npos;
            }
            EXPECT_TRUE(lit) << c.Name;
        }
}

TEST(FrameAuto, TheBeatsBeforeThePatternStayAsTheyWere) {
    const std::vector<std::string> before = {"RG.|...|BBB", "W..|.W.|..W"};
    for (TDispatcher d :
         {&TFrameAuto::WavesForward, &TFrameAuto::WavesBackward, &TFrameAuto::FromCentre, &TFrameAuto::Cross,
          &TFrameAuto::CrossHalves, &TFrameAuto::InwardHalves, &TFrameAuto::OutwardHalves})
        for (int type = 0; type < 4; ++type) {
            // Two beats already exist, so each run must append beats after them and leave both
            // unchanged at indices 0 and 1.
            const std::vector<std::string> after = RunPattern(d, 3, 3, {R, G}, 1, type, before);
            ASSERT_GT(after.size(), before.size()) << type;
            EXPECT_EQ(after[0], before[0]) << type;
            EXPECT_EQ(after[1], before[1]) << type;
        }
}

// Each case must leave the single loaded beat untouched and add no beats. Both Cross and
// WavesForward are tried with the same arguments.
TEST(FrameAuto, InvalidArgumentsChangeNothing) {
    const std::vector<std::string> before = {"RG.|...|BBB"};
    struct TCase {
        const char* Name;
        QRect Rect;
        std::vector<TColor> Colours;
        int Delay;
        int Type;
    };
    const TCase cases[] = {
        {"type 4", CellRect(0, 0, 2, 2), {R}, 1, 4},
        {"type -1", CellRect(0, 0, 2, 2), {R}, 1, -1},
        {"no colours", CellRect(0, 0, 2, 2), {}, 1, 0},
        {"negative delay", CellRect(0, 0, 2, 2), {R}, -1, 0},
        {"delay out of reach", CellRect(0, 0, 2, 2), {R}, 1000000, 0},
        {"outside the grid", CellRect(1, 1, 3, 2), {R}, 1, 0},
        {"negative corner", CellRect(-1, 0, 1, 1), {R}, 1, 2},
    };
    for (const TCase& c : cases) {
        TLayer layer;
        Load(layer, 3, 3, before);
        TFrameAuto automat;
        automat.Layer = &layer;
        automat.Cross(c.Rect, c.Colours, c.Delay, c.Type);
        automat.WavesForward(c.Rect, c.Colours, c.Delay, c.Type);
        EXPECT_EQ(Show(layer), before) << c.Name;
    }
    // Layer is never assigned on this automaton. The test asserts nothing and passes only if the
    // call returns.
    TFrameAuto unbound;
    unbound.FromCentre(CellRect(0, 0, 1, 1), {R}, 1, 0);
}
