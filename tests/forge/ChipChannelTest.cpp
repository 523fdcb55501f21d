#include <gtest/gtest.h>

#include "forge/ChannelUnit.h"
#include "tests/forge/ChipTestUtil.h"

using namespace forge;
using ChipTestUtil::Record;

namespace {

/// The primaries of the expanded entries as letters, and a check that entries keep only their cell.
std::string Letters(const std::vector<TLineData>& list, int row, int col) {
    std::string s;
    for (const TLineData& e : list) {
        TLineData bare;
        bare.Row = row;
        bare.Col = col;
        bare.Flags = e.Flags;
        EXPECT_EQ(e, bare);
        s += e.Flags == 1 ? 'R' : e.Flags == 2 ? 'G' : e.Flags == 4 ? 'B' : '?';
    }
    return s;
}

} // namespace

TEST(ChipChannels, ColourOrdersCountsAndFlags) {
    struct Case {
        uint8_t flags;
        int red, green, blue, order;
        const char* expected;
    };
    const Case cases[] = {
        {5, 2, 0, 1, 2, "RRB"},  // red and blue wired, order red-blue-green
        {7, 1, 2, 1, 2, "RBGG"}, // every primary, order 2
        {7, 1, 1, 1, 1, "RGB"},  {7, 1, 1, 1, 3, "GRB"}, {7, 1, 1, 1, 4, "GBR"}, {7, 1, 1, 1, 5, "BRG"},
        {7, 1, 1, 1, 6, "BGR"},  {7, 1, 1, 1, 0, ""}, // unknown colour orders add nothing
        {7, 1, 1, 1, 7, ""},     {2, 3, 0, 3, 1, ""}, // green wired with no lines
        {6, 3, -4, 2, 1, "BB"},                       // negative counts add nothing; red not wired
    };
    for (const Case& c : cases) {
        std::vector<TLineData> list;
        EXPECT_TRUE(ExpandChannels(Record(4, 9, c.flags, c.red, c.green, c.blue, c.order), list));
        EXPECT_EQ(Letters(list, 4, 9), c.expected) << int(c.order) << " " << int(c.flags);
    }
}

TEST(ChipChannels, WiringOrderAndLimit) {
    std::vector<TLineData> list;
    EXPECT_TRUE(ExpandWiring({Record(0, 0, 1), Record(0, 1, 6, 1, 2, 1, 6)}, list));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].Col, 0);
    EXPECT_EQ(list[1].Flags, 4);
    EXPECT_EQ(list[3].Flags, 2);

    // A record from a file may claim two billion lines: the list stops at the limit.
    std::vector<TLineData> capped;
    EXPECT_FALSE(ExpandWiring({Record(0, 0, 1, 0x7fffffff)}, capped, 10));
    EXPECT_EQ(capped.size(), 10u);
    std::vector<TLineData> full;
    EXPECT_FALSE(ExpandWiring({Record(0, 0, 1, 5), Record(0, 1, 1, 6)}, full, 10));
    EXPECT_EQ(full.size(), 10u);
}
