#include <gtest/gtest.h>

#include <set>

#include "ShapeTestUtil.h"
#include "platform/Errors.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/GraphicBaseFactory.h"
#include "studio/vector/GraphicBaseList.h"
#include "studio/vector/GraphicsExt.h"

using namespace shapetest;

namespace {

TFixedPoint P(double x, double y) {
    return FixedPoint(x, y);
}

// A version-6 line record from (0, 0) to (100, 0) in its box at (10, 20) with the state's kind and
// record.
Bytes LineRecord(uint8_t kind, const Bytes& stateRecord) {
    Bytes b = Header(tcLine);
    b.add(CommonPart(10, 20, 50, 0.5f, 100, 1, kind));
    b.add(stateRecord);
    b.i32(2).i32(0).i32(0).i32(100 * 65536).i32(0);
    return b;
}

std::unique_ptr<TGraphicBase> ReadNew(const Bytes& record) {
    TMemoryStream in = Stream(record);
    TShapeHeader h;
    h.Read(in);
    auto shape = TGraphicBaseFactory::CreateGraphic(h, in, true, nullptr);
    EXPECT_EQ(in.Remaining(), 0);
    return shape;
}

std::vector<uint8_t> Saved(TGraphicBase& s, bool legacy = false) {
    TMemoryStream out;
    if (legacy)
        s.SaveOldRecord(out);
    else
        s.SaveToStream(out);
    return out.Data();
}

template <class T> T& StateOf(TGraphicBase& s) {
    auto* st = dynamic_cast<T*>(s.State.get());
    EXPECT_NE(st, nullptr);
    return *st;
}

// One grid layer holding one beat of the given size.
struct Grid {
    TFrameDataLayers layers;
    TFrameData* beat = nullptr;
    Grid(int rows, int cols) {
        auto layer = std::make_unique<TFrameDataLayer>();
        layer->SetRows(rows);
        layer->SetCols(cols);
        auto section = std::make_unique<TSection>();
        section->Add(TFrameData::Create(rows, cols));
        beat = section->GetFrame(0);
        layer->AddSection(std::move(section));
        layer->RebuildFrameList();
        layers.Add(std::move(layer));
    }
};

} // namespace

TEST(ShapeStateTest, CellDividedRecord) {
    Bytes state;
    state.i32(2).i32(3).i32(4).i32(5).i32(1).i32(-7).u8(1); // cols 2-4, rows 3-5, squares, spare, forward
    const Bytes record = LineRecord(skPolyLineGroup, state);
    auto shape = ReadNew(record);
    ASSERT_NE(shape, nullptr);
    auto& st = StateOf<TPolyLineGroupState>(*shape);
    EXPECT_EQ(st.FirstCol, 2);
    EXPECT_EQ(st.FirstRow, 3);
    EXPECT_EQ(st.LastCol, 4);
    EXPECT_EQ(st.LastRow, 5);
    EXPECT_EQ(st.PartKind, 1);
    EXPECT_EQ(st.SpareInt, -7);
    EXPECT_EQ(st.Forward, 1);
    EXPECT_EQ(st.CellCount(), 9);
    EXPECT_EQ(Saved(*shape), record.v);

    // A copy keeps the block and the settings, not the parts.
    auto copy = shape->Clone();
    auto& cs = StateOf<TPolyLineGroupState>(*copy);
    EXPECT_EQ(cs.LastRow, 5);
    EXPECT_EQ(cs.SpareInt, -7);
    EXPECT_EQ(cs.PartKind, 1);
    EXPECT_EQ(cs.Forward, 1);
    EXPECT_EQ(cs.Parts, nullptr);

    // The grid layer goes: the block is cleared rather than the shape unmapped.
    shape->DataLayerDeleted(0);
    EXPECT_EQ(st.CellCount(), 1);
    EXPECT_EQ(st.LastCol, 0);
    EXPECT_EQ(st.FirstRow, 0);
}

