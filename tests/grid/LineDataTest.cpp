#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "studio/grid/FrameDataUnit.h"

namespace {
// Every field distinct, so that a swapped pair in the stream order shows.
TLineData Distinct() {
    TLineData d;
    d.BlueLast = 0x01010101;
    d.BlueFirst = 0x02020202;
    d.Col = 0x03030303;
    d.ColorCount = 0x04040404;
    d.BlueCount = 0x05050505;
    d.GreenCount = 0x06060606;
    d.RedCount = 0x07070707;
    d.GreenLast = 0x08080808;
    d.GreenFirst = 0x09090909;
    d.ColorOrder = 0x0A0A0A0A;
    d.RedLast = 0x0B0B0B0B;
    d.RedFirst = 0x0C0C0C0C;
    d.Row = -2; // FE FF FF FF
    d.Flags = 0x05;
    return d;
}
} // namespace

TEST(LineData, StreamFormIs53BytesInItsOwnOrder) {
    // offset: BlueLast, BlueFirst, Col, ColorCount, RedCount, GreenCount, BlueCount, GreenLast,
    // GreenFirst, RedLast, RedFirst, Row, ColorOrder, Flags.
    const uint8_t fields[] = {0x01, 0x02, 0x03, 0x04, 0x07, 0x06, 0x05, 0x08, 0x09, 0x0B, 0x0C};
    std::vector<uint8_t> expected;
    for (uint8_t f : fields)
        expected.insert(expected.end(), 4, f);
    expected.insert(expected.end(), {0xFE, 0xFF, 0xFF, 0xFF, 0x0A, 0x0A, 0x0A, 0x0A, 0x05});
    ASSERT_EQ(expected.size(), 53u);

    TMemoryStream out;
    Distinct().SaveToStream(out);
    EXPECT_EQ(out.Data(), expected);

    TMemoryStream in(expected);
    TLineData back;
    back.LoadFromStream(in);
    TLineData want = Distinct();
    EXPECT_TRUE(back == want);
    EXPECT_EQ(back.Row, -2);
    EXPECT_EQ(back.RedCount, 0x07070707);
    EXPECT_EQ(back.ColorOrder, 0x0A0A0A0A);

    TLineData copy;
    copy.Assign(want);
    EXPECT_TRUE(copy == want);

    // A short record fails and leaves the record as it was.
    TMemoryStream shortIn(std::vector<uint8_t>(expected.begin(), expected.begin() + 52));
    TLineData untouched;
    EXPECT_THROW(untouched.LoadFromStream(shortIn), EReadError);
    EXPECT_EQ(untouched.Row, 0);
}

TEST(LineData, ShiftAndMoveOnlyWiredChannels) {
    TLineData d;
    d.Flags = 2; // green only: 3 lines from 5
    d.GreenCount = 3, d.GreenFirst = 5, d.GreenLast = 7;
    d.RedFirst = 1, d.RedLast = 1, d.BlueFirst = 2, d.BlueLast = 2;
    d.Row = 2, d.Col = 4;
    d.ShiftChannels(10);
    EXPECT_EQ(d.GreenFirst, 15);
    EXPECT_EQ(d.GreenLast, 17);
    EXPECT_EQ(d.RedFirst + d.RedLast + d.BlueFirst + d.BlueLast, 6);
    d.MoveCell(1, -1);
    EXPECT_EQ(d.Row, 3);
    EXPECT_EQ(d.Col, 3);

    d.Flags = 5; // red and blue
    d.ShiftChannels(-1);
    EXPECT_EQ(d.RedFirst, 0);
    EXPECT_EQ(d.BlueLast, 1);
    EXPECT_EQ(d.GreenFirst, 15);

    TLineData none;
    none.Row = 1, none.Col = 1;
    none.MoveCell(5, 5);
    EXPECT_EQ(none.Row, 1);
    EXPECT_EQ(none.Col, 1);
}
