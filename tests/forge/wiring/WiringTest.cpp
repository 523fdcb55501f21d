// VexoForge's wiring engine: the twelve cell orders, dialog steps and their undo, wiring blocks,
// moves, the information under the mouse and the wiring files. File bytes are written by hand.
#include <array>
#include <climits>

#include <gtest/gtest.h>

#include "forge/WiringUnit.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataUnit.h"

namespace {

using forge::RGB;
using forge::TLineSetup;
using forge::TStepResult;
using forge::TWiring;
using Bytes = std::vector<uint8_t>;
using Cells = std::vector<QPoint>;

constexpr forge::TColor White = RGB(255, 255, 255);

/// (row, column) pairs as the (column, row) points of `CellOrder`.
Cells RowCol(std::initializer_list<std::pair<int, int>> cells) {
    Cells out;
    for (const auto& [r, c] : cells)
        out.emplace_back(c, r);
    return out;
}

/// Red, green and blue (first, last) of a record.
struct TLines {
    int Row, Col, RF, RL, GF, GL, BF, BL, Flags;
    bool operator==(const TLines&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TLines& l) {
    return os << "(" << l.Row << "," << l.Col << " R" << l.RF << "-" << l.RL << " G" << l.GF << "-" << l.GL
              << " B" << l.BF << "-" << l.BL << " f" << l.Flags << ")";
}

std::vector<TLines> Dump(const forge::TLineList& list) {
    std::vector<TLines> out;
    for (const TLineData& d : list)
        out.push_back({d.Row, d.Col, d.RedFirst, d.RedLast, d.GreenFirst, d.GreenLast, d.BlueFirst,
                       d.BlueLast, d.Flags});
    return out;
}

void PutLE(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

/// One record in its 53-byte form, field by field in the order of the stream table.
void PutRecord(Bytes& b, int row, int col, int flags, std::array<int, 6> lines,
               std::array<int, 3> counts = {1, 1, 1}, int colorOrder = 1, int colorCount = 3) {
    const auto [rf, rl, gf, gl, bf, bl] = lines;
    for (int32_t v :
         {bl, bf, col, colorCount, counts[0], counts[1], counts[2], gl, gf, rl, rf, row, colorOrder})
        PutLE(b, v);
    b.push_back(uint8_t(flags));
}

Bytes Header(int rows, int cols, int colours, int count) {
    Bytes b = {'q', 'v', 'x'};
    for (int32_t v : {rows, cols, colours, count})
        PutLE(b, v);
    return b;
}

TMemoryStream StreamOf(const Bytes& b) {
    TMemoryStream s;
    s.WriteBuffer(b.data(), int64_t(b.size()));
    s.SetPosition(0);
    return s;
}

Bytes BytesOf(TMemoryStream& s) {
    const auto* p = static_cast<const uint8_t*>(s.Memory());
    return Bytes(p, p + s.GetSize());
}

} // namespace

TEST(ForgeWiring, TwelveCellOrders) {
    // Rows 1..2, columns 2..4.
    const QRect area(QPoint(2, 1), QPoint(4, 2));
    const Cells expected[12] = {
        RowCol({{1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 3}, {2, 4}}), // rows down, columns left to right
        RowCol({{1, 4}, {1, 3}, {1, 2}, {2, 4}, {2, 3}, {2, 2}}), // rows down, columns right to left
        RowCol({{1, 2}, {2, 2}, {1, 3}, {2, 3}, {1, 4}, {2, 4}}), // columns, rows down
        RowCol({{2, 2}, {1, 2}, {2, 3}, {1, 3}, {2, 4}, {1, 4}}), // columns, rows up
        RowCol({{1, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 4}, {2, 4}}), // W
        RowCol({{2, 2}, {1, 2}, {1, 3}, {2, 3}, {2, 4}, {1, 4}}), // M
        RowCol({{1, 2}, {1, 3}, {1, 4}, {2, 4}, {2, 3}, {2, 2}}), // upper reverse S
        RowCol({{1, 4}, {1, 3}, {1, 2}, {2, 2}, {2, 3}, {2, 4}}), // upper S
        RowCol({{2, 2}, {2, 3}, {2, 4}, {1, 4}, {1, 3}, {1, 2}}), // lower reverse S
        RowCol({{2, 4}, {2, 3}, {2, 2}, {1, 2}, {1, 3}, {1, 4}}), // lower S
        RowCol({{1, 4}, {2, 4}, {1, 3}, {2, 3}, {1, 2}, {2, 2}}), // columns right to left, rows down
        RowCol({{2, 4}, {1, 4}, {2, 3}, {1, 3}, {2, 2}, {1, 2}}), // columns right to left, rows up
    };
    for (int order = 0; order < 12; ++order)
        EXPECT_EQ(TWiring::CellOrder(area, order), expected[order]) << order;
    // "W型定义线路" on 3 rows x 2 columns.
    EXPECT_EQ(TWiring::CellOrder(QRect(0, 0, 2, 3), 4),
              RowCol({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}));
    EXPECT_TRUE(TWiring::CellOrder(area, 12).empty());
    EXPECT_TRUE(TWiring::CellOrder(area, -1).empty());
    EXPECT_TRUE(TWiring::CellOrder(QRect(), 0).empty());
}

TEST(ForgeWiring, StepNumbersCellsInOrderAndColourOrder) {
    // 2 x 3 rectangle, all colours, multipliers 1, numbering from 0: "到" is 17.
    TWiring w;
    w.Enter(4, 5);
    const QRect rect(0, 0, 3, 2);
    TLineSetup s;
    EXPECT_EQ(TWiring::RangeEnd(rect, s, 0), 17);
    ASSERT_EQ(w.DefineStep(rect, s, 0, 3), TStepResult::Done);
    std::vector<TLines> expected;
    for (int i = 0; i < 6; ++i)
        expected.push_back({i / 3, i % 3, 3 * i, 3 * i, 3 * i + 1, 3 * i + 1, 3 * i + 2, 3 * i + 2, 7});
    EXPECT_EQ(Dump(w.Lines), expected);
    EXPECT_EQ(w.NextLine, 18);
    const TLineData& first = w.Lines.at(size_t(0));
    EXPECT_EQ(first.ColorOrder, 1);
    EXPECT_EQ(first.ColorCount, 3);
    EXPECT_EQ(first.RedCount, 1);
    // The rectangle is white on the display frame, the rest black.
    EXPECT_EQ(w.Display->GetCell(1, 2), White);
    EXPECT_EQ(w.Display->GetCell(2, 0), 0u);
    EXPECT_EQ(w.Display->GetCell(0, 3), 0u);

    // "蓝红绿" (colour order 5) with red x 2 from line 18: blue 18, red 19-20, green 21.
    TLineSetup bg;
    bg.ColorOrder = 5;
    bg.Counts[0] = 2;
    ASSERT_EQ(w.DefineStep(QRect(4, 3, 1, 1), bg, w.NextLine, 3), TStepResult::Done);
    EXPECT_EQ(Dump(w.Lines).back(), (TLines{3, 4, 19, 20, 21, 21, 18, 18, 7}));
    EXPECT_EQ(w.Lines.at(size_t(6)).RedCount, 2);
    EXPECT_EQ(w.NextLine, 22);

    // Red and blue only, numbering from a raised "从": magenta, green left at 0.
    TLineSetup rb;
    rb.Ticked[1] = false;
    rb.Counts[1] = 4; // an unchecked colour's multiplier counts for nothing
    EXPECT_EQ(TWiring::RangeEnd(QRect(0, 3, 2, 1), rb, 30), 33);
    ASSERT_EQ(w.DefineStep(QRect(0, 3, 2, 1), rb, 30, 3), TStepResult::Done);
    EXPECT_EQ(Dump(w.Lines).back(), (TLines{3, 1, 32, 32, 0, 0, 33, 33, 5}));
    EXPECT_EQ(w.Lines.at(size_t(w.Count() - 1)).GreenCount, 4);
    EXPECT_EQ(w.Display->GetCell(3, 0), RGB(255, 0, 255));
    EXPECT_EQ(w.NextLine, 34);
}

TEST(ForgeWiring, DoublingMakesRecordsOfTheirOwnInEveryOrder) {
    for (int order = 0; order < 12; ++order) {
        TWiring w;
        w.Enter(3, 3);
        TLineSetup s;
        s.Order = order;
        s.Ticked[2] = false;
        s.Doubling = 2;
        const QRect rect(0, 0, 2, 2);
        EXPECT_EQ(TWiring::RangeEnd(rect, s, 1), 16) << order;
        ASSERT_EQ(w.DefineStep(rect, s, 1, 2), TStepResult::Done);
        ASSERT_EQ(w.Count(), 8) << order;
        const Cells cells = TWiring::CellOrder(rect, order);
        for (int i = 0; i < 8; ++i) {
            const TLineData& d = w.Lines.at(size_t(i));
            EXPECT_EQ(QPoint(d.Col, d.Row), cells[size_t(i / 2)]) << order << " " << i;
            EXPECT_EQ(d.RedFirst, 1 + 2 * i);
            EXPECT_EQ(d.GreenFirst, 2 + 2 * i);
            EXPECT_EQ(d.Flags, 3);
            EXPECT_EQ(d.ColorCount, 2);
        }
        EXPECT_EQ(w.Display->GetCell(1, 1), RGB(255, 255, 0));
    }
}

TEST(ForgeWiring, UndoTakesBackStepsOneByOne) {
    TWiring w;
    w.Enter(3, 4);
    TLineSetup red;
    red.Ticked[1] = red.Ticked[2] = false;
    const QRect rects[3] = {QRect(0, 0, 2, 1), QRect(0, 1, 4, 1), QRect(2, 2, 2, 1)};
    for (const QRect& r : rects)
        ASSERT_EQ(w.DefineStep(r, red, w.NextLine, 3), TStepResult::Done);
    ASSERT_EQ(w.Count(), 8);
    EXPECT_EQ(w.NextLine, 9);
    EXPECT_EQ(w.Display->GetCell(2, 3), RGB(255, 0, 0));

    // The third step goes: its two records, its lines and its rectangle.
    ASSERT_TRUE(w.UndoStep());
    EXPECT_EQ(w.Count(), 6);
    EXPECT_EQ(w.NextLine, 7);
    EXPECT_EQ(w.Display->GetCell(2, 2), 0u);
    EXPECT_EQ(w.Display->GetCell(2, 3), 0u);
    EXPECT_EQ(w.Display->GetCell(1, 3), RGB(255, 0, 0));
    ASSERT_TRUE(w.UndoStep());
    ASSERT_TRUE(w.UndoStep());
    EXPECT_EQ(w.Count(), 0);
    EXPECT_EQ(w.NextLine, 1);
    // A fourth with an empty stack does nothing.
    EXPECT_FALSE(w.UndoStep());
    EXPECT_EQ(w.NextLine, 1);

    // Confirming clears the stack: nothing to take back.
    ASSERT_EQ(w.DefineStep(rects[0], red, w.NextLine, 3), TStepResult::Done);
    w.Confirm();
    EXPECT_FALSE(w.UndoStep());
    EXPECT_EQ(w.Count(), 2);
    w.Discard();
    EXPECT_EQ(w.Count(), 0);
}

TEST(ForgeWiring, StepThatWouldPassTheLimitsIsRefusedWhole) {
    TWiring w;
    w.Enter(2, 2);
    TLineSetup s;
    ASSERT_EQ(w.DefineStep(QRect(0, 0, 1, 1), s, 5, 3), TStepResult::Done);
    struct Case {
        QRect Rect;
        int Doubling;
        int32_t From;
    } cases[] = {
        {QRect(0, 0, 2, 2), 1, INT32_MAX - 11}, // the next line would pass the 32-bit range
        {QRect(0, 0, 3000, 3000), 1000, 1},     // billions of records
        {QRect(0, 0, 1, 1), 1, -1},             // no negative lines
    };
    for (const Case& c : cases) {
        s.Doubling = c.Doubling;
        EXPECT_EQ(w.DefineStep(c.Rect, s, c.From, 3), TStepResult::TooLarge);
        EXPECT_EQ(w.Count(), 1);
        EXPECT_EQ(w.NextLine, 8);
        EXPECT_EQ(w.Steps.size(), 1u);
    }
    // Exactly up to the largest line number is allowed.
    s.Doubling = 1;
    EXPECT_EQ(w.DefineStep(QRect(0, 0, 2, 2), s, INT32_MAX - 12, 3), TStepResult::Done);
    EXPECT_EQ(w.NextLine, INT32_MAX);
}

TEST(ForgeWiring, BlockCopiedRelativeAndPastedWithLinesContinuing) {
    TWiring w;
    w.Enter(3, 3);
    TLineSetup s;
    w.BeginBlock();
    ASSERT_EQ(w.DefineStep(QRect(0, 0, 2, 1), s, w.NextLine, 3), TStepResult::Done);
    ASSERT_TRUE(w.EndBlock());
    EXPECT_EQ(w.NextLine, 7);
    ASSERT_EQ(int(w.Clipboard.size()), 2);
    EXPECT_EQ(Dump(w.Clipboard),
              (std::vector<TLines>{{0, 0, 0, 0, 1, 1, 2, 2, 7}, {0, 1, 3, 3, 4, 4, 5, 5, 7}}));

    ASSERT_TRUE(w.PasteBlock(1, 0));
    EXPECT_EQ(Dump(w.Lines).at(2), (TLines{1, 0, 7, 7, 8, 8, 9, 9, 7}));
    EXPECT_EQ(Dump(w.Lines).at(3), (TLines{1, 1, 10, 10, 11, 11, 12, 12, 7}));
    EXPECT_EQ(w.NextLine, 13);
    EXPECT_EQ(w.Display->GetCell(1, 1), White);
    EXPECT_EQ(w.Display->GetCell(1, 2), 0u);
    // Part of a paste beyond the frame is added but not shown.
    ASSERT_TRUE(w.PasteBlock(2, 2));
    EXPECT_EQ(Dump(w.Lines).at(5), (TLines{2, 3, 16, 16, 17, 17, 18, 18, 7}));
    EXPECT_EQ(w.Display->GetCell(2, 2), White);

    // A paste pushes no step: the next undo takes the pastes away with the last dialog step.
    ASSERT_TRUE(w.UndoStep());
    EXPECT_EQ(w.Count(), 0);
    EXPECT_EQ(w.NextLine, 1);

    // An empty block copies nothing; an empty clipboard pastes nothing.
    w.BeginBlock();
    EXPECT_FALSE(w.EndBlock());
    EXPECT_FALSE(w.PasteBlock(0, 0));
    EXPECT_EQ(w.NextLine, 1);
}

TEST(ForgeWiring, PasteOfRecordsFromAFileNearTheIntegerEdgeIsRefused) {
    TWiring w;
    w.Enter(2, 2);
    TLineData d;
    d.Row = INT32_MAX;
    d.Flags = 1;
    d.RedFirst = d.RedLast = 1;
    w.Lines.push_back(d);
    w.NextLine = 2;
    w.BlockStart = 0;
    w.BlockStartLine = 1;
    ASSERT_TRUE(w.EndBlock());
    // Moved back to row 0 in the clipboard; pasting at row 1 is fine, the line range not.
    EXPECT_TRUE(w.PasteBlock(1, 0));
    w.NextLine = INT32_MAX;
    EXPECT_FALSE(w.PasteBlock(1, 0));
    EXPECT_EQ(w.Count(), 2);
}

TEST(ForgeWiring, BlockEndOfRecordsAtTheIntegerEdgeIsRefused) {
    // The block's first record is moved to (0, 0): a cell of -2147483648 cannot be negated in
    // 32 bits, whether the record is wired or not; nor can an unwired record's cell be moved
    // past the range.
    struct TCase {
        const char* Name;
        int32_t HeadRow, HeadCol;
        uint8_t HeadFlags;
        int32_t OtherRow;
        uint8_t OtherFlags;
    };
    const TCase cases[] = {
        {"wired row", INT32_MIN, 0, 7, 0, 7},
        {"wired column", 0, INT32_MIN, 2, 0, 2},
        {"unwired row", INT32_MIN, 0, 0, -5, 7},
        {"unwired column", 0, INT32_MIN, 0, 0, 7},
        {"unwired record moved past the range", -5, 0, 7, INT32_MAX, 0},
    };
    for (const TCase& c : cases) {
        TWiring w;
        w.Enter(2, 2);
        TLineData head, other;
        head.Row = c.HeadRow, head.Col = c.HeadCol, head.Flags = c.HeadFlags;
        other.Row = c.OtherRow, other.Flags = c.OtherFlags;
        w.Lines = {head, other};
        w.NextLine = 2;
        w.BlockStart = 0;
        w.BlockStartLine = 1;
        EXPECT_FALSE(w.EndBlock()) << c.Name;
        EXPECT_TRUE(w.Clipboard.empty()) << c.Name;
    }
}

TEST(ForgeWiring, MoveShiftsTheDisplayAndTheWiredRecords) {
    TWiring w;
    w.Enter(3, 4);
    TLineSetup s;
    ASSERT_EQ(w.DefineStep(QRect(0, 0, 2, 1), s, 1, 3), TStepResult::Done);
    TLineData unwired;
    unwired.Row = 2;
    unwired.Col = 2;
    w.Lines.push_back(unwired);
    const std::vector<TLines> before = Dump(w.Lines);
    const std::vector<forge::TColor> display = w.Display->Data();

    w.Move(0, 0);
    EXPECT_EQ(Dump(w.Lines), before);
    EXPECT_EQ(w.Display->Data(), display);

    w.Move(2, 3);
    const std::vector<TLines> after = Dump(w.Lines);
    EXPECT_EQ(QPoint(after[0].Col, after[0].Row), QPoint(3, 2));
    EXPECT_EQ(QPoint(after[1].Col, after[1].Row), QPoint(4, 2));
    EXPECT_EQ(QPoint(after[2].Col, after[2].Row), QPoint(2, 2)); // no wired primary: stays
    EXPECT_EQ(after[0].RF, before[0].RF);
    // (0, 0) moved to (2, 3); (0, 1) went beyond the frame; the uncovered cells are black.
    EXPECT_EQ(w.Display->GetCell(2, 3), White);
    EXPECT_EQ(w.Display->GetCell(0, 0), 0u);
    EXPECT_EQ(w.Display->GetCell(0, 1), 0u);
    int lit = 0;
    for (forge::TColor c : w.Display->Data())
        lit += c != 0;
    EXPECT_EQ(lit, 1);
}

TEST(ForgeWiring, InformationUnderTheMouse) {
    TWiring w;
    w.Enter(3, 3);
    TLineSetup s;
    s.Counts[0] = 2;
    s.Doubling = 2;
    ASSERT_EQ(w.DefineStep(QRect(1, 0, 1, 1), s, 1, 3), TStepResult::Done);
    ASSERT_EQ(w.DefineStep(QRect(2, 2, 1, 1), s, w.NextLine, 3), TStepResult::Done);
    const QStringList lines = w.CellInfo(0, 1);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("红路:1-2,绿路:3-3,蓝路:4-4"),
                                  QStringLiteral("红路:5-6,绿路:7-7,蓝路:8-8")}));
    EXPECT_EQ(w.InfoPanel(lines), QStringLiteral("红路:5-6,绿路:7-7,蓝路:8-8  共16路 最后网格行:3,列:3"));
    EXPECT_TRUE(w.CellInfo(1, 1).isEmpty());
    EXPECT_EQ(w.InfoPanel({}),
              QStringLiteral("红路:未定义,绿路:未定义,蓝路:未定义  共16路 最后网格行:3,列:3"));
}