TEST(ShapeStateTest, LightStripAndMaskRecords) {
    Bytes state;
    state.i32(0x0000FF).i32(5).u8(1).i32(4).i32(12).i32(3);
    const Bytes record = LineRecord(skDengDai, state);
    auto shape = ReadNew(record);
    ASSERT_NE(shape, nullptr);
    auto& st = StateOf<TDengDaiState>(*shape);
    EXPECT_EQ(st.BulbColor, 0x0000FFu);
    EXPECT_EQ(st.BulbSize, 5);
    EXPECT_EQ(st.Direction, 1);
    EXPECT_EQ(st.ChaserKind, 4);
    EXPECT_EQ(st.Spacing, 12);
    EXPECT_EQ(st.Speed, 3);
    EXPECT_EQ(Saved(*shape), record.v);

    // Copying a light strip keeps its settings, the speed among them.
    auto copy = shape->Clone();
    auto& cs = StateOf<TDengDaiState>(*copy);
    EXPECT_EQ(cs.Speed, 3);
    EXPECT_EQ(cs.Spacing, 12);
    EXPECT_EQ(cs.BulbColor, 0x0000FFu);
    EXPECT_EQ(cs.ChaserKind, 4);

    // A fresh strip: yellow, 3-pixel bulbs one size apart, both ways, three-way.
    TDengDaiState fresh;
    TMemoryStream out;
    fresh.SaveToStream(out);
    EXPECT_EQ(out.Data(), Bytes().i32(0x00FFFF).i32(3).u8(2).i32(3).i32(1).i32(1).v);

    const Bytes mask = LineRecord(skMask, Bytes());
    auto masked = ReadNew(mask);
    EXPECT_NE(dynamic_cast<TMaskState*>(masked->State.get()), nullptr);
    EXPECT_EQ(Saved(*masked), mask.v);

    // A record cut inside the state record, and a state kind no shape has.
    Bytes cut = Header(tcLine);
    cut.add(CommonPart(10, 20, 50, 0.5f, 100, 1, skDengDai)).i32(0x0000FF).i32(5);
    EXPECT_THROW(ReadNew(cut), EVexoError);
    EXPECT_THROW(ReadNew(LineRecord(4, Bytes())), EFormatError);
}

TEST(ShapeStateTest, CellDividedLegacyRecordIsAGroupOfParts) {
    TLine line;
    line.SetEndPoints(P(10, 20), P(110, 20));
    line.SetPenWidth(2 * FixedOne);
    line.SetStateKind(skPolyLineGroup);
    auto& st = StateOf<TPolyLineGroupState>(line);
    st.FirstRow = st.LastRow = 3;
    st.FirstCol = 5;
    st.LastCol = 6;
    st.PartKind = 2;
    st.Forward = 1;

    Bytes want = Header(tcGroup, 2);
    want.i32(2);
    // Two 50-pixel lines, 0.2 pixel longer at both ends, rounded to whole pixels, one per cell.
    want.add(Header(tcLine, 2, 0, 0, 3, 5)).i32(10).i32(20).i32(60).i32(20);
    want.add(Header(tcLine, 2, 0, 0, 3, 6)).i32(60).i32(20).i32(110).i32(20);
    EXPECT_EQ(Saved(line, true), want.v);
    EXPECT_EQ(st.Parts, nullptr);

    // One cell: the shape is mapped to it and the group holds the whole line.
    st.LastCol = 5;
    Bytes one = Header(tcGroup, 2);
    one.i32(1).add(Header(tcLine, 2, 0, 0, 3, 5)).i32(10).i32(20).i32(110).i32(20);
    EXPECT_EQ(Saved(line, true), one.v);
    EXPECT_EQ(line.GetGridRow(), 3);
    EXPECT_EQ(line.GetGridCol(), 5);

    // An empty block writes an empty group.
    st.LastRow = 2;
    Bytes none = Header(tcGroup, 2, 0, 0, 3, 5);
    none.i32(0);
    EXPECT_EQ(Saved(line, true), none.v);

    // A light strip's legacy record is the plain line.
    TLine strip;
    strip.SetEndPoints(P(10, 20), P(110, 20));
    strip.SetStateKind(skDengDai);
    Bytes plain = Header(tcLine, 1);
    plain.i32(10).i32(20).i32(110).i32(20);
    EXPECT_EQ(Saved(strip, true), plain.v);
}

