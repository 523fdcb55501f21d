// Wiring of cells to output lines: the ten cell orders, line numbering, the wiring file (.lnf),
// the level-table file and the wiring block clipboard. File bytes are written out by hand.
#include <climits>

#include <gtest/gtest.h>

#include "platform/Stream.h"
#include "platform/ScriptedHostUi.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/LineWiring.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Cells = std::vector<std::pair<int, int>>;

void PutLE(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

/// A layer of rows x cols with `beats` black beats and the base-colour count.
std::unique_ptr<TFrameDataLayer> MakeLayer(int rows, int cols, int colours, int beats = 1) {
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->SetRows(rows);
    layer->SetCols(cols);
    layer->ColorCount = colours;
    auto section = std::make_unique<TSection>();
    for (int i = 0; i < beats; ++i)
        section->Add(std::make_unique<TFrameData>(rows, cols));
    layer->AddSection(std::move(section));
    return layer;
}

TMemoryStream StreamOf(const Bytes& b) {
    TMemoryStream s;
    s.WriteBuffer(b.data(), int64_t(b.size()));
    s.SetPosition(0);
    return s;
}

} // namespace

TEST(LineWiring, TenCellOrdersOverAnArea) {
    // Area rows 1..2, columns 2..4 (T 1, B 2, L 2, R 4).
    const TGridRect area{2, 1, 4, 2};
    const Cells expected[10] = {
        {{1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 3}, {2, 4}}, // rows down, columns left to right
        {{1, 4}, {1, 3}, {1, 2}, {2, 4}, {2, 3}, {2, 2}}, // rows down, columns right to left
        {{1, 2}, {2, 2}, {1, 3}, {2, 3}, {1, 4}, {2, 4}}, // columns, rows down
        {{2, 2}, {1, 2}, {2, 3}, {1, 3}, {2, 4}, {1, 4}}, // columns, rows up
        {{1, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 4}, {2, 4}}, // W
        {{2, 2}, {1, 2}, {1, 3}, {2, 3}, {2, 4}, {1, 4}}, // M
        {{1, 2}, {1, 3}, {1, 4}, {2, 4}, {2, 3}, {2, 2}}, // upper reverse S
        {{1, 4}, {1, 3}, {1, 2}, {2, 2}, {2, 3}, {2, 4}}, // upper S
        {{2, 2}, {2, 3}, {2, 4}, {1, 4}, {1, 3}, {1, 2}}, // lower reverse S
        {{2, 4}, {2, 3}, {2, 2}, {1, 2}, {1, 3}, {1, 4}}, // lower S
    };
    for (int order = 0; order < 10; ++order)
        EXPECT_EQ(LineWiring::CellOrder(area, order), expected[order]) << order;
    EXPECT_TRUE(LineWiring::CellOrder(area, 10).empty());
    EXPECT_TRUE(LineWiring::CellOrder(TGridRect{3, 0, 2, 0}, 0).empty());
}

