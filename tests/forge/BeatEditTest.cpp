#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ForgeTestUtil.h"
#include "forge/BeatEditUnit.h"
#include "forge/FrameDataUnit.h"
#include "forge/UndoUnit.h"

using namespace forge;
using namespace ForgeTestUtil;

namespace {

/// A 1 x 4 layer with its undo and redo journals over a temporary folder.
struct Editor {
    QTemporaryDir Dir;
    TUndo Undo{Dir.filePath("undo00.dat"), Dir.filePath("undo01.dat")};
    TUndo Redo{Dir.filePath("redo00.dat"), Dir.filePath("redo01.dat")};
    TLayer Layer;

    /// No beats given: one blank placeholder beat.
    explicit Editor(const TBeats& beats = {}) {
        if (beats.empty()) {
            Layer.SetRows(1);
            Layer.SetCols(4);
            Layer.ClearFrames();
            Layer.AddBlankFrame();
        } else {
            Fill(Layer, 1, 4, beats);
        }
        Undo.Partner = &Redo;
        Redo.Partner = &Undo;
        Undo.Layer = Redo.Layer = &Layer;
    }
    /// Undoes the newest record and says what the layer holds then.
    TBeats UndoLast() {
        Undo.PopRecord();
        return Dump(Layer);
    }
};

const QRect Row = CellRect(0, 0, 3, 0);

BeatEdit::TMove Press(int current, int count, bool step, bool insertMode, const QRect& rect = Row) {
    BeatEdit::TMove m;
    m.Direction = 0; // right: each cell takes its left neighbour's colour, the first keeps its own
    m.Effect = BeatEdit::efMove;
    m.Current = current;
    m.Count = count;
    m.Rect = rect;
    m.Step = step;
    m.InsertMode = insertMode;
    return m;
}

} // namespace

TEST(BeatEdit, PressCounterGivesAStepEveryActionIncrementPresses) {
    struct Case {
        int Increment;
        std::vector<bool> Steps;
    };
    for (const Case& c : {Case{1, {true, true, true}}, Case{3, {false, false, true, false, false, true}},
                          Case{2, {false, true, false, true}}}) {
        int counter = 0;
        std::vector<bool> steps;
        for (size_t i = 0; i < c.Steps.size(); ++i)
            steps.push_back(BeatEdit::CountPress(counter, c.Increment));
        EXPECT_EQ(steps, c.Steps) << "increment " << c.Increment;
    }
    // A lowered increment does not reset the counter: the next press is a step.
    int counter = 2;
    EXPECT_TRUE(BeatEdit::CountPress(counter, 2));
    EXPECT_EQ(counter, 0);
}