TEST(ShapeStateTest, CellsLightTheirParts) {
    // Six dots along a 100-pixel line; cells of a 2 × 3 block, numbered column by column.
    Grid grid(2, 3);
    const TCellRGB cells[6] = {{10, 0, 0}, {0, 10, 0}, {0, 0, 10}, {20, 0, 0}, {0, 20, 0}, {0, 0, 0}};
    for (int i = 0; i < 6; ++i)
        grid.beat->SetRaw(i % 2, i / 2, cells[i]);
    const auto colourOf = [&](int i) { return Color32(cells[i].R * 2, cells[i].G * 2, cells[i].B * 2); };

    for (const uint8_t forward : {1, 0}) {
        SCOPED_TRACE(int(forward));
        TLine line;
        line.SetEndPoints(P(10, 10), P(110, 10));
        line.SetSelected(false);
        line.SetPenWidth(6 * FixedOne);
        line.SetChannelMode(8); // the cell's colour as it is
        line.SetStateKind(skPolyLineGroup);
        auto& st = StateOf<TPolyLineGroupState>(line);
        st.LastRow = 1;
        st.LastCol = 2;
        st.PartKind = 0;
        st.Forward = forward;

        TBitmap32 bmp(120, 20, clBlack32);
        line.SetLiveDraw(false);
        line.State->SetCached(true, &bmp);
        ASSERT_NE(st.Parts, nullptr);
        ASSERT_EQ(st.Parts->Count(), 6);
        bmp.Clear(clBlack32);
        line.DrawFrame(&grid.layers, 0, &bmp);
        for (int part = 0; part < 6; ++part) {
            const int cell = forward ? part : 5 - part;
            EXPECT_EQ(bmp.Pixel(10 + 20 * part, 10), cell == 5 ? clBlack32 : colourOf(cell)) << part;
        }

        // No beat: nothing is drawn. Channel mode 0 leaves every part dark.
        bmp.Clear(clBlack32);
        line.DrawFrame(&grid.layers, 3, &bmp);
        line.SetChannelMode(0);
        line.DrawFrame(&grid.layers, 0, &bmp);
        EXPECT_EQ(bmp, TBitmap32(120, 20, clBlack32));

        line.State->SetCached(false, &bmp);
        EXPECT_EQ(st.Parts, nullptr);
    }
}

TEST(ShapeStateTest, OneCellLightsTheWholeOutline) {
    // A block of one cell; and a block of two whose parts the playback's set-up cannot afford:
    // the outline is drawn undivided, lit by its first cell.
    for (const bool starved : {false, true}) {
        SCOPED_TRACE(starved ? "parts past the set-up's budget" : "one cell");
        Grid grid(2, 3);
        grid.beat->SetRaw(1, 2, TCellRGB{0, 50, 0});
        TLine line;
        line.SetEndPoints(P(10, 10), P(110, 10));
        line.SetSelected(false);
        line.SetPenWidth(4 * FixedOne);
        line.SetChannelMode(8);
        line.SetStateKind(skPolyLineGroup);
        auto& st = StateOf<TPolyLineGroupState>(line);
        st.FirstRow = st.LastRow = 1;
        st.FirstCol = 2;
        st.LastCol = starved ? 3 : 2;
        st.PartKind = 0;
        TBitmap32 bmp(120, 20, clBlack32);
        line.SetLiveDraw(false);
        {
            TRasterBudget setUp(starved ? TPolyLineGroupState::PartWork : TRasterBudget::MaxPassWork);
            line.State->Draw(&bmp, 255);
            line.State->SetCached(true, &bmp);
        }
        EXPECT_EQ(st.Parts, nullptr);
        EXPECT_EQ(line.GetGridRow(), starved ? -1 : 1);
        EXPECT_EQ(line.GetGridCol(), starved ? -1 : 2);
        bmp.Clear(clBlack32);
        line.DrawFrame(&grid.layers, 0, &bmp);
        for (const int x : {12, 60, 108})
            EXPECT_EQ(bmp.Pixel(x, 10), Color32(0, 100, 0)) << x;
        grid.beat->SetRaw(1, 2, TCellRGB{0, 0, 0});
        bmp.Clear(clBlack32);
        line.DrawFrame(&grid.layers, 0, &bmp);
        EXPECT_EQ(bmp, TBitmap32(120, 20, clBlack32));
    }
}

