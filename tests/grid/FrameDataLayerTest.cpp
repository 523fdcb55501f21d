/*
 * Tests the beat layer on tiny grids. Each beat carries red values that identify it, so a paste,
 * repeat or copy can be traced beat by beat. The helpers build clipboard sections and 1 x 2
 * layers, and Cells reads them back. The tests cover overwrite pastes and their orientations,
 * frame-list equalizing across layers, multiply and block copy. They also check the movie stream
 * form, built by hand with Bytes, which must read and write byte for byte and must reject corrupt
 * or truncated input without touching what was loaded before.
 */
#include <gtest/gtest.h>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/ScriptedHostUi.h"
#include "studio/grid/FrameDataLayer.h"

namespace {

// A 1 x 2 beat: column 0 holds `a`, column 1 holds `b` (red channel).
std::unique_ptr<TFrameData> Beat(int a, int b) {
    auto f = TFrameData::Create(1, 2);
    f->SetRaw(0, 0, TCellRGB{uint8_t(a), 0, 0});
    f->SetRaw(0, 1, TCellRGB{uint8_t(b), 0, 0});
    return f;
}

// Each id gives a beat with both columns equal to id, so Cells shows (id, id) until a paste
// changes column 0.
std::unique_ptr<TSection> Section(std::initializer_list<int> ids) {
    auto s = std::make_unique<TSection>();
    for (int id : ids)
        s->Add(Beat(id, id));
    return s;
}

// Clipboard beats are 1 x 1, pasted into column 0.
std::unique_ptr<TSection> Clip(std::initializer_list<int> ids) {
    auto s = std::make_unique<TSection>();
    for (int id : ids) {
        auto f = TFrameData::Create(1, 1);
        f->SetRaw(0, 0, TCellRGB{uint8_t(id), 0, 0});
        s->Add(std::move(f));
    }
    return s;
}

// Rows and columns are set before the section is added, giving a 1 x 2 grid that matches the beats
// from Beat.
std::unique_ptr<TFrameDataLayer> Layer(std::initializer_list<int> ids) {
    auto l = std::make_unique<TFrameDataLayer>();
    l->SetRows(1);
    l->SetCols(2);
    l->AddSection(Section(ids));
    return l;
}

// Each pair is (column 0, column 1) of one beat of the current section, in section order.
std::vector<std::pair<int, int>> Cells(const TFrameDataLayer& l) {
    std::vector<std::pair<int, int>> out;
    for (TFrameData* f : *l.CurrentSection())
        out.push_back({f->GetRed7(0, 0), f->GetRed7(0, 1)});
    return out;
}

// Builds a stream by hand. i32 appends four little-endian bytes, and every method returns the
// builder so calls chain.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& i32(int32_t x) {
        uint8_t b[4];
        ByteOrder::StoreLE32(b, uint32_t(x));
        v.insert(v.end(), b, b + 4);
        return *this;
    }
    Bytes& u8(uint8_t x) {
        v.push_back(x);
        return *this;
    }
    Bytes& raw(std::initializer_list<uint8_t> x) {
        v.insert(v.end(), x);
        return *this;
    }
};

} // namespace

TEST(FrameDataLayer, OverwritePasteRepetitions) {
    // A rectangle is (left, top, right, bottom), inclusive, so this is the single cell at row 0,
    // column 0 where each 1 x 1 clipboard beat lands.
    const TGridRect rect{0, 0, 0, 0};
    struct Case {
        const char* name;
        std::initializer_list<int> beats, clip;
        int start, times;
        bool reversed;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        // The third repetition starts on the last beat: it is kept, both clipboard beats appended.
        {"2 x 3 from 0 into 5",
         {1, 2, 3, 4, 5},
         {101, 102},
         0,
         3,
         false,
         {{101, 1}, {102, 2}, {101, 3}, {102, 4}, {5, 5}, {101, 5}, {102, 5}}},
        // Beats 3 and 4 overwritten, the third clipboard beat on a clone of the new beat 4.
        {"3 from 3 into 5",
         {1, 2, 3, 4, 5},
         {101, 102, 103},
         3,
         1,
         false,
         {{1, 1}, {2, 2}, {3, 3}, {101, 4}, {102, 5}, {103, 5}}},
        {"reversed 3 from 3 into 5",
         {1, 2, 3, 4, 5},
         {101, 102, 103},
         3,
         1,
         true,
         {{1, 1}, {2, 2}, {3, 3}, {103, 4}, {102, 5}, {101, 5}}},
        {"into an empty section", {}, {101, 102}, 0, 1, false, {{101, 0}, {102, 0}}},
        {"past the end", {1, 2}, {101}, 7, 2, false, {{1, 1}, {2, 2}, {101, 2}, {101, 2}}},
    };
    for (const Case& k : cases) {
        auto layer = Layer(k.beats);
        auto clip = Clip(k.clip);
        // The cases show appended beats copy the previous beat's column 1. A start past the end
        // appends after the last beat, and an empty section appends beats whose column 1 is 0.
        layer->PasteSectionOriented(k.start, rect, clip.get(), k.times, 0, 0, false, TPasteOrientation::AsIs,
                                    k.reversed, nullptr);
        EXPECT_EQ(Cells(*layer), k.expected) << k.name;
    }
}