TEST(ForgeWiring, WritesTheWiringFileAndItsVariantWithTheFrame) {
    TWiring w;
    w.Enter(1, 2);
    TLineSetup s;
    s.Ticked[1] = false;
    s.Counts[2] = 3;
    s.ColorOrder = 6; // blue, green, red
    ASSERT_EQ(w.DefineStep(QRect(1, 0, 1, 1), s, 1, 2), TStepResult::Done);

    Bytes expected = Header(1, 2, 2, 1);
    // Blue 1-3, red 4; counts 1, 1, 3; colour order 6; made with two base colours; flags 5.
    PutRecord(expected, 0, 1, 5, {4, 4, 0, 0, 1, 3}, {1, 1, 3}, 6, 2);
    ASSERT_EQ(expected.size(), 19u + 53u);
    TMemoryStream plain;
    w.WriteLnf(plain, 1, 2, 2);
    EXPECT_EQ(BytesOf(plain), expected);

    // The variant: display rows and columns, the cells as 32-bit colour values, the next line.
    for (int32_t v : {1, 2, 0, 0x00FF00FF, 5})
        PutLE(expected, v);
    TMemoryStream variant;
    w.WriteLnfWithFrame(variant, 1, 2, 2);
    EXPECT_EQ(BytesOf(variant), expected);
}