TEST(ShapeStateTest, CellDividedDrawingOutsidePlayback) {
    TLine line;
    line.SetEndPoints(P(10, 10), P(110, 10));
    line.SetSelected(false);
    line.SetPenWidth(4 * FixedOne);
    line.SetStateKind(skPolyLineGroup);
    auto& st = StateOf<TPolyLineGroupState>(line);
    st.LastCol = 2; // three cells
    st.PartKind = 1;
    TBitmap32 bmp(120, 20, clBlack32);
    // Squares at 0, 50 and 100 pixels, made once: the next drawing draws the same parts, and an
    // outline drawn with another pen is divided again.
    const auto drawn = [&] {
        bmp.Clear(clBlack32);
        line.State->Draw(&bmp, 0x0000FF);
        return std::vector<TColor32>{bmp.Pixel(10, 10), bmp.Pixel(60, 10), bmp.Pixel(109, 10),
                                     bmp.Pixel(35, 10)};
    };
    const std::vector<TColor32> squares = {Color32(255, 0, 0), Color32(255, 0, 0), Color32(255, 0, 0),
                                           clBlack32};
    EXPECT_EQ(drawn(), squares);
    ASSERT_NE(st.Parts, nullptr);
    ASSERT_EQ(st.Parts->Count(), 3);
    st.Parts->GetItem(0)->SpareInt = 77; // a mark the same parts keep
    EXPECT_EQ(drawn(), squares);
    EXPECT_EQ(st.Parts->GetItem(0)->SpareInt, 77);
    line.SetPenColor(0x00FF00);
    EXPECT_EQ(drawn(), squares);
    EXPECT_EQ(st.Parts->GetItem(0)->SpareInt, 0);

    // A drawing pass that cannot afford the parts lets them go and draws the outline undivided.
    {
        TRasterBudget pass(TPolyLineGroupState::PartWork);
        EXPECT_EQ(drawn(), std::vector<TColor32>(4, Color32(255, 0, 0)));
    }
    EXPECT_EQ(st.Parts, nullptr);

    // A block far beyond any grid (a damaged file) makes no parts and draws nothing.
    st.LastRow = 1 << 30;
    st.LastCol = 1 << 30;
    bmp.Clear(clBlack32);
    line.State->Draw(&bmp, 0x0000FF);
    EXPECT_EQ(bmp, TBitmap32(120, 20, clBlack32));
    TMemoryStream out;
    line.SaveOldRecord(out);
    EXPECT_EQ(out.Data().size(), 44u);
}

