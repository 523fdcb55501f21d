/*
 * Provides large zeroed byte blocks and reads streams of fixed-size items into them. A request of
 * at least TMemoryBlock::MinMappedBytes becomes an anonymous mmap mapping aligned to 2 MiB and
 * advised for large pages and early population; a smaller one comes from operator new and is
 * cleared by Allocate. TCellBuffer either owns a heap array or views a range of a shared
 * TMemoryBlock, which its shared_ptr keeps alive. ReadIntoBlocks fills blocks piece by piece and
 * hands each piece to a callback.
 */
#include "platform/MemoryBlock.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/Stream.h"

#ifndef MADV_POPULATE_WRITE
// Defined here so that the advice call builds where the system headers lack the constant; a system
// that does not know it only refuses that madvise.
#define MADV_POPULATE_WRITE 23
#endif

namespace {
constexpr size_t kLargePage = size_t(2) << 20;

size_t RoundUp(size_t n, size_t to) {
    // Rounds up to a multiple: RoundUp(5000, 4096) gives 8192.
    return (n + to - 1) / to * to;
}

size_t MappedLength(size_t bytes) {
    return RoundUp(bytes, size_t(sysconf(_SC_PAGESIZE)));
}
} // namespace

void* AllocateLarge(size_t bytes) {
    // Small requests use the heap, always asking for at least one byte.
    if (bytes < size_t(TMemoryBlock::MinMappedBytes)) return ::operator new(std::max<size_t>(bytes, 1));
    // A mapping that starts on a large-page boundary, so that the system can back all of it with
    // large pages; the surplus before and after the boundary goes back at once.
    const size_t length = MappedLength(bytes);
    // Asking for one large page more leaves room for a 2 MiB boundary with `length` bytes after
    // it: a raw start of 0x1001000 aligns to 0x1200000, so 0x1FF000 bytes go back before it and
    // 0x1000 after the end.
    void* raw = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A failed mapping is reported as bad_alloc, the same way a failed new is.
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<uint8_t*>(raw);
    auto* aligned = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(start), kLargePage));
    if (aligned > start) munmap(start, size_t(aligned - start));
    uint8_t* end = start + length + kLargePage;
    if (end > aligned + length) munmap(aligned + length, size_t(end - (aligned + length)));
    // Both are requests: a system without large pages, or one too old to populate in one call,
    // hands the pages out as they are first written.
    madvise(aligned, length, MADV_HUGEPAGE);
    madvise(aligned, length, MADV_POPULATE_WRITE);
    // The returned address is the aligned one, and FreeLarge unmaps from it with the same rounded
    // length.
    return aligned;
}

