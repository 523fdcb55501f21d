/*
 * Checks which operations of TCustomObjectList free their items and which hand them back. Delete,
 * FreeAll and destroying the list free items; Remove, DeleteRange and Clear return them as
 * unique_ptrs that keep them alive. The tests also check that bad indices throw EListError, that
 * Insert, Move, Exchange and iteration keep order, and that TSection's Clear and InsertAfter place
 * beats where expected.
 */
#include <gtest/gtest.h>

#include "studio/grid/CustomObjectList.h"
#include "studio/grid/FrameDataUnit.h"

namespace {
// An item that counts the living instances, so that frees and detaches can be told apart.
struct Item {
    // Shared by every test in the file, so each test that checks it sets it to 0 first.
    static inline int Alive = 0;
    int Id;
    explicit Item(int id) : Id(id) { ++Alive; }
    ~Item() { --Alive; }
};
using List = TCustomObjectList<Item>;

// Ids run 0..n-1 in order, so a later Id check shows which position an item came from.
void Fill(List& l, int n) {
    for (int i = 0; i < n; ++i)
        l.Add(std::make_unique<Item>(i));
}
} // namespace

TEST(CustomObjectList, FreesOnDeleteFreeAllAndDestruction) {
    Item::Alive = 0;
    {
        List l;
        Fill(l, 4);
        // On Ids 0,1,2,3 this frees Id 1, so three items stay alive and index 1 now holds Id 2.
        l.Delete(1);
        EXPECT_EQ(Item::Alive, 3);
        EXPECT_EQ(l.GetItem(1)->Id, 2);
        l.FreeAll();
        EXPECT_EQ(Item::Alive, 0);
        EXPECT_EQ(l.Count(), 0);
        // Refilled so that the list's destructor must free these two items at the closing brace.
        Fill(l, 2);
    }
    EXPECT_EQ(Item::Alive, 0);
}

TEST(CustomObjectList, ClearRemoveAndDeleteRangeDetach) {
    Item::Alive = 0;
    List l;
    Fill(l, 6);
    Item* third = l.GetItem(2);
    // Remove gives back ownership, so a second Remove of the same pointer finds nothing and
    // returns null.
    auto removed = l.Remove(third);
    EXPECT_EQ(removed.get(), third);
    EXPECT_EQ(l.IndexOf(third), -1);
    EXPECT_EQ(l.Remove(third), nullptr);
    EXPECT_EQ(Item::Alive, 6);

    // Ranges that do not fit change nothing.
    for (auto [index, count] : {std::pair{2, 5}, {-1, 1}, {5, 0}, {1, -1}, {6, 0}})
        EXPECT_TRUE(l.DeleteRange(index, count).empty()) << index << "," << count;
    // The list now holds Ids 0,1,3,4,5; none of the rejected ranges (past the end, negative index
    // or count, zero count, start past the end) detached anything.
    EXPECT_EQ(l.Count(), 5);

    // From 0,1,3,4,5 this detaches positions 1 and 2 (Ids 1 and 3) in order, leaving 0,4,5.
    auto range = l.DeleteRange(1, 2);
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(range[0]->Id, 1);
    EXPECT_EQ(range[1]->Id, 3);
    EXPECT_EQ(l.Count(), 3);

    auto all = l.Clear();
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(l.Count(), 0);
    // Alive falls to 0 only once all three holders (all, range, removed) release their items.
    EXPECT_EQ(Item::Alive, 6); // detached items live on with their new owner
    all.clear();
    range.clear();
    removed.reset();
    EXPECT_EQ(Item::Alive, 0);
}

TEST(CustomObjectList, IndexErrorsRaise) {
    List l;
    Fill(l, 2);
    EXPECT_THROW(l.GetItem(2), EListError);
    EXPECT_THROW(l.GetItem(-1), EListError);
    EXPECT_THROW(l.Delete(2), EListError);
    // Insert accepts an index up to Count (here 2) but not past it.
    EXPECT_THROW(l.Insert(3, std::make_unique<Item>(9)), EListError);
    l.Insert(2, std::make_unique<Item>(9));
    // List is 0,1,9; moving index 2 to 0 gives 9,0,1, and the Exchange below gives 1,0,9.
    l.Move(2, 0);
    EXPECT_EQ(l.GetItem(0)->Id, 9);
    l.Exchange(0, 2);
    EXPECT_EQ(l.GetItem(2)->Id, 9);
    int ids = 0;
    for (Item* it : l)
        ids = ids * 10 + it->Id;
    // Folding the Ids as decimal digits in iteration order gives 1*100 + 0*10 + 9 = 109.
    EXPECT_EQ(ids, 109); // 1, 0, 9
}

TEST(CustomObjectList, SectionSharesBeatsWithFrameListAndInsertsAfter) {
    auto section = std::make_unique<TSection>();
    // A new section starts with LevelCount 16 and Current set.
    EXPECT_EQ(section->LevelCount, 16);
    EXPECT_TRUE(section->Current);
    for (int i = 0; i < 3; ++i)
        section->Add(TFrameData::Create(1, 1));
    TFrameList view;
    for (TFrameData* f : *section)
        view.Add(f);
    // Clear of a section leaves the beats alive with whoever takes them.
    auto beats = section->Clear();
    EXPECT_EQ(beats.size(), 3u);
    // After Clear, the view and the returned vector point at the same beat objects.
    EXPECT_EQ(view.GetFrame(1), beats[1].get());
    section.reset();
    view.Clear();

    TSection s;
    s.InsertAfter(5, std::make_unique<TFrameData>(1, 1)); // empty: appends
    s.Add(std::make_unique<TFrameData>(2, 2));
    s.InsertAfter(0, std::make_unique<TFrameData>(3, 3)); // at index 1
    s.InsertAfter(2, std::make_unique<TFrameData>(4, 4)); // last index: appends
    // Trace: empty gives [1]; Add gives [1,2]; after 0 gives [1,3,2]; after the last index gives
    // [1,3,2,4]; index 9 past the end also appends, giving [1,3,2,4,5].
    s.InsertAfter(9, std::make_unique<TFrameData>(5, 5));
    std::vector<int> rows;
    for (TFrameData* f : s)
        rows.push_back(f->Rows());
    EXPECT_EQ(rows, (std::vector<int>{1, 3, 2, 4, 5}));
}