TEST(LineWiring, DefineAreaNumbersLinesPerCellAndLightsTheFrame) {
    auto layer = MakeLayer(3, 4, 3);
    LineWiring::StartDefinition(*layer);
    ASSERT_TRUE(layer->WiringFrame);
    EXPECT_EQ(layer->WiringFrame->Rows(), 3);
    EXPECT_EQ(layer->WiringFrame->Cols(), 4);
    EXPECT_EQ(layer->NextLine, 1);
    layer->WiringRect = TGridRect{0, 0, 2, 1}; // rows 0..1, columns 0..2
    LineWiring::TLineSetup s;
    s.Order = 4; // W
    ASSERT_EQ(LineWiring::DefineArea(*layer, s), 6);
    const int expected[6][4] = {{0, 0, 1, 3},   {1, 0, 4, 6},   {1, 1, 7, 9},
                                {0, 1, 10, 12}, {0, 2, 13, 15}, {1, 2, 16, 18}};
    ASSERT_EQ(layer->Wiring.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        const TLineData& r = *layer->Wiring.GetItem(i);
        EXPECT_EQ(r.Row, expected[i][0]) << i;
        EXPECT_EQ(r.Col, expected[i][1]) << i;
        EXPECT_EQ(r.RedFirst, expected[i][2]) << i;
        EXPECT_EQ(r.RedLast, expected[i][2]) << i;
        EXPECT_EQ(r.GreenFirst, expected[i][2] + 1) << i;
        EXPECT_EQ(r.BlueLast, expected[i][3]) << i;
        EXPECT_EQ(r.ColorOrder, 1);
        EXPECT_EQ(r.ColorCount, 3);
        EXPECT_EQ(r.Flags, 7);
    }
    EXPECT_EQ(layer->NextLine, 19);
    EXPECT_EQ(layer->WiringFrame->GetRaw(1, 2), (TCellRGB{127, 127, 127}));
    EXPECT_EQ(layer->WiringFrame->GetRaw(2, 2), (TCellRGB{0, 0, 0}));

    // An area whose lines would pass the largest line number is refused whole.
    layer->NextLine = INT32_MAX - 5;
    s.Order = 0;
    EXPECT_EQ(LineWiring::DefineArea(*layer, s), -1);
    EXPECT_EQ(layer->Wiring.Count(), 6);
    EXPECT_EQ(layer->NextLine, INT32_MAX - 5);

    // Starting again empties the wiring and blackens the frame.
    LineWiring::StartDefinition(*layer);
    EXPECT_EQ(layer->Wiring.Count(), 0);
    EXPECT_EQ(layer->WiringFrame->GetRaw(1, 2), (TCellRGB{0, 0, 0}));
}

TEST(LineWiring, LineAssignmentFollowsColourOrderAndCounts) {
    LineWiring::TLineSetup s;
    s.Ticked[2] = false;
    s.Counts[0] = 3;
    s.Counts[1] = 1;
    s.ColorOrder = 3; // 绿红蓝
    TLineData r;
    int32_t counter = 10;
    LineWiring::AssignLines(r, s, counter);
    EXPECT_EQ(r.GreenFirst, 10);
    EXPECT_EQ(r.GreenLast, 10);
    EXPECT_EQ(r.RedFirst, 11);
    EXPECT_EQ(r.RedLast, 13);
    EXPECT_EQ(r.BlueFirst, 0);
    EXPECT_EQ(r.BlueLast, 0);
    EXPECT_EQ(r.Flags, 3);
    EXPECT_EQ(counter, 14);

    // The dialog's range: a 4 x 4 area at counts 1, 2, 1 from line 5 ends at 68.
    LineWiring::TLineSetup all;
    all.Counts[1] = 2;
    EXPECT_EQ(LineWiring::RangeEnd(TGridRect{0, 0, 3, 3}, all, 5), 68);
    EXPECT_EQ(LineWiring::RangeEnd(TGridRect{0, 1, 3, 0}, all, 5), 4); // no cells

    const bool yellow[3] = {true, true, false}, magenta[3] = {true, false, true}, none[3] = {};
    EXPECT_EQ(LineWiring::IndicatorColor(yellow), 0x00FFFFu);
    EXPECT_EQ(LineWiring::IndicatorColor(magenta), 0xFF00FFu);
    EXPECT_EQ(LineWiring::IndicatorColor(none), 0u);
}

