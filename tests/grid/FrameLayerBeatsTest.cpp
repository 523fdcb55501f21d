/*
 * Tests the beats adapter that gives the shared effect checks, the move command and the pattern
 * automaton access to a grid layer's current section. Each test builds a TStudioBeats and fills it
 * through AddBeat or through the adapter itself. It then runs a command or the automaton. Finally
 * it reads the result back through the adapter's Beat accessors or straight from the layer's
 * current section, so the two views are checked against each other.
 */
#include <gtest/gtest.h>

#include "EffectBeats.h"

#include "studio/grid/FrameAuto.h"
#include "studio/grid/FrameLayerBeats.h"
#include "studio/grid/VexoActionUnit.h"

using namespace EffectBeats;

TEST(FrameLayerBeats, EveryEffectRunsOnGridLayers) {
    // Every case of the shared effect table is checked against beats made by StudioFactory.
    for (const TEffectCase& c : EffectTable())
        CheckEffect(StudioFactory, c);
}

TEST(FrameLayerBeats, CommandInsertsIntoTheCurrentSection) {
    TStudioBeats beats(1, 4);
    AddBeat(beats, {"abcd"});
    AddBeat(beats, {"efgh"});
    TVexoCommand cmd(&beats);
    cmd.Apply = true;
    cmd.Insert = true;
    // With Insert set, the move adds two beats after the first one. The section grows from two
    // beats to four, and the former second beat "efgh" ends up at index 3.
    cmd.DoMove(0, 0, 2, RectLTRB(0, 0, 3, 0));
    TSection* section = beats.Layer().CurrentSection();
    ASSERT_EQ(section->Count(), 4);
    EXPECT_EQ(section->GetFrame(1)->GetColor(0, 1), Colour('a'));
    EXPECT_NE(section->GetFrame(1), section->GetFrame(2)); // each insert is a beat of its own
    EXPECT_EQ(GridOf(*beats.Beat(3)), (TGrid{"efgh"}));
}

TEST(FrameLayerBeats, ColoursKeepSevenBitsPerChannel) {
    TStudioBeats beats(1, 2);
    AddBeat(beats, {".."});
    TVexoCommand cmd(&beats);
    cmd.Apply = true;
    cmd.UseFill = true;
    // For full-intensity white, each 8-bit level of 255 is stored halved as 127, and reading it
    // back doubles it to 254, which gives 0x00FEFEFE.
    cmd.FillColor = 0x00FFFFFF;
    cmd.DoMove(0, 0, 1, RectLTRB(0, 0, 1, 0));
    const TCellRGB cell = beats.Layer().CurrentSection()->GetFrame(0)->GetRaw(0, 0);
    EXPECT_EQ(cell, (TCellRGB{127, 127, 127}));
    EXPECT_EQ(beats.Beat(0)->GetColor(0, 0), 0x00FEFEFEu);
    // The same coding as the frame's own accessors, both ways.
    beats.Beat(0)->SetColor(0, 1, 0x00123457);
    TFrameData* frame = beats.Layer().CurrentSection()->GetFrame(0);
    // The raw cell lists the colour's low byte first: 0x57 halves to 0x2B, 0x34 to 0x1A and 0x12
    // to 0x09.
    EXPECT_EQ(frame->GetRaw(0, 1), (TCellRGB{0x2B, 0x1A, 0x09}));
    EXPECT_EQ(beats.Beat(0)->GetColor(0, 1), frame->GetColor(0, 1));
    EXPECT_EQ(beats.Beat(0)->GetColor(0, 2), 0u); // outside the beat
}

TEST(FrameLayerBeats, PatternsAppendToTheCurrentSection) {
    TStudioBeats beats(2, 2);
    TFrameAuto automat;
    automat.Layer = &beats;
    // The automaton appends each beat it generates to the current section; here that gives the six
    // beats listed below, the last one blank.
    automat.VFlip(RectLTRB(0, 0, 1, 1), {Colour('A'), Colour('B')}, 1, 3);
    std::vector<TGrid> grids;
    for (int i = 0; i < beats.BeatCount(); ++i)
        grids.push_back(GridOf(*beats.Beat(i)));
    const std::vector<TGrid> expected = {{"AA", "AA"}, {"AA", "BB"}, {"AA", "AA"},
                                         {"BB", "AA"}, {"BB", "BB"}, {"..", ".."}};
    EXPECT_EQ(grids, expected);
}

TEST(FrameLayerBeats, NothingHappensWithoutACurrentSection) {
    TStudioBeats beats(1, 4);
    AddBeat(beats, {"abcd"});
    // With no section current, the adapter reports no beats, and neither the command nor the
    // automaton below changes section 0's single beat.
    beats.Layer().DeselectSections();
    EXPECT_FALSE(beats.HasBeats());
    EXPECT_EQ(beats.BeatCount(), 0);
    TVexoCommand cmd(&beats);
    cmd.Apply = true;
    cmd.Insert = true;
    cmd.DoMove(0, 0, 1, RectLTRB(0, 0, 3, 0));
    TFrameAuto automat;
    automat.Layer = &beats;
    automat.UpperQuad(RectLTRB(0, 0, 3, 0), {Colour('A')}, 1, 0);
    EXPECT_EQ(beats.Layer().GetSection(0)->Count(), 1);

    // An adapter over no layer answers false and nullptr, and its insert and delete calls are
    // ignored.
    TFrameLayerBeats none(nullptr);
    EXPECT_FALSE(none.HasBeats());
    EXPECT_EQ(none.Beat(0), nullptr);
    none.InsertAfter(0, std::make_unique<TPlainBeat>(1, 1));
    none.DeleteBeat(0);
}

TEST(FrameLayerBeats, BeatsOfAnotherKindAreCopiedIn) {
    TStudioBeats beats(1, 2);
    auto plain = std::make_unique<TPlainBeat>(1, 2);
    plain->SetColor(0, 1, Colour('z'));
    // Inserting after -1 puts the beat at index 0, with the plain beat's cells copied into a grid
    // beat.
    beats.InsertAfter(-1, std::move(plain));
    ASSERT_EQ(beats.BeatCount(), 1);
    EXPECT_EQ(GridOf(*beats.Beat(0)), (TGrid{".z"}));
    // An index past the end is ignored; only the valid delete removes the beat.
    beats.DeleteBeat(5);
    beats.DeleteBeat(0);
    EXPECT_EQ(beats.BeatCount(), 0);
}
