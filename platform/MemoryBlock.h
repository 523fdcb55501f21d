#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class TStream;

/// Storage for many beats at once. A program read from a file puts its beats side by side in a
/// few large blocks, each obtained from the system in one piece and populated in bulk (large
/// pages where the system offers them), instead of one allocation per beat whose pages the
/// system then hands out one fault at a time. Each beat keeps its block alive; a block goes back
/// to the system when the last beat in it is gone.
class TMemoryBlock {
public:
    /// Blocks below this size come from the ordinary heap: a large page would cost more than
    /// it saves.
    static constexpr int64_t MinMappedBytes = int64_t(2) << 20;
    /// Largest block a reader asks for at once: a program larger than this takes several, so that
    /// deleting a run of beats can give memory back before the whole program is closed.
    static constexpr int64_t ReadBlockBytes = int64_t(64) << 20;

    /// A block of `bytes` (at least 1), zero-filled and populated; raises `std::bad_alloc` when
    /// the system refuses it.
    static std::shared_ptr<TMemoryBlock> Allocate(int64_t bytes);
    ~TMemoryBlock();
    TMemoryBlock(const TMemoryBlock&) = delete;
    TMemoryBlock& operator=(const TMemoryBlock&) = delete;

    uint8_t* Data() const { return Base; }
    int64_t Size() const { return Bytes; }
    /// True when the block is a mapping of its own (false for a small block from the heap).
    bool Mapped() const { return Bytes >= MinMappedBytes; }

private:
    TMemoryBlock() = default;
    uint8_t* Base = nullptr;
    int64_t Bytes = 0;
};

/// Memory for one large buffer: `bytes` of at least `TMemoryBlock::MinMappedBytes` are mapped
/// and populated in bulk as a block is (zero-filled); smaller ones come from the heap
/// (not cleared). Raises `std::bad_alloc` when the system refuses.
void* AllocateLarge(size_t bytes);
/// Gives back what `AllocateLarge(bytes)` returned, with the same `bytes`.
void FreeLarge(void* p, size_t bytes) noexcept;

/// Populates `bytes` of memory at `p` that a large buffer has just been given (all of it writable)
/// in one call, with large pages advised for the part that lies on large-page boundaries; nothing
/// for less than `TMemoryBlock::MinMappedBytes`. A request: the system may decline it.
void PopulateInBulk(void* p, size_t bytes) noexcept;

/// An allocator for containers that may grow large (picture buffers the size of a whole canvas),
/// so that they too are populated in bulk instead of one page fault at a time.
template <class T> struct TLargeAllocator {
    using value_type = T;
    TLargeAllocator() = default;
    template <class U> TLargeAllocator(const TLargeAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }
    template <class U> bool operator==(const TLargeAllocator<U>&) const noexcept { return true; }
};

/// The cells of one beat: bytes of its own, or a slice of a shared `TMemoryBlock` (which the
/// beat keeps alive). Either way the beat may change its bytes in place; a copy always gets
/// bytes of its own, so that beats added by edits never hold a file's block.
class TCellBuffer {
public:
    TCellBuffer() = default;
    /// `size` bytes of its own, zero-filled.
    explicit TCellBuffer(size_t size);
    /// `size` bytes at `offset` of the block (which must hold them).
    TCellBuffer(std::shared_ptr<TMemoryBlock> block, size_t offset, size_t size);
    /// `size` bytes of its own, left for the caller to fill.
    static TCellBuffer Uninitialized(size_t size);
    TCellBuffer(const TCellBuffer& other);
    TCellBuffer& operator=(const TCellBuffer& other);
    TCellBuffer(TCellBuffer&& other) noexcept;
    TCellBuffer& operator=(TCellBuffer&& other) noexcept;
    ~TCellBuffer() = default;

    uint8_t* data() { return Ptr; }
    const uint8_t* data() const { return Ptr; }
    size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    uint8_t& operator[](size_t i) { return Ptr[i]; }
    const uint8_t& operator[](size_t i) const { return Ptr[i]; }
    uint8_t* begin() { return Ptr; }
    uint8_t* end() { return Ptr + Count; }
    const uint8_t* begin() const { return Ptr; }
    const uint8_t* end() const { return Ptr + Count; }
    /// `size` bytes of its own, each `value`.
    void assign(size_t size, uint8_t value);
    /// A copy of [first, last) in bytes of its own.
    void assign(const uint8_t* first, const uint8_t* last);
    /// The block the bytes lie in; null for bytes of its own.
    const TMemoryBlock* Block() const { return Shared.get(); }

private:
    std::unique_ptr<uint8_t[]> Own;
    std::shared_ptr<TMemoryBlock> Shared;
    uint8_t* Ptr = nullptr;
    size_t Count = 0;
};

/// Reads up to `count` items of `itemBytes` bytes each (both at least 1) from the stream into new
/// blocks of whole items, at most `TMemoryBlock::ReadBlockBytes` each unless one item is larger,
/// and hands every piece read to `piece(block, offset, first, items)`: the `items` items from
/// index `first` on lie at `offset` of `block`. Pieces are a few megabytes, so that a caller can
/// report progress. Returns the number of whole items read, fewer than `count` when the stream
/// ended first; the bytes of an item cut short are dropped. Callers check that the stream holds
/// what they ask for before calling: blocks are sized by `count`.
int64_t ReadIntoBlocks(TStream& stream, int64_t count, int64_t itemBytes,
                       const std::function<void(const std::shared_ptr<TMemoryBlock>& block, int64_t offset,
                                                int64_t first, int64_t items)>& piece);