TEST(LineWiring, LnfFileLayout) {
    auto layer = MakeLayer(2, 3, 3);
    auto r = std::make_unique<TLineData>();
    r->BlueLast = 0x0102;
    r->BlueFirst = 3;
    r->Col = 2;
    r->ColorCount = 3;
    r->RedCount = 4;
    r->GreenCount = 5;
    r->BlueCount = 6;
    r->GreenLast = 7;
    r->GreenFirst = 8;
    r->RedLast = 9;
    r->RedFirst = 10;
    r->Row = 1;
    r->ColorOrder = 6;
    r->Flags = 5;
    layer->Wiring.Add(std::move(r));

    Bytes expected = {'q', 'v', 'x'};
    for (int v : {2, 3, 3, 1, 0x0102, 3, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 6})
        PutLE(expected, v);
    expected.push_back(5);
    ASSERT_EQ(expected.size(), 19u + 53u);
    TMemoryStream out;
    LineWiring::WriteLnf(*layer, out);
    EXPECT_EQ(out.Data(), expected);

    // Read back into another layer of the same grid, with bytes after the records.
    auto other = MakeLayer(2, 3, 3);
    Bytes longer = expected;
    longer.insert(longer.end(), {9, 9, 9});
    TMemoryStream in = StreamOf(longer);
    EXPECT_EQ(LineWiring::ReadLnf(*other, in), QString());
    ASSERT_EQ(other->Wiring.Count(), 1);
    EXPECT_EQ(*other->Wiring.GetItem(0), *layer->Wiring.GetItem(0));

    // 8 x 32 at three colours with 256 records: 13587 bytes.
    auto big = MakeLayer(8, 32, 3);
    for (int i = 0; i < 256; ++i)
        big->Wiring.Add(std::make_unique<TLineData>());
    TMemoryStream bigOut;
    LineWiring::WriteLnf(*big, bigOut);
    EXPECT_EQ(bigOut.GetSize(), 13587);
}

TEST(LineWiring, CorruptOrForeignLnfChangesNothing) {
    auto header = [](const char* sig, int rows, int cols, int colours, int n) {
        Bytes b(sig, sig + 3);
        for (int v : {rows, cols, colours, n})
            PutLE(b, v);
        return b;
    };
    const QString format = QStringLiteral("文件格式错误");
    const Bytes oneRecord(53, 0);
    auto withRecord = [&](Bytes b) {
        b.insert(b.end(), oneRecord.begin(), oneRecord.end());
        return b;
    };
    const struct {
        const char* Name;
        Bytes File;
        QString Message;
    } cases[] = {
        {"empty", {}, format},
        {"signature", withRecord(header("qvy", 2, 3, 3, 1)), format},
        {"short header", Bytes{'q', 'v', 'x', 2, 0, 0, 0}, format},
        {"rows first", withRecord(header("qvx", 5, 7, 1, 1)),
         QStringLiteral("线路文件的行数是:5\r程序文件的行数是:2")},
        {"columns", withRecord(header("qvx", 2, 7, 1, 1)),
         QStringLiteral("线路文件的列数是:7\r程序文件的列数是:3")},
        {"colours", withRecord(header("qvx", 2, 3, 1, 1)),
         QStringLiteral("线路文件的基色数是:1\r程序文件的基色数是:3")},
        {"negative count", withRecord(header("qvx", 2, 3, 3, -1)), format},
        {"count beyond the bytes", withRecord(header("qvx", 2, 3, 3, 2)), format},
        {"absurd count", header("qvx", 2, 3, 3, 0x7FFFFFFF), format},
    };
    for (const auto& c : cases) {
        auto layer = MakeLayer(2, 3, 3);
        layer->Wiring.Add(std::make_unique<TLineData>());
        layer->Wiring.GetItem(0)->Row = 42;
        TMemoryStream in = StreamOf(c.File);
        EXPECT_EQ(LineWiring::ReadLnf(*layer, in), c.Message) << c.Name;
        ASSERT_EQ(layer->Wiring.Count(), 1) << c.Name;
        EXPECT_EQ(layer->Wiring.GetItem(0)->Row, 42) << c.Name;
    }
}

