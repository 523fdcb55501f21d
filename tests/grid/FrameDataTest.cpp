/*
 * Tests the single beat: a row-major grid of 3-byte cells that keeps each channel in 7 bits. The
 * tests cover the cell combine modes, conversion between colors, cells and the 12-bit form, bounds
 * checks and resizing, and rectangle fill, copy and crop. They also check transpose and the
 * 45-degree shear, and how each place or paste variant maps source cells into a target rectangle,
 * with transparency compared in 7 bits. Finally they cover the stream forms and views over outside
 * buffers. Traced beats store each cell's own row and column, so any move can be read straight off
 * the result.
 */
#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "studio/grid/FrameDataUnit.h"

namespace {

TColor Rgb(int r, int g, int b) {
    // Red takes the low byte, green bits 8 to 15 and blue bits 16 to 23.
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

// A beat whose cell (r, c) holds (r, c, 1): easy to trace where each cell went.
std::unique_ptr<TFrameData> Traced(int rows, int cols) {
    auto f = TFrameData::Create(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            f->SetRaw(r, c, TCellRGB{uint8_t(r), uint8_t(c), 1});
    return f;
}

std::vector<uint8_t> Bytes(const TFrameData& f) {
    // Copies the raw cell bytes, ByteSize of them starting at Data.
    return {f.Data(), f.Data() + f.ByteSize()};
}

} // namespace

TEST(FrameData, CombineCellModes) {
    struct Case {
        int mode;
        TColor transparent;
        TCellRGB dest, source, expected;
    } cases[] = {
        {0, 0, {10, 20, 30}, {1, 2, 3}, {1, 2, 3}},
        {1, 0, {10, 2, 30}, {1, 20, 3}, {10, 20, 30}},
        {2, 0, {100, 127, 64}, {0, 127, 127}, {0, 0, 0}}, // red 0 blackens despite green 127
        {2, 0, {127, 64, 1}, {127, 0, 0}, {126, 63, 0}},  // red 127 keeps 127/128
        {3, 0, {10, 20, 30}, {0, 0, 0}, {0, 0, 0}},
        {3, 0, {10, 20, 30}, {0, 0, 1}, {10, 20, 30}},          // only exact black clears
        {4, Rgb(255, 0, 0), {5, 5, 5}, {127, 0, 0}, {5, 5, 5}}, // equals the key in 7 bits: skipped
        {4, Rgb(255, 0, 0), {5, 5, 5}, {127, 0, 1}, {127, 0, 1}},
        {7, 0, {5, 5, 5}, {1, 1, 1}, {5, 5, 5}},
    };
    for (const Case& k : cases) {
        TCellRGB d = k.dest;
        CombineCell(d, k.mode, k.transparent, k.source);
        EXPECT_EQ(d, k.expected) << "mode " << k.mode;
    }
}

TEST(FrameData, CellEncodingAndTwelveBitForms) {
    TFrameData f(1, 2);
    f.SetColor(0, 0, Rgb(255, 255, 255));
    EXPECT_EQ(f.GetRaw(0, 0), (TCellRGB{127, 127, 127}));
    // 255 is stored as 127 and read back doubled as 254, so the lowest bit of each 8-bit channel
    // is lost.
    EXPECT_EQ(f.GetColor(0, 0), Rgb(254, 254, 254));
    EXPECT_EQ(EncodeCell(Rgb(3, 128, 201)), (TCellRGB{1, 64, 100}));
    // Each 7-bit channel keeps its top 4 bits: red 127 gives 0xF in bits 8 to 11, green 64 gives
    // 0x8 in bits 4 to 7, and blue 0 gives 0.
    EXPECT_EQ(Encode12Bit(TCellRGB{127, 64, 0}), 0x0F80);
    // Each nibble times 17 gives 8 bits: 0xF gives 255 and 0x8 gives 136.
    EXPECT_EQ(Decode12Bit(0x0F80), Rgb(255, 136, 0));
    EXPECT_EQ(Decode12Bit(0xF123), Rgb(17, 34, 51)); // bits above 11 are not used

    // The 12-bit stream form: Rows lines of Cols little-endian values.
    f.SetRaw(0, 1, TCellRGB{8, 16, 127});
    TMemoryStream out;
    f.Write12Bit(out);
    // Cell 0 is white, giving 0x0FFF. Cell 1 (8, 16, 127) gives nibbles 1, 2, 15, so 0x012F. Both
    // are written low byte first.
    EXPECT_EQ(out.Data(), (std::vector<uint8_t>{0xFF, 0x0F, 0x2F, 0x01}));
    TMemoryStream in(std::vector<uint8_t>{0x80, 0x0F, 0x12, 0x03});
    TFrameData g(1, 2);
    g.Read12Bit(in);
    EXPECT_EQ(g.GetRaw(0, 0), EncodeCell(Rgb(255, 136, 0)));
    // 0x0312 gives red 3, green 1 and blue 2, that is 51, 17 and 34.
    EXPECT_EQ(g.GetRaw(0, 1), EncodeCell(Rgb(51, 17, 34)));
    // Both values of the four-byte stream have been read, so a further read fails.
    EXPECT_THROW(g.Read12Bit(in), EReadError);
}

TEST(FrameData, AccessorsAreBoundsChecked) {
    TFrameData f(2, 3);
    f.SetRaw(1, 2, TCellRGB{1, 2, 3});
    // Each pair lies just outside a 2 x 3 grid, on one side each.
    for (auto [r, c] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 3}}) {
        f.SetRaw(r, c, TCellRGB{9, 9, 9});
        f.SetColor(r, c, Rgb(255, 255, 255));
        EXPECT_EQ(f.GetRaw(r, c), TCellRGB{});
        EXPECT_EQ(f.GetRed7(r, c) + f.GetGreen7(r, c) + f.GetBlue7(r, c), 0);
        EXPECT_EQ(f.CellPtr(r, c), nullptr);
    }
    EXPECT_EQ(f.GetRed7(1, 2), 1);
    EXPECT_EQ(f.GetGreen7(1, 2), 2);
    EXPECT_EQ(f.GetBlue7(1, 2), 3);
    // Offset (1 * 3 + 2) * 3 = 15.
    EXPECT_EQ(f.CellPtr(1, 2), f.Data() + 15);
    // Nothing else was written by the refused calls.
    std::vector<uint8_t> expected(18, 0);
    expected[15] = 1, expected[16] = 2, expected[17] = 3;
    EXPECT_EQ(Bytes(f), expected);
}