// Mode 1 takes the larger value per channel. With the flag on, a clipboard cell equal to the key
// (18 is 9 in 7-bit form) leaves the beat alone.
TEST(FrameDataLayer, OverwritePasteTransparencyOrientationAndSizeCheck) {
    // Two-cell clipboard beat (7, 9) pasted over beats (1, 2): transparency keys on 9 (18 in 8 bits).
    auto clip = std::make_unique<TSection>();
    clip->Add(Beat(7, 9));
    const TGridRect rect{0, 0, 1, 0};
    // Two beats: a repetition that starts on the last beat would append instead of overwriting.
    auto layer = Layer({1, 5});
    layer->GetFrame(0)->SetRaw(0, 1, TCellRGB{2, 0, 0});
    auto first = [&] { return Cells(*layer).front(); };
    // The clipboard (7, 9) pastes 7 into column 0, and 9 matches the key, so column 1 keeps 2.
    layer->PasteSection(0, rect, clip.get(), 1, 0, 18, true, nullptr);
    EXPECT_EQ(first(), (std::pair{7, 2}));
    // Mirrored, the source reads (9, 7). The 9 is skipped, so column 0 stays 7, and column 1
    // becomes max(2, 7) = 7.
    layer->PasteSectionMirroredEx(0, rect, clip.get(), 1, 1, 18, true, nullptr);
    EXPECT_EQ(first(), (std::pair{7, 7})); // 9 skipped, max(2, 7)
    // A flip reverses rows, and a one-row beat looks the same, so (7, 9) lands as is.
    layer->PasteSectionFlipped(0, rect, clip.get(), 1, nullptr);
    EXPECT_EQ(first(), (std::pair{7, 9}));
    layer->PasteSectionMirrored(0, rect, clip.get(), 1, nullptr);
    EXPECT_EQ(first(), (std::pair{9, 7}));
    // Every paste above overwrote in place, so no beat was appended.
    EXPECT_EQ(layer->CurrentSection()->Count(), 2);

    ScriptedHostUi ui;
    // A single-cell rectangle does not match the 1 x 2 clipboard beat, so nothing is written. The
    // null and empty clipboards below change nothing either.
    layer->PasteSection(0, TGridRect{0, 0, 0, 0}, clip.get(), 1, 0, 0, false, &ui);
    EXPECT_EQ(first(), (std::pair{9, 7}));
    layer->PasteSection(0, rect, nullptr, 1, 0, 0, false, &ui);
    layer->PasteSection(0, rect, Clip({}).get(), 1, 0, 0, false, &ui);
    // Of the three refused pastes, exactly one posts a message to the host UI.
    EXPECT_EQ(ui.Messages.size(), 1u);
}