TEST(LineWiring, LevelTableFile) {
    // The defaults: 16 as int32, then the three tables.
    Bytes expected = {16, 0, 0, 0};
    for (int v : {0, 12, 17, 22, 27, 31, 34, 38, 44, 51, 58, 65, 75, 88,  103, 110, //
                  0, 10, 17, 21, 27, 31, 36, 39, 44, 53, 62, 70, 80, 95,  113, 127, //
                  0, 11, 18, 21, 26, 32, 39, 44, 50, 57, 63, 72, 85, 100, 113, 127})
        expected.push_back(uint8_t(v));
    ASSERT_EQ(expected.size(), 52u);
    TMemoryStream out;
    LineWiring::WriteLevelTables(LineWiring::DefaultLevelTables(), out);
    EXPECT_EQ(out.Data(), expected);

    LineWiring::TLevelTables t;
    TMemoryStream in = StreamOf(expected);
    ASSERT_TRUE(LineWiring::ReadLevelTables(in, t));
    EXPECT_EQ(t, LineWiring::DefaultLevelTables());

    // 20 entries, values above 127 taken as 127.
    Bytes wide = {20, 0, 0, 0};
    for (int i = 0; i < 60; ++i)
        wide.push_back(uint8_t(i * 4));
    TMemoryStream w = StreamOf(wide);
    ASSERT_TRUE(LineWiring::ReadLevelTables(w, t));
    ASSERT_EQ(t.Red.size(), 20u);
    EXPECT_EQ(t.Red[1], 4);
    EXPECT_EQ(t.Green[0], 80);
    EXPECT_EQ(t.Blue[19], 127); // 236
    EXPECT_EQ(t.Red[19], 76);

    // Too few entries, tables cut short, a negative or absurd count: refused, tables kept.
    const LineWiring::TLevelTables before = t;
    Bytes few = {15, 0, 0, 0};
    few.resize(4 + 45, 1);
    Bytes cut = expected;
    cut.pop_back();
    Bytes negative = {0xFF, 0xFF, 0xFF, 0xFF};
    Bytes absurd = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    for (const Bytes& bad : {few, cut, negative, absurd, Bytes{16, 0}}) {
        TMemoryStream s = StreamOf(bad);
        EXPECT_FALSE(LineWiring::ReadLevelTables(s, t));
        EXPECT_EQ(t, before);
    }
}

TEST(LineWiring, BlockCopyAndPasteMoveCellsAndShiftLines) {
    ScriptedHostUi ui;
    TFrameDesignHelper engine(&ui);
    auto layer = MakeLayer(3, 4, 3);
    LineWiring::StartDefinition(*layer);
    // One record before the block, which the block must leave out.
    layer->WiringRect = TGridRect{3, 2, 3, 2};
    LineWiring::TLineSetup s;
    LineWiring::DefineArea(*layer, s);
    ASSERT_EQ(layer->NextLine, 4);

    LineWiring::BeginLineBlock(engine, *layer);
    EXPECT_FALSE(LineWiring::CopyLineBlock(engine, *layer)); // nothing defined yet
    layer->WiringRect = TGridRect{0, 0, 1, 0};               // row 0, columns 0..1
    LineWiring::DefineArea(*layer, s);                       // lines 4-6 and 7-9
    ASSERT_TRUE(LineWiring::CopyLineBlock(engine, *layer));
    EXPECT_EQ(engine.WireBlockFrom, 1);
    EXPECT_EQ(engine.WireBlockTo, 3);
    EXPECT_EQ(engine.LineBlockFrom, 4);
    EXPECT_EQ(engine.LineBlockTo, 10);
    ASSERT_EQ(engine.WiringClipboard->Count(), 2);
    EXPECT_EQ(engine.WiringClipboard->GetItem(1)->RedFirst, 3);

    // Pasted at row 1, column 0: lines go on from 10, NextLine grows by the span 6.
    ASSERT_TRUE(LineWiring::PasteLineBlock(engine, *layer, 1, 0));
    ASSERT_EQ(layer->Wiring.Count(), 5);
    const TLineData& a = *layer->Wiring.GetItem(3);
    const TLineData& b = *layer->Wiring.GetItem(4);
    EXPECT_EQ(std::make_tuple(a.Row, a.Col, a.RedFirst, a.GreenFirst, a.BlueLast),
              std::make_tuple(1, 0, 10, 11, 12));
    EXPECT_EQ(std::make_tuple(b.Row, b.Col, b.RedFirst, b.GreenFirst, b.BlueLast),
              std::make_tuple(1, 1, 13, 14, 15));
    EXPECT_EQ(layer->NextLine, 16);
    EXPECT_EQ(layer->WiringFrame->GetRaw(1, 1), (TCellRGB{127, 127, 127}));

    // A paste that lands partly outside the grid keeps its records; only the lighting is skipped.
    const TFrameData frameBefore = [&] {
        TFrameData f;
        f.Assign(*layer->WiringFrame);
        return f;
    }();
    ASSERT_TRUE(LineWiring::PasteLineBlock(engine, *layer, -1, 3));
    ASSERT_EQ(layer->Wiring.Count(), 7);
    EXPECT_EQ(layer->Wiring.GetItem(5)->Row, -1);
    EXPECT_EQ(layer->Wiring.GetItem(6)->Col, 4);
    EXPECT_EQ(layer->NextLine, 22);
    EXPECT_EQ(std::vector<uint8_t>(layer->WiringFrame->Data(), layer->WiringFrame->Data() + 36),
              std::vector<uint8_t>(frameBefore.Data(), frameBefore.Data() + 36));

    // Numbers that would pass the 32-bit range (a wiring read from a file) refuse the paste whole.
    layer->NextLine = INT32_MAX - 3;
    EXPECT_FALSE(LineWiring::PasteLineBlock(engine, *layer, 0, 0));
    layer->NextLine = 22;
    EXPECT_FALSE(LineWiring::PasteLineBlock(engine, *layer, 0, INT32_MAX));
    EXPECT_EQ(layer->Wiring.Count(), 7);
    EXPECT_EQ(layer->NextLine, 22);

    // A fresh block is empty until something is copied.
    LineWiring::BeginLineBlock(engine, *layer);
    EXPECT_FALSE(LineWiring::PasteLineBlock(engine, *layer, 0, 0));
}

