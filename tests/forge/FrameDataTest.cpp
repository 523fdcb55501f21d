/*
 * Tests for the frame and layer code. They check cell access, the 7-bit file form, the raw form,
 * the layer's placeholder beat, range checks, colour combining, pastes in four orientations,
 * recolouring pastes, layer naming and the IBeatSequence view of a layer. Layers are built from
 * plain cell vectors with Fill and List and compared back through Dump, so each expectation reads
 * beat by beat and row by row. The paste tables call members through pointer-to-member types, so
 * one case list covers every orientation. ErrorText turns a thrown EVexoError into its text so
 * error messages can be compared as strings.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ForgeTestUtil.h"
#include "forge/FrameDataUnit.h"
#include "platform/Errors.h"
#include "platform/ScriptedHostUi.h"

using namespace forge;
using namespace ForgeTestUtil;

namespace {

// Returns the what() text of an EVexoError thrown by f, or "no error" if f returns normally; other
// exception types propagate to the test framework.
std::string ErrorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const EVexoError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(ForgeFrameData, FileLevelsConvertBothWays) {
    // 7-bit file bytes to 8-bit levels and back.
    const std::vector<std::pair<uint8_t, uint8_t>> read = {{0, 0}, {1, 3}, {64, 128}, {127, 255}};
    // Byte 1 reads as level 3, and byte 64 as 128. Writing 254 and 255 both gives 127, so the top
    // of the 8-bit range does not survive a round trip.
    for (auto [file, level] : read) {
        // Three bytes, one per channel, are the whole cell data of a 1 x 1 frame.
        TMemoryStream m({file, file, file});
        TFrameData f(1, 1);
        f.ReadCells(m);
        EXPECT_EQ(f.GetCell(0, 0), RGB(level, level, level)) << int(file);
    }
    const std::vector<std::pair<uint8_t, uint8_t>> written = {{255, 127}, {254, 127}, {3, 1}, {0, 0}};
    for (auto [level, file] : written) {
        TFrameData f(1, 1);
        f.SetCell(0, 0, RGB(level, 0, level));
        TMemoryStream m;
        f.WriteCells(m);
        // The green channel was set to 0, so the middle byte shows it is written in second place.
        EXPECT_EQ(m.Data(), (std::vector<uint8_t>{file, 0, file})) << int(level);
    }
}

TEST(ForgeFrameData, CellsChannelsRawFormAndBadSize) {
    TFrameData f(2, 3);
    f.SetCell(1, 2, RGB(1, 2, 3));
    f.SetChannel(1, 2, TChannel::Green, 0x1FF); // truncated to 8 bits
    EXPECT_EQ(f.GetCell(1, 2), RGB(1, 255, 3));
    EXPECT_EQ(f.GetChannel(1, 2, TChannel::Blue), 3);
    // Cells outside the frame read black and take no writes.
    f.SetCell(2, 0, 7);
    f.SetCell(-1, 0, 7);
    EXPECT_EQ(f.GetCell(2, 0), 0u);
    TMemoryStream m;
    f.WriteRaw(m);
    // 6 cells at 4 bytes each make 24. Cell (1, 2) is cell 1 * 3 + 2 = 5 in row-major order, so
    // its bytes start at 5 * 4 = 20 and hold red, green, blue, then 0.
    ASSERT_EQ(m.GetSize(), 24);
    EXPECT_EQ(std::vector<uint8_t>(m.Data().begin() + 20, m.Data().end()),
              (std::vector<uint8_t>{1, 255, 3, 0}));
    // The stream position is at the end after writing, so it must be rewound before ReadRaw.
    m.SetPosition(0);
    TFrameData g(2, 3);
    g.ReadRaw(m);
    EXPECT_EQ(g.Data(), f.Data());
    // A zero count on either side is refused at construction, and the message names both counts.
    EXPECT_EQ(ErrorText([] { TFrameData(0, 4); }), "行数:0或列数:4小于1");
}

TEST(ForgeLayer, PlaceholderLifeCycle) {
    TLayer layer;
    layer.SetRows(1);
    layer.SetCols(2);
    // A new layer's first real beat is never replaced by the second.
    layer.AddFrame(Frame(1, 2, {1, 1}));
    layer.AddFrame(Frame(1, 2, {2, 2}));
    EXPECT_EQ(Dump(layer), (TBeats{{1, 1}, {2, 2}}));

    // Deleting every beat leaves one flagged blank beat that the next add replaces.
    layer.DeleteFrames(0, 2);
    ASSERT_EQ(layer.FrameCount(), 1);
    EXPECT_TRUE(layer.Placeholder());
    layer.AddFrame(Frame(1, 2, {3, 3}));
    EXPECT_EQ(Dump(layer), (TBeats{{3, 3}}));
    EXPECT_FALSE(layer.Placeholder());
    layer.AddFrame(Frame(1, 2, {4, 4}));
    EXPECT_EQ(Dump(layer), (TBeats{{3, 3}, {4, 4}}));

    // A cell write to the blank beat makes it a real beat.
    layer.DeleteFrames(0, 2);
    // The blank beat is all zero, which is why the result starts with 0 before the written 9.
    layer.GetFrame(0).SetCell(0, 1, 9);
    EXPECT_FALSE(layer.Placeholder());
    layer.AddFrame(Frame(1, 2, {5, 5}));
    EXPECT_EQ(Dump(layer), (TBeats{{0, 9}, {5, 5}}));

    // InsertFrame and InsertFrames follow the same rule; the placeholder takes the last frame.
    layer.DeleteFrames(0, 2);
    layer.InsertFrame(0, Frame(1, 2, {6, 6}));
    EXPECT_EQ(Dump(layer), (TBeats{{6, 6}}));
    layer.InsertFrame(0, Frame(1, 2, {7, 7}));
    // Index 5 is past the 2 beats present, so the frame goes to the end.
    layer.InsertFrame(5, Frame(1, 2, {8, 8}));
    EXPECT_EQ(Dump(layer), (TBeats{{6, 6}, {7, 7}, {8, 8}}));
    layer.DeleteFrames(0, 3);
    // Three frames inserted into a placeholder-only layer give exactly three beats, so the
    // placeholder is replaced once, not kept.
    layer.InsertFrames(0, List(1, 2, {{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(Dump(layer), (TBeats{{1, 0}, {2, 0}, {3, 0}}));
    layer.InsertFrames(1, List(1, 2, {{9, 9}}));
    EXPECT_EQ(Dump(layer), (TBeats{{1, 0}, {9, 9}, {2, 0}, {3, 0}}));
}

TEST(ForgeLayer, DeleteClearAndCopyRanges) {
    TLayer layer;
    Fill(layer, 1, 3, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    // Only beats 1 and 2 exist from start 1, and the rectangle reaching column 5 is clipped to the
    // 3-column grid, so only columns 1 and 2 of those beats are zeroed.
    layer.ClearRect(1, 5, CellRect(1, 0, 5, 0));
    EXPECT_EQ(Dump(layer), (TBeats{{1, 1, 1}, {2, 0, 0}, {3, 0, 0}}));

    TFrameList list;
    // Two beats from 0 with a 2-column rectangle give two 1 x 2 frames; beat 1 after the clear
    // holds 2, 0 there.
    layer.CopyBlock(0, 2, CellRect(0, 0, 1, 0), list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->Data(), (TBeat{2, 0}));
    // Starting at the beat count with count 0 is accepted and yields an empty list, so the two
    // frames copied before were dropped.
    layer.CopyBlock(3, 0, CellRect(0, 0, 1, 0), list);
    EXPECT_TRUE(list.empty());
    // Beats 2 and 3 are asked for but only 0 to 2 exist, so the range is refused with both numbers
    // in the message.
    EXPECT_EQ(ErrorText([&] { layer.CopyBlock(2, 2, CellRect(0, 0, 1, 0), list); }),
              "开始位置和数量不在原列表之中,From:2,Count:2");
    EXPECT_EQ(ErrorText([&] { layer.CopyBlock(-1, 1, CellRect(0, 0, 1, 0), list); }),
              "开始位置和数量不在原列表之中,From:-1,Count:1");
    // CopyBeats takes whole beats, so the frame is 3 cells wide rather than the rectangle's width.
    layer.CopyBeats(1, 2, list);
    EXPECT_EQ(list[0]->Data(), (TBeat{2, 0, 0}));

    // Ranges reaching past the layer delete only the beats that exist.
    layer.DeleteFrames(1, 10);
    EXPECT_EQ(Dump(layer), (TBeats{{1, 1, 1}}));
    // Out-of-range GetFrame throws with the index in the message.
    EXPECT_EQ(ErrorText([&] { layer.GetFrame(1); }), "List index out of bounds (1)");
}

TEST(ForgeLayer, CombineCellAndKeyedColours) {
    const TColor a = RGB(10, 200, 0), b = RGB(50, 100, 7);
    // Mode 0 keeps a. Mode 1 takes each channel's larger value: max(10, 50), max(200, 100) and
    // max(0, 7) give 50, 200, 7. Mode 2 takes the smaller. Mode 3 gives b unless a is 0, when it
    // gives 0.
    EXPECT_EQ(TLayer::CombineCell(a, b, 0), a);
    EXPECT_EQ(TLayer::CombineCell(a, b, 1), RGB(50, 200, 7));
    EXPECT_EQ(TLayer::CombineCell(a, b, 2), RGB(10, 100, 0));
    EXPECT_EQ(TLayer::CombineCell(a, b, 3), b);
    EXPECT_EQ(TLayer::CombineCell(0, b, 3), 0u);

    // ChannelLevel reads the key's first full channel in the order red, green, blue. Yellow and
    // magenta read red, cyan reads green, yet white reads blue (33). A key with no channel at 255
    // reads 0. KeyedColour puts the level into each channel that is 255 in the key.
    const TColor c = RGB(11, 22, 33);
    struct Case {
        TColor Key;
        int Level;
        TColor Out;
    };
    const Case cases[] = {
        {RGB(255, 0, 0), 11, RGB(5, 0, 0)},     {RGB(255, 255, 0), 11, RGB(5, 5, 0)},
        {RGB(0, 255, 0), 22, RGB(0, 5, 0)},     {RGB(0, 255, 255), 22, RGB(0, 5, 5)},
        {RGB(0, 0, 255), 33, RGB(0, 0, 5)},     {RGB(255, 0, 255), 11, RGB(5, 0, 5)},
        {RGB(255, 255, 255), 33, RGB(5, 5, 5)}, {RGB(1, 2, 3), 0, 0},
    };
    for (const Case& k : cases) {
        // The key is streamed in hex on failure so the channels can be read.
        EXPECT_EQ(TLayer::ChannelLevel(c, k.Key), k.Level) << std::hex << k.Key;
        EXPECT_EQ(TLayer::KeyedColour(k.Key, 5), k.Out) << std::hex << k.Key;
    }
}

namespace {

using TPasteOver = void (TLayer::*)(int, const TFrameList&, const QRect&, bool, int);
using TPasteInsert = void (TLayer::*)(int, const TFrameList&, const TFrameData&, const QRect&);

// Three 1 x 4 beats as the paste target, and a two-frame 1 x 2 clipboard pasted into columns 1 and
// 2.
const TBeats ThreeBeats = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
const TBeats Clip = {{10, 0}, {20, 30}};

} // namespace

TEST(ForgeLayer, PasteOverOneRowTable) {
    struct Case {
        const char* Name;
        TPasteOver Paste;
        int Start;
        bool Transparent;
        int Mode;
        TBeats Expected;
    };
    // Starting at the last beat, every clipboard frame goes onto a new copy of that beat. Starting
    // past it, the gap is filled with copies of the last beat too. Transparent skips clipboard
    // zeros. Mode 2's min(1, 0) gives 0. Mode 3 blanks cells where the clipboard is 0 and keeps
    // the target elsewhere. In the mirrored appended case, clipboard zeros are written despite
    // transparency. Flipping one row changes nothing, and reversing swaps the clipboard frames.
    const Case cases[] = {
        {"inside", &TLayer::PasteOver, 0, false, 0, {{1, 10, 0, 1}, {2, 20, 30, 2}, {3, 3, 3, 3}}},
        {"second to last", &TLayer::PasteOver, 1, false, 0, {{1, 1, 1, 1}, {2, 10, 0, 2}, {3, 20, 30, 3}}},
        {"last appends all",
         &TLayer::PasteOver,
         2,
         false,
         0,
         {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {3, 10, 0, 3}, {3, 20, 30, 3}}},
        {"beyond fills the gap",
         &TLayer::PasteOver,
         4,
         false,
         0,
         {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {3, 3, 3, 3}, {3, 10, 0, 3}, {3, 20, 30, 3}}},
        {"transparent", &TLayer::PasteOver, 0, true, 0, {{1, 10, 1, 1}, {2, 20, 30, 2}, {3, 3, 3, 3}}},
        {"larger", &TLayer::PasteOver, 0, false, 1, {{1, 10, 1, 1}, {2, 20, 30, 2}, {3, 3, 3, 3}}},
        {"smaller", &TLayer::PasteOver, 0, false, 2, {{1, 1, 0, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}}},
        {"mask", &TLayer::PasteOver, 1, false, 3, {{1, 1, 1, 1}, {2, 2, 0, 2}, {3, 3, 3, 3}}},
        {"appended keep the mode",
         &TLayer::PasteOver,
         2,
         true,
         2,
         {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {3, 3, 0, 3}, {3, 3, 3, 3}}},
        {"mirrored", &TLayer::PasteOverMirrored, 0, false, 0, {{1, 0, 10, 1}, {2, 30, 20, 2}, {3, 3, 3, 3}}},
        {"mirrored transparent",
         &TLayer::PasteOverMirrored,
         0,
         true,
         0,
         {{1, 1, 10, 1}, {2, 30, 20, 2}, {3, 3, 3, 3}}},
        {"mirrored appended in mode 0",
         &TLayer::PasteOverMirrored,
         2,
         true,
         2,
         {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {3, 0, 10, 3}, {3, 30, 20, 3}}},
        {"flipped one row",
         &TLayer::PasteOverFlipped,
         0,
         false,
         0,
         {{1, 10, 0, 1}, {2, 20, 30, 2}, {3, 3, 3, 3}}},
        {"reversed", &TLayer::PasteOverReversed, 0, false, 0, {{1, 20, 30, 1}, {2, 10, 0, 2}, {3, 3, 3, 3}}},
        {"reversed appended",
         &TLayer::PasteOverReversed,
         2,
         false,
         0,
         {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {3, 20, 30, 3}, {3, 10, 0, 3}}},
    };
    // Each case gets a fresh layer so earlier pastes cannot leak into later ones.
    for (const Case& c : cases) {
        TLayer layer;
        Fill(layer, 1, 4, ThreeBeats);
        (layer.*c.Paste)(c.Start, List(1, 2, Clip), CellRect(1, 0, 2, 0), c.Transparent, c.Mode);
        EXPECT_EQ(Dump(layer), c.Expected) << c.Name;
    }
}

TEST(ForgeLayer, PasteTwoByThreeOrientations) {
    const TBeats beats = {{1, 2, 3, 4, 5, 6}};
    const TBeats clip = {{20, 21, 22, 23}};
    struct Case {
        const char* Name;
        TPasteOver Paste;
        TBeat Expected;
    };
    // With a single clipboard beat, reversing matches the normal paste. Mirroring swaps columns 1
    // and 2, and flipping swaps rows 0 and 1.
    const Case over[] = {
        {"normal", &TLayer::PasteOver, {1, 20, 21, 4, 22, 23}},
        {"mirrored", &TLayer::PasteOverMirrored, {1, 21, 20, 4, 23, 22}},
        {"flipped", &TLayer::PasteOverFlipped, {1, 22, 23, 4, 20, 21}},
        {"reversed", &TLayer::PasteOverReversed, {1, 20, 21, 4, 22, 23}},
    };
    for (const Case& c : over) {
        TLayer layer;
        Fill(layer, 2, 3, {beats[0], beats[0]});
        (layer.*c.Paste)(0, List(2, 2, clip), CellRect(1, 0, 2, 1), false, 0);
        EXPECT_EQ(Dump(layer), (TBeats{c.Expected, beats[0]})) << c.Name;
    }
    struct InsertCase {
        const char* Name;
        TPasteInsert Paste;
        TBeat Expected;
    };
    // Cells outside the rectangle come from the all-9 template, and the new beat goes before the
    // two existing ones.
    const InsertCase insert[] = {
        {"normal", &TLayer::PasteInsert, {9, 20, 21, 9, 22, 23}},
        {"mirrored", &TLayer::PasteInsertMirrored, {9, 21, 20, 9, 23, 22}},
        {"flipped", &TLayer::PasteInsertFlipped, {9, 22, 23, 9, 20, 21}},
        {"reversed", &TLayer::PasteInsertReversed, {9, 20, 21, 9, 22, 23}},
    };
    for (const InsertCase& c : insert) {
        TLayer layer;
        Fill(layer, 2, 3, {beats[0], beats[0]});
        (layer.*c.Paste)(0, List(2, 2, clip), *Frame(2, 3, {9, 9, 9, 9, 9, 9}), CellRect(1, 0, 2, 1));
        EXPECT_EQ(Dump(layer), (TBeats{c.Expected, beats[0], beats[0]})) << c.Name;
    }
}

TEST(ForgeLayer, PasteInsertOneRowTable) {
    const TBeat a = ThreeBeats[0], b = ThreeBeats[1], c3 = ThreeBeats[2];
    const TBeat x = {9, 10, 0, 9}, y = {9, 20, 30, 9};
    struct Case {
        const char* Name;
        TPasteInsert Paste;
        int Start;
        TBeats Expected;
    };
    // Starting at a middle beat inserts before it, but starting at the last beat or past it
    // appends after the last.
    const Case cases[] = {
        {"first", &TLayer::PasteInsert, 0, {x, y, a, b, c3}},
        {"middle", &TLayer::PasteInsert, 1, {a, x, y, b, c3}},
        {"last appends", &TLayer::PasteInsert, 2, {a, b, c3, x, y}},
        {"beyond appends", &TLayer::PasteInsert, 7, {a, b, c3, x, y}},
        {"reversed", &TLayer::PasteInsertReversed, 0, {y, x, a, b, c3}},
        {"reversed last", &TLayer::PasteInsertReversed, 2, {a, b, c3, y, x}},
        {"mirrored", &TLayer::PasteInsertMirrored, 1, {a, {9, 0, 10, 9}, {9, 30, 20, 9}, b, c3}},
        {"flipped one row", &TLayer::PasteInsertFlipped, 0, {x, y, a, b, c3}},
    };
    for (const Case& c : cases) {
        TLayer layer;
        Fill(layer, 1, 4, ThreeBeats);
        (layer.*c.Paste)(c.Start, List(1, 2, Clip), *Frame(1, 4, {9, 9, 9, 9}), CellRect(1, 0, 2, 0));
        EXPECT_EQ(Dump(layer), c.Expected) << c.Name;
    }

    // Into a layer that holds only its blank beat: the first new beat replaces it.
    TLayer blank;
    blank.SetRows(1);
    blank.SetCols(4);
    blank.AddBlankFrame();
    blank.PasteInsert(0, List(1, 2, Clip), *Frame(1, 4, {9, 9, 9, 9}), CellRect(1, 0, 2, 0));
    EXPECT_EQ(Dump(blank), (TBeats{x, y}));

    // The template may be a beat of the layer itself.
    TLayer self;
    Fill(self, 1, 4, ThreeBeats);
    // Both new beats show 1 outside the clipboard cells, so the template is read as it was before
    // the insert shifted beat 0.
    self.PasteInsert(0, List(1, 2, Clip), self.GetFrame(0), CellRect(1, 0, 2, 0));
    EXPECT_EQ(Dump(self), (TBeats{{1, 10, 0, 1}, {1, 20, 30, 1}, a, b, c3}));
}

TEST(ForgeLayer, PasteOfAnotherSizeShowsTheSizesAndPastesNothing) {
    ScriptedHostUi ui;
    TLayer layer;
    layer.Ui = &ui;
    Fill(layer, 1, 4, ThreeBeats);
    // The 3-column rectangle does not match the 2-column clipboard, so the paste is refused with a
    // warning naming both sizes.
    layer.PasteOver(0, List(1, 2, Clip), CellRect(0, 0, 2, 0), false, 0);
    layer.PasteInsert(0, List(1, 2, Clip), layer.GetFrame(0), CellRect(0, 0, 2, 0));
    // An empty clipboard is refused without a message, so only two messages are expected.
    layer.PasteOver(0, TFrameList{}, CellRect(0, 0, 2, 0), false, 0);
    EXPECT_EQ(Dump(layer), ThreeBeats);
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("块复制的行数:1,列数2\r块粘贴的行数:1,列数:3"));
    EXPECT_EQ(ui.Messages[0].Caption, QStringLiteral("警告"));
    EXPECT_EQ(ui.Messages[0].Icon, TMsgIcon::Warning);

    // A rectangle reaching outside the grid writes only the cells inside it.
    layer.PasteOver(0, List(1, 2, Clip), CellRect(3, 0, 4, 0), false, 0);
    EXPECT_EQ(Dump(layer)[0], (TBeat{1, 1, 1, 10}));
    layer.PasteWholeGrid(2, List(1, 4, {{7, 7, 7, 7}}));
    EXPECT_EQ(Dump(layer).back(), (TBeat{7, 7, 7, 7}));
}

TEST(ForgeLayer, RecolouringPastes) {
    const TColor white = RGB(255, 255, 255), red = RGB(255, 0, 0);
    TLayer layer;
    Fill(layer, 1, 4, {{1, 1, 1, 1}, {2, 2, 2, 2}});
    // White clipboard cells take the first colour (40), red ones the second (50), and any other
    // cell (5 here) leaves the target unchanged.
    layer.PasteTwoColours(1, List(1, 2, {{white, red}, {red, 5}}), CellRect(1, 0, 2, 0), 40, 50);
    // From the last beat both clipboard frames go onto copies of it.
    EXPECT_EQ(Dump(layer), (TBeats{{1, 1, 1, 1}, {2, 2, 2, 2}, {2, 40, 50, 2}, {2, 50, 2, 2}}));
    // From beat 0, the two clipboard frames overwrite beats 0 and 1 in place, so the count stays
    // at 4.
    layer.PasteTwoColours(0, List(1, 2, {{white, red}, {red, 5}}), CellRect(1, 0, 2, 0), 60, 70);
    EXPECT_EQ(Dump(layer), (TBeats{{1, 60, 70, 1}, {2, 70, 2, 2}, {2, 40, 50, 2}, {2, 50, 2, 2}}));

    TLayer recolour;
    Fill(recolour, 1, 3, {{1, 1, 1}, {2, 2, 2}});
    // Blue is the key and yellow the new colour, so blue level 200 becomes (200, 200, 0) and level
    // 7 becomes (7, 7, 0). Column 2 is outside the rectangle and keeps the template's 9.
    recolour.InsertRecoloured(0, List(1, 2, {{RGB(0, 0, 200), RGB(0, 0, 7)}}), *Frame(1, 3, {9, 9, 9}),
                              CellRect(0, 0, 1, 0), RGB(0, 0, 255), RGB(255, 255, 0));
    EXPECT_EQ(Dump(recolour), (TBeats{{RGB(200, 200, 0), RGB(7, 7, 0), 9}, {1, 1, 1}, {2, 2, 2}}));
}

TEST(ForgeLayers, ResetAndNumberedNames) {
    TLayers layers;
    // A new TLayers holds one base layer. Added layers are numbered from 1, the newest is selected
    // and the others are deselected, and Reset drops back to one layer so numbering restarts.
    ASSERT_EQ(layers.Count(), 1);
    EXPECT_EQ(layers.SelectedLayer()->Name, QStringLiteral("底管"));
    layers.AddLayer();
    TLayer& second = layers.AddLayer();
    EXPECT_EQ(layers.Layer(1).Name, QStringLiteral("第1层"));
    EXPECT_EQ(second.Name, QStringLiteral("第2层"));
    EXPECT_EQ(layers.SelectedLayer(), &second);
    EXPECT_FALSE(layers.Layer(0).Selected);
    layers.AddLayer(QStringLiteral("x"));
    layers.Reset();
    layers.AddLayer();
    EXPECT_EQ(layers.Layer(1).Name, QStringLiteral("第1层"));
}

TEST(ForgeLayer, BeatSequenceOfTheSharedEffects) {
    TLayer layer;
    layer.SetRows(1);
    layer.SetCols(2);
    layer.AddBlankFrame();
    IBeatSequence& seq = layer;
    EXPECT_TRUE(seq.HasBeats());
    EXPECT_EQ(seq.BeatCount(), 1);
    // With one beat, index 1 is past the end and gives nullptr rather than throwing.
    EXPECT_EQ(seq.Beat(1), nullptr);

    // A beat inserted into the blank layer replaces its placeholder beat.
    auto beat = seq.NewBeat();
    beat->SetColor(0, 1, RGB(255, 1, 2));
    seq.InsertAfter(0, std::move(beat));
    EXPECT_EQ(Dump(layer), (TBeats{{0, RGB(255, 1, 2)}}));

    // Clones are independent; handles write through to the stored beat (8 bits kept).
    auto copy = seq.Beat(0)->Clone();
    copy->SetColor(0, 0, 5);
    // After -1 inserts at the front and 7 appends at the end; GetColor outside the grid reads 0.
    seq.InsertAfter(-1, std::move(copy));
    seq.InsertAfter(7, seq.NewBeat());
    seq.Beat(2)->SetColor(0, 0, RGB(1, 2, 3));
    EXPECT_EQ(seq.Beat(2)->GetColor(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(seq.Beat(2)->GetColor(5, 0), 0u);
    EXPECT_EQ(Dump(layer), (TBeats{{5, RGB(255, 1, 2)}, {0, RGB(255, 1, 2)}, {RGB(1, 2, 3), 0}}));

    // A beat of another size is refused; deleting outside the sequence changes nothing.
    TLayer other;
    other.SetRows(2);
    other.SetCols(2);
    seq.InsertAfter(0, other.NewBeat());
    seq.DeleteBeat(3);
    seq.DeleteBeat(-1);
    EXPECT_EQ(seq.BeatCount(), 3);
    // Deleting every beat leaves the blank placeholder, not an empty layer, so the count stays 1.
    seq.DeleteBeat(0);
    seq.DeleteBeat(0);
    seq.DeleteBeat(0);
    EXPECT_EQ(seq.BeatCount(), 1);
    EXPECT_TRUE(layer.Placeholder());
}