TEST(FrameDataLayer, FrameListRepeatsMultipliesAndBlocks) {
    TFrameDataLayers layers;
    layers.Add(Layer({1, 2}));
    layers.Add(Layer({4, 5, 6, 7, 8, 9, 10}));
    layers.GetLayer(0)->AddSection(Section({3}));
    // Layer 0 has 3 beats over two sections, and layer 1 has 7. Equalizing repeats layer 0's beats
    // in order until its frame list is also 7 long.
    layers.EqualizeFrameCounts();
    std::vector<int> ids;
    for (TFrameData* f : layers.GetLayer(0)->FrameList)
        ids.push_back(f->GetRed7(0, 0));
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(layers.GetLayer(1)->FrameList.Count(), 7);
    // FrameCount counts the beats themselves, not the repeated list. That gives 3 beats of 1 x 2 x
    // 3 = 6 bytes, hence a DataSize of 18.
    EXPECT_EQ(layers.GetLayer(0)->FrameCount(), 3);
    EXPECT_EQ(layers.GetLayer(0)->DataSize(), 18);
    EXPECT_EQ(layers.CurrentLayer(), layers.GetLayer(0));

    auto l = Layer({1, 2, 3});
    // Beats 0 and 1 each gain two copies and beat 2 is untouched, so the section grows from 3
    // beats to 7.
    l->MultiplyFrames(0, 1, 2);
    std::vector<std::pair<int, int>> abc = {{1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {2, 2}, {3, 3}};
    EXPECT_EQ(Cells(*l), abc);
    l->MultiplyFrames(2, 1, 2);
    // A range whose start lies past its end, or whose end lies past index 6, leaves the count at
    // 7.
    l->MultiplyFrames(0, 7, 1);
    EXPECT_EQ(l->CurrentSection()->Count(), 7);

    // Copies beats 2 to 4 cut down to column 1. Block beat 2 is layer beat 4, whose cells are (2,
    // 2).
    auto block = l->CopyBlock(2, 3, TGridRect{1, 0, 1, 0});
    ASSERT_TRUE(block);
    ASSERT_EQ(block->Count(), 3);
    EXPECT_EQ(block->GetFrame(2)->Cols(), 1);
    EXPECT_EQ(block->GetFrame(2)->GetRed7(0, 0), 2);
    // Beats 5 to 7 run past the last index, 6, and a rectangle reaching column 2 lies outside the
    // 2 columns, so both copies give null.
    EXPECT_EQ(l->CopyBlock(5, 3, TGridRect{0, 0, 0, 0}), nullptr);
    EXPECT_EQ(l->CopyBlock(0, 1, TGridRect{0, 0, 2, 0}), nullptr);

    l->DeselectSections();
    EXPECT_EQ(l->CurrentSection(), nullptr);
    EXPECT_EQ(l->GetFrame(0), nullptr);
    EXPECT_EQ(l->CopyBlock(0, 1, TGridRect{0, 0, 0, 0}), nullptr);

    layers.Reset();
    ASSERT_EQ(layers.Count(), 1);
    // After Reset there is a single layer holding a single empty section.
    EXPECT_EQ(layers.GetLayer(0)->Count(), 1);
    EXPECT_EQ(layers.GetLayer(0)->CurrentSection()->Count(), 0);

    TFrameDataLayer fresh;
    EXPECT_EQ(fresh.Reserved, 16);
    EXPECT_TRUE(fresh.Current);
    fresh.SetRows(2);
    fresh.SetCols(3);
    // The blank frame follows the grid size: 2 rows x 3 columns x 3 bytes = 18.
    EXPECT_EQ(fresh.BlankFrame.ByteSize(), 18);
}

namespace {
// Two layers by hand: the first with two sections and two wiring records, the second empty.
std::vector<uint8_t> MovieLayers() {
    Bytes b;
    // Layer count 2, followed by two words that SaveToStream must reproduce unchanged.
    b.i32(2).i32(12).i32(0);
    // layer 0
    b.i32(10).i32(12).i32(1).i32(2).i32(3).u8(1).u8(1).i32(16).i32(0x808080).i32(2);
    // Section 0, at 46: a flag byte, 16, beat count 2 at 51, beat rows 1 at 55, cols 2, then two
    // 6-byte beats. Beat 1's column 1 is (10, 11, 12).
    b.u8(1).i32(16).i32(2).i32(1).i32(2).raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Section 1: flag 0 (not current), LevelCount 8 and no beats. With no beats, no beat size
    // follows.
    b.u8(0).i32(8).i32(0);
    // A byte of 1 brings in a wiring count and records. Layer 1's 0 byte ends that layer with no
    // wiring.
    b.u8(1).i32(2);
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < 12; ++i)
            b.i32(r * 100 + i);
        b.i32(r).u8(uint8_t(1 << r)); // ColorOrder, Flags
    }
    // layer 1: no sections, no wiring
    b.i32(0).i32(0).i32(0).i32(0).i32(1).u8(0).u8(0).i32(16).i32(0).i32(0).u8(0);
    return b.v;
}
} // namespace