TEST(ForgeWiring, LoadingFilesOneAfterTheOtherRenumbersTheirLines) {
    // File 1: lines 1-24 over 8 cells; file 2: lines 1-16 over 16 red-only cells.
    Bytes one = Header(2, 8, 3, 8);
    for (int i = 0; i < 8; ++i)
        PutRecord(one, i / 4, i % 4, 7, {3 * i + 1, 3 * i + 1, 3 * i + 2, 3 * i + 2, 3 * i + 3, 3 * i + 3});
    Bytes two = Header(2, 8, 3, 16);
    for (int i = 0; i < 16; ++i)
        PutRecord(two, i / 8, i % 8, 1, {i + 1, i + 1, 0, 0, 0, 0});

    forge::TLineList list;
    int32_t offset = 0;
    TMemoryStream a = StreamOf(one), b = StreamOf(two);
    ASSERT_EQ(TWiring::LoadWiringFile(a, 2, 8, 3, list, offset), QString());
    EXPECT_EQ(offset, 24);
    ASSERT_EQ(TWiring::LoadWiringFile(b, 2, 8, 3, list, offset), QString());
    EXPECT_EQ(offset, 40);
    ASSERT_EQ(int(list.size()), 24);
    EXPECT_EQ(list.at(size_t(8)).RedFirst, 25);
    EXPECT_EQ(list.at(size_t(23)).RedLast, 40);
    EXPECT_EQ(list.at(size_t(23)).GreenFirst, 0); // zero lines stay zero
    EXPECT_EQ(list.at(size_t(7)).BlueLast, 24);

    TWiring w;
    w.TakeLoaded(std::move(list), 2, 8);
    EXPECT_EQ(w.NextLine, 41);
    EXPECT_EQ(w.Count(), 24);
    EXPECT_EQ(w.Display->GetCell(0, 0), White);
    EXPECT_EQ(w.Display->GetCell(1, 7), RGB(255, 0, 0));
    EXPECT_EQ(w.Display->GetCell(1, 3), White);
}