TEST(FrameData, ResizesZeroFillAndKeepBytes) {
    TFrameData f(1, 2);
    f.Fill(Rgb(20, 40, 60));
    // The existing 6 bytes stay at the start and the added row is zero.
    f.SetSize(2, 2); // bytes kept in place, new bytes black
    EXPECT_EQ(Bytes(f), (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 0, 0, 0, 0, 0, 0}));
    f.SetCols(1); // not rearranged: the first 6 bytes stay
    EXPECT_EQ(Bytes(f), (std::vector<uint8_t>{10, 20, 30, 10, 20, 30}));
    // Negative rows clamp to 0, leaving no bytes.
    f.SetSize(-3, 4);
    EXPECT_EQ(f.Rows(), 0);
    EXPECT_EQ(f.ByteSize(), 0);

    auto g = Traced(2, 3);
    // Unlike SetSize, this keeps cells at their row and column, so cell (1, 1) is still (1, 1, 1)
    // and the added row 2 is black.
    g->ResizeKeepingCells(3, 2);
    EXPECT_EQ(g->GetRaw(1, 1), (TCellRGB{1, 1, 1}));
    EXPECT_EQ(g->GetRaw(2, 0), TCellRGB{});
}

TEST(FrameData, FillCopyCropAndRectanglesOutside) {
    auto f = Traced(3, 4);
    const auto before = Bytes(*f);
    for (TGridRect bad :
         {TGridRect{-1, 0, 1, 1}, TGridRect{0, 0, 4, 0}, TGridRect{0, 1, 1, 3}, TGridRect{}}) {
        f->FillRect(bad, Rgb(255, 255, 255));
        EXPECT_EQ(f->CopyRect(bad), nullptr);
        f->Crop(bad);
        EXPECT_EQ(Bytes(*f), before);
    }
    f->FillRect(TGridRect{1, 1, 2, 2}, Rgb(8, 8, 8));
    // Inside the rectangle, 8 is stored as 4. Column 3 lies outside it, so (2, 3) keeps its traced
    // value.
    EXPECT_EQ(f->GetRaw(2, 2), (TCellRGB{4, 4, 4}));
    EXPECT_EQ(f->GetRaw(2, 3), (TCellRGB{2, 3, 1}));
    auto part = f->CopyRect(TGridRect{2, 0, 3, 1});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Rows(), 2);
    EXPECT_EQ(part->Cols(), 2);
    // The part covers rows 0 to 1 and columns 2 to 3, so its (1, 1) is source (1, 3).
    EXPECT_EQ(part->GetRaw(1, 1), (TCellRGB{1, 3, 1}));
    f->Crop(TGridRect{3, 1, 3, 2});
    EXPECT_EQ(f->Cols(), 1);
    // Left only column 3, rows 1 and 2: cells (1, 3, 1) and (2, 3, 1).
    EXPECT_EQ(Bytes(*f), (std::vector<uint8_t>{1, 3, 1, 2, 3, 1}));
}