TEST(ShapeStateTest, BulbsAlongTheOutline) {
    // 100 pixels with 3-pixel bulbs ten sizes apart: every 30 pixels and the end point.
    TLine line;
    line.SetEndPoints(P(10, 20), P(110, 20));
    line.SetStateKind(skDengDai);
    auto& st = StateOf<TDengDaiState>(line);
    st.BulbSize = 3;
    st.Spacing = 10;
    st.RebuildBulbs();
    EXPECT_EQ(st.Bulbs, (std::vector<QPoint>{{10, 20}, {40, 20}, {70, 20}, {100, 20}, {110, 20}}));
    ASSERT_EQ(st.BulbBitmap.Width(), 3);
    ASSERT_EQ(st.BulbBitmap.Height(), 3);
    const TColor32 centre = st.BulbBitmap.Pixel(1, 1);
    EXPECT_GT(AlphaComponent(centre), 200);
    EXPECT_EQ(RedComponent(centre), 255);
    EXPECT_EQ(GreenComponent(centre), 255);
    EXPECT_EQ(BlueComponent(centre), 0);
    EXPECT_LT(AlphaComponent(st.BulbBitmap.Pixel(0, 0)), AlphaComponent(centre));

    // Bulbs stay inside the target's clipping rectangle: here the first two bulbs only. Drawn
    // on it, the strip places only those two, numbered along the whole strip.
    TBitmap32 clipped(120, 40, clBlack32);
    clipped.SetClipRect(QRect(0, 0, 50, 40));
    TBitmap32 placed = clipped;
    for (int phase = 0; phase < 3; ++phase) // every bulb lit once
        st.DrawThreeWay(phase, &clipped);
    EXPECT_NE(clipped.Pixel(10, 20), clBlack32);
    EXPECT_NE(clipped.Pixel(40, 20), clBlack32);
    for (const int x : {70, 100, 110})
        EXPECT_EQ(clipped.Pixel(x, 20), clBlack32) << x;
    st.RebuildBulbs(&placed);
    EXPECT_EQ(st.Bulbs, (std::vector<QPoint>{{10, 20}, {40, 20}}));
    EXPECT_EQ(st.BulbNumbers, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(st.BulbCount, 5);
    for (int phase = 0; phase < 3; ++phase)
        st.DrawThreeWay(phase, &placed);
    EXPECT_EQ(placed, clipped);

    // Across a corner the carried length starts the next segment.
    struct TWalk {
        int64_t Count = 0;
        std::vector<int64_t> Numbers;
        std::vector<QPoint> Bulbs;
    };
    const auto walk = [](const std::vector<QPoint>& path, int64_t step, const QRect* area = nullptr) {
        TWalk w;
        w.Count = TDengDaiState::WalkOutline(path, step, area, [&](int64_t number, QPoint p) {
            w.Numbers.push_back(number);
            w.Bulbs.push_back(p);
            return true;
        });
        return w;
    };
    const TWalk corner = walk({{0, 0}, {10, 0}, {10, 10}}, 4);
    EXPECT_EQ(corner.Bulbs, (std::vector<QPoint>{{0, 0}, {4, 0}, {8, 0}, {10, 2}, {10, 6}, {10, 10}}));
    EXPECT_EQ(corner.Count, 6);
    EXPECT_EQ(walk({{3, 3}}, 4).Count, 0);
    // Two thousand million bulbs along one segment are counted; only the ten in the area are
    // visited, each with its number.
    const QRect area(0, 0, 10, 10);
    const TWalk far = walk({{-(1 << 30), 5}, {1 << 30, 5}}, 1, &area);
    EXPECT_EQ(far.Count, (int64_t(1) << 31) + 1);
    ASSERT_EQ(far.Bulbs.size(), 10u);
    EXPECT_EQ(far.Bulbs.front(), QPoint(0, 5));
    EXPECT_EQ(far.Numbers.front(), int64_t(1) << 30);
    EXPECT_EQ(far.Numbers.back(), (int64_t(1) << 30) + 9);

    // Placing and drawing count against the drawing pass: four units paint a one-pixel bulb and
    // place three bulbs of the eleven; past the budget a bulb is not drawn.
    {
        st.BulbSize = 1;
        TRasterBudget pass(4);
        st.RebuildBulbs();
        EXPECT_EQ(st.Bulbs.size(), 3u);
        EXPECT_EQ(st.BulbCount, 11);
        TBitmap32 bmp(120, 40, clBlack32);
        st.DrawThreeWay(0, &bmp);
        EXPECT_EQ(bmp, TBitmap32(120, 40, clBlack32));
    }
    st.BulbSize = 3;

    // A spacing of 0 becomes 1; bulb sizes that no file should hold place no bulbs.
    st.Spacing = 0;
    st.BulbSize = 10;
    st.RebuildBulbs();
    EXPECT_EQ(st.Spacing, 1);
    EXPECT_EQ(st.Bulbs.size(), 11u);
    for (const int size : {0, -4, 1 << 30}) {
        st.BulbSize = size;
        TBitmap32 bmp(120, 40, clBlack32);
        st.Draw(&bmp, 0);
        EXPECT_TRUE(st.Bulbs.empty());
        EXPECT_EQ(bmp, TBitmap32(120, 40, clBlack32));
    }

    // Texts and the like carry no bulbs.
    TRectangle text;
    text.SetBounds({P(0, 0).X, P(0, 0).Y, P(50, 50).X, P(50, 50).Y});
    text.SetTypeCode(tcFontGraphic);
    text.SetStateKind(skDengDai);
    StateOf<TDengDaiState>(text).RebuildBulbs();
    EXPECT_TRUE(StateOf<TDengDaiState>(text).Bulbs.empty());
}

namespace {

// Seven one-pixel bulbs every 2 pixels along y = 5; which of them are lit in the bitmap.
struct Strip {
    TLine line;
    TDengDaiState* st;
    TBitmap32 bmp{16, 10, clBlack32};
    Strip() {
        line.SetEndPoints(P(0, 5), P(12, 5));
        line.SetStateKind(skDengDai);
        st = &StateOf<TDengDaiState>(line);
        st->BulbSize = 1;
        st->Spacing = 2;
        st->RebuildBulbs();
    }
    std::set<int> Lit() const {
        std::set<int> lit;
        for (int i = 0; i < 7; ++i) {
            const TColor32 c = bmp.Pixel(2 * i, 5);
            EXPECT_TRUE(c == clBlack32 || c == Color32(255, 255, 0)) << i;
            if (c != clBlack32) lit.insert(i);
        }
        return lit;
    }
};

} // namespace

TEST(ShapeStateTest, ChaserPatterns) {
    struct Case {
        int ways, forward, phase;
        std::set<int> lit;
    };
    const Case cases[] = {
        {3, 1, 1, {1, 4}},    {3, 0, 1, {0, 3, 6}},    {3, 1, 0, {0, 3, 6}}, {3, 0, 0, {1, 4}},
        {4, 1, 0, {0, 3, 4}}, {4, 1, 2, {1, 2, 5, 6}}, {4, 0, 0, {0, 3, 4}}, {4, 0, 3, {0, 1, 4, 5}},
        {3, 1, 5, {}},        {4, 1, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ways << "-way forward " << c.forward << " phase " << c.phase);
        Strip s;
        ASSERT_EQ(s.st->Bulbs.size(), 7u);
        // Placed only where they can show (x from 5), the bulbs there light as in the whole strip.
        Strip part;
        part.bmp.SetClipRect(QRect(5, 0, 11, 10));
        part.st->RebuildBulbs(&part.bmp);
        ASSERT_EQ(part.st->Bulbs.size(), 4u);
        std::set<int> shown;
        for (Strip* strip : {&s, &part}) {
            strip->st->Forward = uint8_t(c.forward);
            if (c.ways == 3)
                strip->st->DrawThreeWay(c.phase, &strip->bmp);
            else
                strip->st->DrawFourWay(c.phase, &strip->bmp);
        }
        EXPECT_EQ(s.Lit(), c.lit);
        for (const int i : c.lit)
            if (2 * i >= 5) shown.insert(i);
        EXPECT_EQ(part.Lit(), shown);
    }

    // The editor draws phase 0 of the strip's own kind; other kinds draw nothing.
    Strip s;
    s.st->ChaserKind = 4;
    s.st->Forward = 1;
    s.st->Draw(&s.bmp, 0);
    EXPECT_EQ(s.Lit(), (std::set<int>{0, 3, 4}));
    Strip other;
    other.st->ChaserKind = 5;
    other.st->Draw(&other.bmp, 0);
    EXPECT_TRUE(other.Lit().empty());
}

TEST(ShapeStateTest, ChaserRunsFrameByFrame) {
    for (const int speed : {0, 1, 2}) {
        Strip s;
        s.st->Speed = speed;
        s.st->Direction = 0;
        std::vector<int> phases;
        for (int f = 0; f < 7; ++f) {
            s.line.DrawFrame(nullptr, f, &s.bmp);
            phases.push_back(s.st->Phase);
        }
        const std::vector<std::vector<int>> want = {
            {1, 2, 0, 1, 2, 0, 1}, {0, 1, 1, 2, 2, 0, 0}, {0, 0, 1, 1, 1, 2, 2}};
        EXPECT_EQ(phases, want[size_t(speed)]) << "speed " << speed;
        EXPECT_EQ(s.st->Forward, 1);
    }

    // Both ways: reverse for the first 100 frames, turning on the 101st and again 101 later.
    Strip both;
    ASSERT_EQ(both.st->Direction, 2);
    for (int f = 1; f <= 100; ++f)
        both.line.DrawFrame(nullptr, f, &both.bmp);
    EXPECT_EQ(both.st->Forward, 0);
    both.line.DrawFrame(nullptr, 101, &both.bmp);
    EXPECT_EQ(both.st->Forward, 1);
    for (int f = 102; f <= 201; ++f)
        both.line.DrawFrame(nullptr, f, &both.bmp);
    EXPECT_EQ(both.st->Forward, 1);
    both.line.DrawFrame(nullptr, 202, &both.bmp);
    EXPECT_EQ(both.st->Forward, 0);

    Strip rev;
    rev.st->Direction = 1;
    rev.st->Phase = 7; // beyond the chaser: starts again at 0
    rev.line.DrawFrame(nullptr, 0, &rev.bmp);
    EXPECT_EQ(rev.st->Phase, 0);
    EXPECT_EQ(rev.st->Forward, 0);
    EXPECT_EQ(rev.Lit(), (std::set<int>{1, 4})); // (7 - i) mod 3 = 0

    // A strip mapped to a grid cell is not drawn and does not run.
    Strip mapped;
    mapped.line.SetGridCol(0);
    mapped.line.DrawFrame(nullptr, 0, &mapped.bmp);
    EXPECT_TRUE(mapped.Lit().empty());
    EXPECT_EQ(mapped.st->Tick, 0);
    EXPECT_EQ(mapped.st->TurnTick, 0);
}

TEST(ShapeStateTest, MaskedBulbs) {
    Strip s;
    TBitmap32 mask(8, 10, 0); // covers bulbs 0-3 only
    mask.SetPixel(0, 5, Color32(0, 0, 0, 128));
    mask.SetPixel(2, 5, Color32(0, 0, 0, 255));
    mask.SetPixel(4, 5, Color32(0, 0, 0, 1));
    s.st->SetMask(nullptr);
    EXPECT_EQ(s.st->BulbMasks, nullptr);
    s.line.SetMask(&mask);
    ASSERT_NE(s.st->BulbMasks, nullptr);
    ASSERT_EQ(s.st->BulbMasks->size(), 7u);
    const uint8_t want[7] = {128, 254, 1, 0, 0, 0, 0}; // round(255 · alpha / 256)
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ((*s.st->BulbMasks)[size_t(i)], std::vector<uint8_t>{want[i]}) << i;

    // Bulbs draw through their masks in the colour; an index beyond the masks draws nothing.
    s.st->DrawBulb(1, {2, 5}, &s.bmp, 0x0000FF);
    EXPECT_EQ(s.bmp.Pixel(2, 5), BlendColor(Color32(255, 0, 0, 254), clBlack32));
    s.st->DrawBulb(0, {0, 0}, &s.bmp, 0x0000FF);
    EXPECT_EQ(s.bmp.Pixel(0, 5), BlendColor(Color32(255, 0, 0, 128), clBlack32));
    s.st->DrawBulb(3, {6, 5}, &s.bmp, 0x0000FF);
    EXPECT_EQ(s.bmp.Pixel(6, 5), clBlack32);
    const TBitmap32 before = s.bmp;
    s.st->DrawBulb(9, {2, 5}, &s.bmp, 0x0000FF);
    s.st->DrawBulb(-1, {2, 5}, &s.bmp, 0x0000FF);
    EXPECT_EQ(s.bmp, before);

    s.line.State->SetCached(false, &s.bmp);
    EXPECT_EQ(s.st->BulbMasks, nullptr);
}