TEST(FrameDataLayer, MovieStreamFormByHand) {
    const std::vector<uint8_t> bytes = MovieLayers();
    TMemoryStream in(bytes);
    TFrameDataLayers layers;
    layers.LoadFromStream(in);
    // The reader consumes every byte of the stream and no more.
    EXPECT_EQ(in.Remaining(), 0);
    ASSERT_EQ(layers.Count(), 2);
    TFrameDataLayer* l = layers.GetLayer(0);
    EXPECT_EQ(l->CellWidth, 10);
    EXPECT_EQ(l->CellHeight, 12);
    EXPECT_EQ(l->Rows(), 1);
    EXPECT_EQ(l->Cols(), 2);
    EXPECT_EQ(l->ColorCount, 3);
    EXPECT_EQ(l->ScanType, 1);
    EXPECT_EQ(l->GridColor, 0x808080u);
    ASSERT_EQ(l->Count(), 2);
    EXPECT_EQ(l->GetSection(1)->LevelCount, 8);
    EXPECT_FALSE(l->GetSection(1)->Current);
    EXPECT_EQ(l->GetFrame(1)->GetRaw(0, 1), (TCellRGB{10, 11, 12}));
    ASSERT_EQ(l->Wiring.Count(), 2);
    EXPECT_EQ(l->Wiring.GetItem(1)->BlueLast, 100);
    EXPECT_EQ(l->Wiring.GetItem(1)->ColorOrder, 1);
    EXPECT_EQ(l->Wiring.GetItem(1)->Flags, 2);
    // A layer read with its wiring shows its beats, not a black wiring frame.
    EXPECT_FALSE(l->ShowWiringFrame);
    ASSERT_TRUE(l->WiringFrame);
    // The wiring frame is sized to the grid: 1 x 2 cells x 3 bytes = 6.
    EXPECT_EQ(l->WiringFrame->ByteSize(), 6);
    EXPECT_FALSE(layers.GetLayer(1)->ShowWiringFrame);
    EXPECT_EQ(layers.GetLayer(1)->WiringFrame, nullptr);

    TMemoryStream out;
    layers.SaveToStream(out);
    EXPECT_EQ(out.Data(), bytes);
}

TEST(FrameDataLayer, CorruptMovieStreamsLeaveTheListUnchanged) {
    const std::vector<uint8_t> good = MovieLayers();
    // Copies the good stream and overwrites one little-endian 32-bit word at the given offset.
    auto patched = [&](size_t offset, int32_t value) {
        std::vector<uint8_t> v = good;
        ByteOrder::StoreLE32(&v[offset], uint32_t(value));
        return v;
    };
    // Offsets in the hand-made stream: layer count 0, layer 0 at 12 (rows 20), section count 42,
    // section 0 at 46 (beat count 51, rows 55), wiring count 85.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"negative layer count", patched(0, -1)},     {"huge layer count", patched(0, 0x7FFFFFFF)},
        {"negative rows", patched(20, -1)},           {"grid too large", patched(20, 0x01000000)},
        {"negative section count", patched(42, -2)},  {"huge section count", patched(42, 0x10000000)},
        {"huge beat count", patched(51, 0x7FFFFFFF)}, {"beat size differs from the grid", patched(55, 2)},
        {"negative beat count", patched(51, -1)},     {"huge wiring count", patched(85, 0x40000000)},
        {"negative wiring count", patched(85, -5)},
    };
    TFrameDataLayers layers;
    layers.Reset();
    // The pointer is kept to show that no failed load replaces the loaded layer.
    TFrameDataLayer* before = layers.GetLayer(0);
    for (const Case& k : cases) {
        TMemoryStream in(k.bytes);
        EXPECT_THROW(layers.LoadFromStream(in), EFormatError) << k.name;
    }
    // Every truncation of the stream fails too.
    for (size_t n = 0; n < good.size(); ++n) {
        TMemoryStream in(std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
        // A cut at any byte, including the empty stream at n = 0, must throw.
        EXPECT_ANY_THROW(layers.LoadFromStream(in)) << "truncated at " << n;
    }
    ASSERT_EQ(layers.Count(), 1);
    EXPECT_EQ(layers.GetLayer(0), before);

    // A layer read in place keeps its beats when the stream is short.
    auto layer = Layer({1, 2});
    TFrameData* first = layer->GetFrame(0);
    // The slice begins at layer 0's first word and stops at byte 70, inside section 0's beat data,
    // which spans 63 to 74.
    TMemoryStream in(std::vector<uint8_t>(good.begin() + 12, good.begin() + 70));
    EXPECT_ANY_THROW(layer->LoadFromStream(in));
    EXPECT_EQ(layer->GetFrame(0), first);
    // The header fields are not applied either: CellWidth is still 0, not the 10 that opens the
    // slice.
    EXPECT_EQ(layer->CellWidth, 0);
}

TEST(FrameDataLayer, WriterRefusesBeatsOfAnotherSize) {
    auto l = Layer({1});
    // A 2 x 2 beat in a layer whose grid is 1 x 2.
    l->CurrentSection()->Add(TFrameData::Create(2, 2));
    TMemoryStream out;
    EXPECT_THROW(l->SaveToStream(out), ERefused);
}
