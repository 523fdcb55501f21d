#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/MemoryBlock.h"
#include "platform/Stream.h"

// The shared storage of beats read from a file: a block lives while any beat's cells lie in it,
// copies get bytes of their own, and a read hands out every byte of the stream exactly once.

TEST(MemoryBlock, ABlockLivesUntilItsLastSliceGoesAndCopiesOwnTheirBytes) {
    for (const int64_t size : {int64_t(100), TMemoryBlock::MinMappedBytes + 12345}) {
        SCOPED_TRACE(size);
        std::weak_ptr<TMemoryBlock> watch;
        TCellBuffer kept;
        {
            auto block = TMemoryBlock::Allocate(size);
            EXPECT_EQ(block->Mapped(), size >= TMemoryBlock::MinMappedBytes);
            watch = block;
            // Zero-filled and writable from end to end.
            EXPECT_EQ(block->Data()[0], 0);
            EXPECT_EQ(block->Data()[size - 1], 0);
            block->Data()[size - 1] = 7;
            TCellBuffer first(block, 0, 10), last(block, size_t(size - 10), 10);
            first[3] = 42;
            TCellBuffer copy = first;
            EXPECT_EQ(copy.Block(), nullptr);
            EXPECT_EQ(copy[3], 42);
            copy[3] = 1; // the copy's bytes are its own
            EXPECT_EQ(first[3], 42);
            kept = std::move(last);
            EXPECT_EQ(last.size(), 0u);
        }
        // The moved slice still holds the block; its bytes are whole.
        ASSERT_FALSE(watch.expired());
        EXPECT_EQ(kept.Block(), watch.lock().get());
        EXPECT_EQ(kept[9], 7);
        kept.assign(4, 9); // bytes of its own: the block goes
        EXPECT_TRUE(watch.expired());
        EXPECT_EQ(std::vector<uint8_t>(kept.begin(), kept.end()), std::vector<uint8_t>(4, 9));
    }
}

TEST(MemoryBlock, ReadingIntoBlocksHandsOutEveryWholeItemOnce) {
    std::vector<uint8_t> bytes(5000);
    std::iota(bytes.begin(), bytes.end(), 0);
    const struct {
        int64_t Count, ItemBytes, Expect;
    } cases[] = {{500, 10, 500}, {600, 10, 500}, {3, 1700, 2}, {0, 10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        TMemoryStream stream(bytes);
        std::vector<TCellBuffer> items;
        const int64_t got = ReadIntoBlocks(stream, c.Count, c.ItemBytes,
                                           [&](const std::shared_ptr<TMemoryBlock>& block, int64_t offset,
                                               int64_t first, int64_t n) {
                                               EXPECT_EQ(first, int64_t(items.size()));
                                               for (int64_t k = 0; k < n; ++k)
                                                   items.emplace_back(block, size_t(offset + k * c.ItemBytes),
                                                                      size_t(c.ItemBytes));
                                           });
        EXPECT_EQ(got, c.Expect);
        ASSERT_EQ(int64_t(items.size()), c.Expect);
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_TRUE(std::equal(items[i].begin(), items[i].end(), bytes.begin() + int64_t(i) * c.ItemBytes));
    }
}