TEST(ForgeWiring, NextLineAfterALoadFollowsTheHighestLine) {
    struct Case {
        std::array<int, 6> Lines; // red first/last, green, blue
        int32_t Next;
    } cases[] = {
        {{1, 2, 3, 4, 5, 9}, 10}, // blue's last
        {{1, 2, 3, 7, 0, 0}, 8},  // no blue: green's last
        {{6, 6, 0, 0, 0, 0}, 7},  // red's
        {{7, 7, 6, 6, 5, 5}, 8},  // "蓝绿红": blue's lines come first, red's last is the highest
    };
    for (const Case& c : cases) {
        Bytes f = Header(1, 1, 3, 1);
        PutRecord(f, 0, 0, 7, c.Lines);
        forge::TLineList list;
        int32_t offset = 0;
        TMemoryStream s = StreamOf(f);
        ASSERT_EQ(TWiring::LoadWiringFile(s, 1, 1, 3, list, offset), QString());
        TWiring w;
        w.TakeLoaded(std::move(list), 1, 1);
        EXPECT_EQ(w.NextLine, c.Next);
    }
    // A file without records starts numbering at 1.
    TWiring empty;
    empty.TakeLoaded(forge::TLineList(), 1, 1);
    EXPECT_EQ(empty.NextLine, 1);
}