TEST(LineWiring, BlockCopyOfRecordsAtTheIntegerEdgeIsRefused) {
    // Records as a wiring file may hold them; the block's first record is moved to (0, 0), so its
    // cell is negated: -(-2147483648) is no 32-bit number, wired or not.
    struct TCase {
        const char* Name;
        TLineData Head, Other;
    };
    auto record = [](int32_t row, int32_t col, uint8_t flags) {
        TLineData d;
        d.Row = row, d.Col = col, d.Flags = flags;
        d.RedFirst = d.RedLast = d.GreenFirst = d.GreenLast = d.BlueFirst = d.BlueLast = 1;
        return d;
    };
    const TCase cases[] = {
        {"wired row", record(INT32_MIN, 0, 7), record(0, 0, 7)},
        {"wired column", record(0, INT32_MIN, 1), record(0, 0, 1)},
        {"unwired row", record(INT32_MIN, 0, 0), record(-5, 0, 7)},
        {"unwired column", record(0, INT32_MIN, 0), record(0, -5, 7)},
        {"unwired record moved past the range", record(-5, 0, 7), record(INT32_MAX, 0, 0)},
    };
    for (const TCase& c : cases) {
        ScriptedHostUi ui;
        TFrameDesignHelper engine(&ui);
        auto layer = MakeLayer(2, 2, 3);
        for (const TLineData* d : {&c.Head, &c.Other}) {
            auto copy = std::make_unique<TLineData>();
            copy->Assign(*d);
            layer->Wiring.Add(std::move(copy));
        }
        layer->NextLine = 2;
        engine.WireBlockFrom = 0;
        engine.LineBlockFrom = 1;
        EXPECT_FALSE(LineWiring::CopyLineBlock(engine, *layer)) << c.Name;
        EXPECT_EQ(engine.WiringClipboard->Count(), 0) << c.Name;
    }
    // The first line of the block is shifted to 0 the same way.
    ScriptedHostUi ui;
    TFrameDesignHelper engine(&ui);
    auto layer = MakeLayer(2, 2, 3);
    layer->Wiring.Add(std::make_unique<TLineData>());
    engine.WireBlockFrom = 0;
    engine.LineBlockFrom = INT32_MIN;
    EXPECT_FALSE(LineWiring::CopyLineBlock(engine, *layer));
}