void PopulateInBulk(void* p, size_t bytes) noexcept {
    // Buffers below the threshold get no advice.
    if (!p || bytes < size_t(TMemoryBlock::MinMappedBytes)) return;
    const size_t pageSize = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(p), end = start + bytes;
    // madvise works on whole pages: the pages that lie wholly inside the buffer.
    const uintptr_t first = RoundUp(start, pageSize), last = end / pageSize * pageSize;
    const uintptr_t largeFirst = RoundUp(start, kLargePage), largeLast = end / kLargePage * kLargePage;
    if (largeLast > largeFirst) madvise(reinterpret_cast<void*>(largeFirst), largeLast - largeFirst, MADV_HUGEPAGE);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

void FreeLarge(void* p, size_t bytes) noexcept {
    if (!p) return;
    // The byte count must be the one the memory was allocated with, since it picks the same
    // heap-or-mapping branch and the same rounded length.
    if (bytes < size_t(TMemoryBlock::MinMappedBytes))
        ::operator delete(p);
    else
        munmap(p, MappedLength(bytes));
}

std::shared_ptr<TMemoryBlock> TMemoryBlock::Allocate(int64_t bytes) {
    // A request of 0 or less becomes one byte, so Base is never null.
    if (bytes < 1) bytes = 1;
    std::shared_ptr<TMemoryBlock> block(new TMemoryBlock);
    block->Base = static_cast<uint8_t*>(AllocateLarge(size_t(bytes)));
    block->Bytes = bytes;
    // Only blocks for which Mapped() is false are cleared here; anonymous mappings already read as
    // zero.
    if (!block->Mapped()) std::memset(block->Base, 0, size_t(bytes));
    return block;
}

TMemoryBlock::~TMemoryBlock() {
    FreeLarge(Base, size_t(Bytes));
}

// ---------------------------------------------------------------- TCellBuffer

TCellBuffer::TCellBuffer(size_t size) : Own(size > 0 ? new uint8_t[size]() : nullptr), Ptr(Own.get()), Count(size) {}

// A view into a shared block: nothing is copied, Shared keeps the block alive, and offset + size
// must lie inside it.
TCellBuffer::TCellBuffer(std::shared_ptr<TMemoryBlock> block, size_t offset, size_t size)
    : Shared(std::move(block)), Ptr(Shared->Data() + offset), Count(size) {}

// The bytes are left unset for callers that overwrite them at once; size 0 gives an empty buffer
// with a null Ptr.
TCellBuffer TCellBuffer::Uninitialized(size_t size) {
    TCellBuffer b;
    if (size > 0) {
        b.Own.reset(new uint8_t[size]);
        b.Ptr = b.Own.get();
        b.Count = size;
    }
    return b;
}

// A copy always owns its own heap bytes, even when the original is a view, so writing to it never
// reaches the shared block.
TCellBuffer::TCellBuffer(const TCellBuffer& other) : TCellBuffer(Uninitialized(other.Count)) {
    if (Count > 0) std::memcpy(Ptr, other.Ptr, Count);
}

TCellBuffer& TCellBuffer::operator=(const TCellBuffer& other) {
    // The copy is built before anything is replaced, so a failed allocation leaves this buffer as
    // it was.
    if (this != &other) *this = TCellBuffer(other);
    return *this;
}

TCellBuffer::TCellBuffer(TCellBuffer&& other) noexcept
    : Own(std::move(other.Own)), Shared(std::move(other.Shared)), Ptr(other.Ptr), Count(other.Count) {
    // The source is left empty and usable.
    other.Ptr = nullptr;
    other.Count = 0;
}

TCellBuffer& TCellBuffer::operator=(TCellBuffer&& other) noexcept {
    if (this != &other) {
        Own = std::move(other.Own);
        Shared = std::move(other.Shared);
        Ptr = other.Ptr;
        Count = other.Count;
        other.Ptr = nullptr;
        other.Count = 0;
    }
    return *this;
}

void TCellBuffer::assign(size_t size, uint8_t value) {
    // A new buffer replaces the old one even when the size is the same, so a view never writes
    // into its shared block.
    TCellBuffer b = Uninitialized(size);
    if (size > 0) std::memset(b.Ptr, value, size);
    *this = std::move(b);
}

void TCellBuffer::assign(const uint8_t* first, const uint8_t* last) {
    // last must not lie before first.
    const size_t size = size_t(last - first);
    TCellBuffer b = Uninitialized(size);
    if (size > 0) std::memcpy(b.Ptr, first, size);
    *this = std::move(b);
}

// ---------------------------------------------------------------- reading

int64_t ReadIntoBlocks(TStream& stream, int64_t count, int64_t itemBytes,
                       const std::function<void(const std::shared_ptr<TMemoryBlock>& block, int64_t offset,
                                                int64_t first, int64_t items)>& piece) {
    // Nothing is read for an empty count or item size, and the result is 0.
    if (count < 1 || itemBytes < 1) return 0;
    // A block holds whole items, about ReadBlockBytes of them and at least one; pieces of about 4
    // MiB reach the callback as they arrive, so 12-byte items give 349525 items per piece.
    const int64_t perBlock = std::max<int64_t>(1, TMemoryBlock::ReadBlockBytes / itemBytes);
    const int64_t perPiece = std::max<int64_t>(1, (int64_t(4) << 20) / itemBytes);
    int64_t done = 0;
    while (done < count) {
        const int64_t blockItems = std::min(perBlock, count - done);
        const std::shared_ptr<TMemoryBlock> block = TMemoryBlock::Allocate(blockItems * itemBytes);
        for (int64_t at = 0; at < blockItems;) {
            const int64_t want = std::min(perPiece, blockItems - at) * itemBytes;
            uint8_t* dest = block->Data() + at * itemBytes;
            int64_t got = 0;
            // Read may return fewer bytes than asked for; the loop goes on until the piece is full
            // or the stream stops (n <= 0).
            while (got < want) {
                const int64_t n = stream.Read(dest + got, want - got);
                if (n <= 0) break;
                got += n;
            }
            // A partial last item is not reported: 1000 bytes of 12-byte items give 83 items, and
            // the 4 bytes left over are dropped.
            const int64_t items = got / itemBytes;
            if (items > 0) piece(block, at * itemBytes, done + at, items);
            at += items;
            // A short read ends the whole call, and the return counts only the items handed to the
            // callback, so a result below `count` marks a stream that ended early.
            if (got < want) return done + at;
        }
        done += blockItems;
    }
    return done;
}