TEST(ForgeWiring, BadWiringFilesChangeNothing) {
    Bytes good = Header(2, 3, 3, 1);
    PutRecord(good, 0, 0, 7, {1, 1, 2, 2, 3, 3});
    Bytes badSignature = good;
    badSignature[2] = 'y';
    Bytes truncated = good;
    truncated.resize(good.size() - 1);
    Bytes hugeCount = Header(2, 3, 3, INT32_MAX);
    Bytes negativeCount = Header(2, 3, 3, -1);
    Bytes overflow = Header(2, 3, 3, 1);
    PutRecord(overflow, 0, 0, 1, {INT32_MAX - 1, INT32_MAX, 0, 0, 0, 0});
    const std::pair<Bytes, QString> cases[] = {
        {badSignature, QStringLiteral("文件格式错误")},
        {Bytes{'q', 'v'}, QStringLiteral("文件格式错误")},
        {Bytes(good.begin(), good.begin() + 10), QStringLiteral("文件格式错误")},
        {truncated, QStringLiteral("文件格式错误")},
        {hugeCount, QStringLiteral("文件格式错误")},
        {negativeCount, QStringLiteral("文件格式错误")},
        {overflow, QStringLiteral("文件格式错误")}, // raised by the offset it passes 32 bits
        {Header(4, 3, 3, 0), QStringLiteral("线路文件的行数是:4\r程序文件的行数是:2")},
        {Header(2, 5, 1, 0), QStringLiteral("线路文件的列数是:5\r程序文件的列数是:3")},
        {Header(2, 3, 1, 0), QStringLiteral("线路文件的基色数是:1\r程序文件的基色数是:3")},
    };
    for (const auto& [bytes, message] : cases) {
        forge::TLineList list;
        list.push_back(TLineData());
        int32_t offset = 5;
        TMemoryStream s = StreamOf(bytes);
        EXPECT_EQ(TWiring::LoadWiringFile(s, 2, 3, 3, list, offset), message);
        EXPECT_EQ(int(list.size()), 1);
        EXPECT_EQ(offset, 5);
    }
}