TEST(FrameData, TransposeAndShear45) {
    auto t = Traced(2, 3);
    t->Transpose();
    ASSERT_EQ(t->Rows(), 3);
    ASSERT_EQ(t->Cols(), 2);
    // Rows and columns swap, so (2, 1) holds source (1, 2).
    EXPECT_EQ(t->GetRaw(2, 1), (TCellRGB{1, 2, 1}));

    // Rows (a0 a1 a2), (b0 b1 b2), (c0 c1 c2) give (a0 a1 b2), (b0 a1 a2), (c0 c1 b2).
    auto s = Traced(3, 3);
    s->Shear45();
    const std::vector<std::vector<std::pair<int, int>>> expected = {
        {{0, 0}, {0, 1}, {1, 2}}, {{1, 0}, {0, 1}, {0, 2}}, {{2, 0}, {2, 1}, {1, 2}}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            auto [er, ec] = expected[size_t(r)][size_t(c)];
            EXPECT_EQ(s->GetRaw(r, c), (TCellRGB{uint8_t(er), uint8_t(ec), 1})) << r << "," << c;
        }

    // Shapes of these sizes come out unchanged.
    for (auto [rows, cols] : {std::pair{1, 3}, {2, 2}}) {
        auto u = Traced(rows, cols);
        const auto before = Bytes(*u);
        u->Shear45();
        EXPECT_EQ(Bytes(*u), before) << rows << "x" << cols;
    }
    auto w = Traced(1, 5);
    w->Shear45();
    // In the 1 x 5 beat, cells 0 to 2 keep their traced values and cells 3 and 4 become black.
    EXPECT_EQ(Bytes(*w), (std::vector<uint8_t>{0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(FrameData, PlaceAndPasteMapping) {
    // Source 2 x 3 into the rectangle (1, 1, 3, 2) of a 4 x 5 beat: which source cell lands at
    // destination (r, c), as (source row, source column).
    struct Case {
        const char* name;
        std::function<void(TFrameData&, const TFrameData&, const TGridRect&)> op;
        int sr[2][3], sc[2][3];
    } cases[] = {
        {"Place",
         [](TFrameData& d, const TFrameData& s, const TGridRect& r) { d.Place(s, r); },
         {{0, 0, 0}, {1, 1, 1}},
         {{0, 1, 2}, {0, 1, 2}}},
        {"PlaceMirrored",
         [](TFrameData& d, const TFrameData& s, const TGridRect& r) { d.PlaceMirrored(s, r); },
         {{0, 0, 0}, {1, 1, 1}},
         {{2, 1, 0}, {2, 1, 0}}},
        {"PlaceFlipped",
         [](TFrameData& d, const TFrameData& s, const TGridRect& r) { d.PlaceFlipped(s, r); },
         {{1, 1, 1}, {0, 0, 0}},
         {{0, 1, 2}, {0, 1, 2}}},
        {"Paste",
         [](TFrameData& d, const TFrameData& s, const TGridRect& r) { d.Paste(s, r, 0, 0); },
         {{0, 0, 0}, {1, 1, 1}},
         {{0, 1, 2}, {0, 1, 2}}},
        {"PasteMirrored",
         [](TFrameData& d, const TFrameData& s, const TGridRect& r) { d.PasteMirrored(s, r, 0, 0); },
         {{0, 0, 0}, {1, 1, 1}},
         {{2, 1, 0}, {2, 1, 0}}},
        {"PasteFlipped",
         [](TFrameData& d, const TFrameData& s, const TGridRect& r) { d.PasteFlipped(s, r, 0, 0); },
         {{1, 1, 1}, {0, 0, 0}},
         {{0, 1, 2}, {0, 1, 2}}},
        {"PasteMirroredTransparent",
         [](TFrameData& d, const TFrameData& s, const TGridRect& r) {
             d.PasteMirroredTransparent(s, r, Rgb(255, 255, 255), 0);
         },
         {{0, 0, 0}, {1, 1, 1}},
         {{2, 1, 0}, {2, 1, 0}}},
        {"PasteFlippedTransparent",
         [](TFrameData& d, const TFrameData& s, const TGridRect& r) {
             d.PasteFlippedTransparent(s, r, Rgb(255, 255, 255), 0);
         },
         {{1, 1, 1}, {0, 0, 0}},
         {{0, 1, 2}, {0, 1, 2}}},
    };
    auto src = Traced(2, 3);
    // Columns 1 to 3 and rows 1 to 2 make a 2 x 3 area, the source's size.
    const TGridRect rect{1, 1, 3, 2};
    for (const Case& k : cases) {
        TFrameData dest(4, 5);
        // 200 is stored as 100, which marks the cells a paste must leave alone.
        dest.Fill(Rgb(200, 200, 200));
        k.op(dest, *src, rect);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c) {
                // The white key never equals a traced cell, whose blue is always 1, so the
                // transparent variants copy every cell.
                TCellRGB want{100, 100, 100};
                if (r >= 1 && r <= 2 && c >= 1 && c <= 3)
                    want = {uint8_t(k.sr[r - 1][c - 1]), uint8_t(k.sc[r - 1][c - 1]), 1};
                EXPECT_EQ(dest.GetRaw(r, c), want) << k.name << " at " << r << "," << c;
            }
        // A rectangle of another size than the source, or not inside, writes nothing.
        for (TGridRect bad : {TGridRect{1, 1, 2, 2}, TGridRect{3, 1, 5, 2}}) {
            TFrameData d2(4, 5);
            k.op(d2, *src, bad);
            EXPECT_EQ(Bytes(d2), std::vector<uint8_t>(60, 0)) << k.name;
        }
    }
}

TEST(FrameData, TransparentPastesCompareInSevenBits) {
    TFrameData src(1, 2);
    src.SetRaw(0, 0, TCellRGB{127, 0, 0});
    src.SetRaw(0, 1, TCellRGB{127, 127, 127});
    const TGridRect rect{0, 0, 1, 0};
    struct Case {
        TColor key;
        TCellRGB left, right; // destination after the paste (mirrored: left takes source cell 1)
    } cases[] = {
        {Rgb(255, 0, 0), {127, 127, 127}, {9, 9, 9}}, // odd channel matches in 7-bit form
        {Rgb(255, 255, 255), {9, 9, 9}, {127, 0, 0}}, // white can be transparent
        {Rgb(0, 0, 255), {127, 127, 127}, {127, 0, 0}},
    };
    for (const Case& k : cases) {
        TFrameData d(1, 2);
        d.Fill(Rgb(18, 18, 18));
        d.PasteMirroredTransparent(src, rect, k.key, 0);
        EXPECT_EQ(d.GetRaw(0, 0), k.left);
        EXPECT_EQ(d.GetRaw(0, 1), k.right);
    }
    // Flipped: the skipped cell keeps the destination; passed cells go through the mode (1 = maximum).
    TFrameData d(1, 2);
    d.Fill(Rgb(0, 200, 0));
    // Flipping one row keeps cell 0 on the left, where it matches the key and is skipped. Cell 1
    // on the right takes max((0, 100, 0), (127, 127, 127)).
    d.PasteFlippedTransparent(src, rect, Rgb(255, 0, 0), 1);
    EXPECT_EQ(d.GetRaw(0, 0), (TCellRGB{0, 100, 0}));
    EXPECT_EQ(d.GetRaw(0, 1), (TCellRGB{127, 127, 127}));
    // Mode 4 of the plain paste skips the same cell.
    TFrameData e(1, 2);
    e.Paste(src, rect, Rgb(255, 0, 0), 4);
    EXPECT_EQ(e.GetRaw(0, 0), TCellRGB{});
}

TEST(FrameData, RectangleStreamForms) {
    auto f = Traced(3, 4);
    TMemoryStream out;
    f->WriteRect(out, TGridRect{1, 1, 2, 2});
    // The cells (1, 1), (1, 2), (2, 1) and (2, 2), written row by row.
    EXPECT_EQ(out.Data(), (std::vector<uint8_t>{1, 1, 1, 1, 2, 1, 2, 1, 1, 2, 2, 1}));
    f->WriteRect(out, TGridRect{}); // empty: nothing
    EXPECT_EQ(out.GetSize(), 12);
    // Column 4 lies outside the 4 columns.
    EXPECT_THROW(f->WriteRect(out, TGridRect{2, 0, 4, 0}), ERefused);

    TMemoryStream whole;
    f->WriteToStream(whole);
    EXPECT_EQ(whole.Data(), Bytes(*f));

    out.SetPosition(0);
    TBufferedReader reader(out, 5);
    TFrameData g(3, 4);
    // The four cells of columns 2 to 3 and rows 0 to 1 take the first 12 bytes in row order, so
    // (1, 3) gets the fourth, (2, 2, 1).
    g.ReadRect(reader, TGridRect{2, 0, 3, 1});
    EXPECT_EQ(g.GetRaw(0, 2), (TCellRGB{1, 1, 1}));
    EXPECT_EQ(g.GetRaw(1, 3), (TCellRGB{2, 2, 1}));
    EXPECT_EQ(g.GetRaw(0, 0), TCellRGB{});
    // All 12 bytes are used, so a one-cell read fails.
    EXPECT_THROW(g.ReadRect(reader, TGridRect{0, 0, 0, 0}), EReadError);

    TMemoryStream m;
    TBufferedWriter writer(m, 7);
    f->WriteToWriter(writer);
    // Finish is called before the stream is rewound and read back.
    writer.Finish();
    m.SetPosition(0);
    TBufferedReader r2(m, 7);
    TFrameData h(3, 4);
    h.ReadFromReader(r2);
    EXPECT_EQ(Bytes(h), Bytes(*f));
}

TEST(FrameData, ViewsReadCellsAndRefuseSizeChanges) {
    std::vector<uint8_t> cells = {1, 2, 3, 4, 5, 6};
    // The beat does not own its buffer and refers to outside cells through SetData.
    auto v = TFrameData::CreateEx(1, false, 2);
    EXPECT_FALSE(v->OwnsBuffer());
    // The length must equal 1 x 2 x 3 = 6 bytes.
    EXPECT_THROW(v->SetData(cells.data(), 5), ERefused);
    v->SetData(cells.data(), 6);
    EXPECT_EQ(v->GetRaw(0, 1), (TCellRGB{4, 5, 6}));
    auto copy = v->Clone();
    EXPECT_TRUE(copy->OwnsBuffer());
    EXPECT_EQ(copy->GetRaw(0, 0), (TCellRGB{1, 2, 3}));
    EXPECT_THROW(v->SetSize(2, 2), ERefused);
    EXPECT_THROW(v->Assign(*copy), ERefused);
    EXPECT_THROW(v->Transpose(), ERefused);
    // Each refused call leaves the view's size and buffer unchanged.
    EXPECT_EQ(v->Rows(), 1);
    EXPECT_EQ(v->Data(), cells.data());

    TFrameData a(5, 5);
    // The owning beat takes the view's 1 x 2 size and copies its bytes. SetData is then refused on
    // it.
    a.Assign(*v);
    EXPECT_EQ(a.Rows(), 1);
    EXPECT_EQ(Bytes(a), cells);
    EXPECT_THROW(a.SetData(cells.data(), 6), ERefused);
}