TEST(BeatEdit, PlainPressesChangeTheCurrentBeatAndTheStepInsertsOrOverwrites) {
    const TBeats start = {{1, 2, 3, 4}, {7, 7, 7, 7}, {8, 8, 8, 8}, {9, 9, 9, 9}};
    struct Case {
        bool Insert;
        TBeats AfterStep;
        int Position;
    };
    const Case cases[] = {
        {true, {{1, 1, 1, 2}, {1, 1, 1, 1}, {1, 1, 1, 1}, {7, 7, 7, 7}, {8, 8, 8, 8}, {9, 9, 9, 9}}, 2},
        {false, {{1, 1, 1, 2}, {1, 1, 1, 1}, {1, 1, 1, 1}, {9, 9, 9, 9}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Insert ? "insert" : "overwrite");
        Editor e(start);
        std::vector<TBeats> before;
        int counter = 0;
        const int increment = 3;
        std::vector<BeatEdit::TMoveResult> results;
        for (int i = 0; i < 3; ++i) {
            before.push_back(Dump(e.Layer));
            const bool step = BeatEdit::CountPress(counter, increment);
            results.push_back(BeatEdit::ApplyMove(e.Layer, e.Undo, Press(0, 2, step, c.Insert)));
        }
        const TBeats afterFirst = {{1, 1, 2, 3}, {7, 7, 7, 7}, {8, 8, 8, 8}, {9, 9, 9, 9}};
        EXPECT_EQ(before[1], afterFirst);
        EXPECT_EQ(results[0].Position, 0);
        EXPECT_EQ(results[1].Position, 0);
        EXPECT_EQ(Dump(e.Layer), c.AfterStep);
        EXPECT_EQ(results[2].Position, c.Position);
        EXPECT_EQ(e.Undo.Count(), 3);
        // Each undo takes back exactly one press.
        for (int i = 2; i >= 0; --i)
            EXPECT_EQ(e.UndoLast(), before[size_t(i)]) << "undo of press " << i + 1;
        // And redo does them again.
        e.Redo.PopRecord();
        EXPECT_EQ(Dump(e.Layer), afterFirst);
    }
}

TEST(BeatEdit, OverwriteCopiesOnlyTheRectangleAndRefusesToRunPastTheEnd) {
    Editor e({{1, 2, 3, 4}, {7, 7, 7, 7}, {8, 8, 8, 8}});
    const QRect block = CellRect(1, 0, 2, 0);
    BeatEdit::TMoveResult r = BeatEdit::ApplyMove(e.Layer, e.Undo, Press(0, 2, true, false, block));
    EXPECT_TRUE(r.Changed);
    EXPECT_EQ(Dump(e.Layer), (TBeats{{1, 2, 3, 4}, {7, 2, 2, 7}, {8, 2, 2, 8}}));
    EXPECT_EQ(r.Position, 2);

    // From beat 1 two beats on is past the last beat: nothing is written or journalled, also
    // for a plain press.
    for (bool step : {true, false}) {
        const TBeats before = Dump(e.Layer);
        r = BeatEdit::ApplyMove(e.Layer, e.Undo, Press(1, 2, step, false));
        EXPECT_TRUE(r.PastEnd);
        EXPECT_FALSE(r.Changed);
        EXPECT_EQ(r.Position, 1);
        EXPECT_EQ(Dump(e.Layer), before);
        EXPECT_EQ(e.Undo.Count(), 1);
    }
}

TEST(BeatEdit, AnEffectWithoutANewBeatJournalsNothing) {
    // A rectangle off the grid gives no new beat; the journal must not claim inserted beats,
    // or an undo would delete beats the user made.
    Editor e({{1, 2, 3, 4}, {5, 5, 5, 5}});
    const BeatEdit::TMoveResult r =
        BeatEdit::ApplyMove(e.Layer, e.Undo, Press(0, 1, true, true, CellRect(0, 0, 9, 0)));
    EXPECT_FALSE(r.Changed);
    EXPECT_EQ(e.Undo.Count(), 0);
    EXPECT_EQ(e.Layer.FrameCount(), 2);

    // "斜向移动" has no wrap-around: with the cycle button down a step inserts nothing.
    BeatEdit::TMove m = Press(0, 1, true, true);
    m.Effect = BeatEdit::efXieXiang;
    m.UseCycle = true;
    EXPECT_FALSE(BeatEdit::ApplyMove(e.Layer, e.Undo, m).Changed);
    EXPECT_EQ(e.Undo.Count(), 0);
    e.Undo.PopRecord();
    EXPECT_EQ(Dump(e.Layer), (TBeats{{1, 2, 3, 4}, {5, 5, 5, 5}}));
}

TEST(BeatEdit, EveryEffectHasAGlyphForEachDirection) {
    EXPECT_EQ(BeatEdit::DirectionGlyph(0, 0), "→");
    EXPECT_EQ(BeatEdit::DirectionGlyph(0, 3), "↑");
    EXPECT_EQ(BeatEdit::DirectionGlyph(3, 2), "↘");
    for (int effect = 0; effect < BeatEdit::EffectCount; ++effect)
        for (int direction = 0; direction < 4; ++direction)
            EXPECT_FALSE(BeatEdit::DirectionGlyph(effect, direction).isEmpty()) << effect << direction;
    EXPECT_TRUE(BeatEdit::DirectionGlyph(8, 0).isEmpty());
    EXPECT_TRUE(BeatEdit::DirectionGlyph(0, 4).isEmpty());
}

TEST(BeatEdit, EveryEffectOfTheBoxRunsAndFillAndCycleReachTheEffect) {
    for (int effect = 0; effect < BeatEdit::EffectCount; ++effect) {
        Editor e({{1, 2, 3, 4}});
        BeatEdit::TMove m = Press(0, 1, false, true);
        m.Effect = effect;
        m.UseFill = true;
        m.FillColor = 6;
        BeatEdit::ApplyMove(e.Layer, e.Undo, m);
        EXPECT_EQ(e.Layer.FrameCount(), 1) << "effect " << effect;
    }
    Editor fill({{1, 2, 3, 4}});
    BeatEdit::TMove m = Press(0, 1, false, true);
    m.UseFill = true;
    m.FillColor = 6;
    BeatEdit::ApplyMove(fill.Layer, fill.Undo, m);
    EXPECT_EQ(Dump(fill.Layer), (TBeats{{6, 1, 2, 3}}));
    Editor cycle({{1, 2, 3, 4}});
    m.UseCycle = true; // before the fill
    BeatEdit::ApplyMove(cycle.Layer, cycle.Undo, m);
    EXPECT_EQ(Dump(cycle.Layer), (TBeats{{4, 1, 2, 3}}));
}

TEST(BeatEdit, AStepOnThePlaceholderReplacesItAndUndoGivesItBack) {
    Editor e;
    ASSERT_TRUE(e.Layer.Placeholder());
    BeatEdit::TMove m = Press(0, 3, true, true);
    m.UseFill = true;
    m.FillColor = 5;
    const BeatEdit::TMoveResult r = BeatEdit::ApplyMove(e.Layer, e.Undo, m);
    EXPECT_EQ(Dump(e.Layer), (TBeats{{5, 0, 0, 0}, {5, 0, 0, 0}, {5, 0, 0, 0}}));
    EXPECT_EQ(r.Position, 2);
    e.Undo.PopRecord();
    EXPECT_EQ(Dump(e.Layer), (TBeats{{0, 0, 0, 0}}));
    EXPECT_TRUE(e.Layer.Placeholder());
}

TEST(BeatEdit, DeleteBeat) {
    // The untouched placeholder stays and nothing is journalled.
    Editor blank;
    bool changed = true;
    EXPECT_EQ(BeatEdit::DeleteBeat(blank.Layer, blank.Undo, 0, changed), 0);
    EXPECT_FALSE(changed);
    EXPECT_EQ(blank.Undo.Count(), 0);
    EXPECT_TRUE(blank.Layer.Placeholder());

    // The only edited beat gives way to a blank placeholder; undo brings it back.
    Editor one({{1, 2, 3, 4}});
    EXPECT_EQ(BeatEdit::DeleteBeat(one.Layer, one.Undo, 0, changed), 0);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(one.Layer.Placeholder());
    EXPECT_EQ(one.UndoLast(), (TBeats{{1, 2, 3, 4}}));
    EXPECT_FALSE(one.Layer.Placeholder());

    // The last of three: the position is limited to the new last beat.
    Editor three({{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}});
    EXPECT_EQ(BeatEdit::DeleteBeat(three.Layer, three.Undo, 2, changed), 1);
    EXPECT_EQ(BeatEdit::DeleteBeat(three.Layer, three.Undo, 0, changed), 0);
    EXPECT_EQ(Dump(three.Layer), (TBeats{{2, 2, 2, 2}}));
    EXPECT_EQ(three.UndoLast(), (TBeats{{1, 1, 1, 1}, {2, 2, 2, 2}}));
}

TEST(BeatEdit, ClearBlockAndFillBeatWorkOnTheRectangleOfTheCurrentBeat) {
    Editor e({{1, 2, 3, 4}, {5, 6, 7, 8}});
    // The block rectangle of a window that never defined one: cell (0, 0).
    EXPECT_TRUE(BeatEdit::ClearBlock(e.Layer, e.Undo, 1, CellRect(0, 0, 0, 0)));
    EXPECT_EQ(Dump(e.Layer), (TBeats{{1, 2, 3, 4}, {0, 6, 7, 8}}));
    EXPECT_TRUE(BeatEdit::FillBeat(e.Layer, e.Undo, 0, CellRect(1, 0, 2, 0), 9));
    EXPECT_EQ(Dump(e.Layer), (TBeats{{1, 9, 9, 4}, {0, 6, 7, 8}}));
    EXPECT_TRUE(BeatEdit::FillBeat(e.Layer, e.Undo, 0, BeatEdit::WholeGrid(e.Layer), 3));
    EXPECT_EQ(Dump(e.Layer), (TBeats{{3, 3, 3, 3}, {0, 6, 7, 8}}));
    EXPECT_EQ(e.UndoLast(), (TBeats{{1, 9, 9, 4}, {0, 6, 7, 8}}));
    EXPECT_EQ(e.UndoLast(), (TBeats{{1, 2, 3, 4}, {0, 6, 7, 8}}));
    EXPECT_EQ(e.UndoLast(), (TBeats{{1, 2, 3, 4}, {5, 6, 7, 8}}));

    // Filling the placeholder, even with black, makes it the user's beat.
    Editor blank;
    BeatEdit::FillBeat(blank.Layer, blank.Undo, 0, BeatEdit::WholeGrid(blank.Layer), 0);
    EXPECT_FALSE(blank.Layer.Placeholder());
    EXPECT_EQ(BeatEdit::WorkRect(blank.Layer, false, CellRect(1, 0, 1, 0)), CellRect(0, 0, 3, 0));
    EXPECT_EQ(BeatEdit::WorkRect(blank.Layer, true, CellRect(1, 0, 1, 0)), CellRect(1, 0, 1, 0));
}

TEST(BeatEdit, SaveBeatInsertMode) {
    // On the blank placeholder: the copy replaces it and n - 1 more follow.
    Editor blank;
    BeatEdit::TSaveResult r = BeatEdit::SaveBeat(blank.Layer, blank.Undo, 0, 3, true, Row);
    EXPECT_EQ(blank.Layer.FrameCount(), 3);
    EXPECT_FALSE(blank.Layer.Placeholder());
    EXPECT_EQ(r.Position, 2);
    blank.Undo.PopRecord();
    EXPECT_EQ(blank.Layer.FrameCount(), 1);
    EXPECT_TRUE(blank.Layer.Placeholder());

    Editor e({{1, 1, 1, 1}, {2, 2, 2, 2}});
    r = BeatEdit::SaveBeat(e.Layer, e.Undo, 0, 2, true, Row);
    EXPECT_EQ(Dump(e.Layer), (TBeats{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {2, 2, 2, 2}}));
    EXPECT_EQ(r.Position, 2);
    EXPECT_FALSE(r.ReachedEnd);
    EXPECT_EQ(e.UndoLast(), (TBeats{{1, 1, 1, 1}, {2, 2, 2, 2}}));
}

TEST(BeatEdit, SaveBeatOverwriteModeWritesUpToTheEnd) {
    Editor e({{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}});
    // n = 5 on the second-to-last beat: one beat written, then the end.
    BeatEdit::TSaveResult r = BeatEdit::SaveBeat(e.Layer, e.Undo, 2, 5, false, CellRect(1, 0, 2, 0));
    EXPECT_TRUE(r.ReachedEnd);
    EXPECT_EQ(r.Position, 3);
    EXPECT_EQ(Dump(e.Layer), (TBeats{{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 3, 3, 4}}));
    EXPECT_EQ(e.UndoLast(), (TBeats{{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}}));

    // On the last beat: only the message, no journal record.
    r = BeatEdit::SaveBeat(e.Layer, e.Undo, 3, 1, false, Row);
    EXPECT_TRUE(r.ReachedEnd);
    EXPECT_FALSE(r.Changed);
    EXPECT_EQ(e.Undo.Count(), 0);

    r = BeatEdit::SaveBeat(e.Layer, e.Undo, 0, 2, false, Row);
    EXPECT_FALSE(r.ReachedEnd);
    EXPECT_EQ(r.Position, 2);
    EXPECT_EQ(Dump(e.Layer), (TBeats{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {4, 4, 4, 4}}));
}
