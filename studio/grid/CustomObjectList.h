#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Errors.h"

/// Raised for an index outside a list.
class EListError : public EVexoError {
    using EVexoError::EVexoError;
};

/// Raises `EListError` for an index outside a list of `count` items.
[[noreturn]] void RaiseListIndexError(int index, int count);

/// A list that owns its items. Destruction, `FreeAll` and `Delete(index)` free items; `Clear`,
/// `Remove` and `DeleteRange` detach them and hand them back to the caller, who then owns them
/// (keeping them alive or letting them go). A list that only shares items owned elsewhere is a
/// view (a vector of plain pointers), never a `TCustomObjectList`. Every member that frees or
/// detaches items first calls `BeforeRemoval`, so that a list whose items are read elsewhere
/// (another thread) can make that reading end first, whoever the caller is.
template <class T> class TCustomObjectList {
public:
    TCustomObjectList() = default;
    virtual ~TCustomObjectList() { FreeAll(); }
    TCustomObjectList(const TCustomObjectList&) = delete;
    TCustomObjectList& operator=(const TCustomObjectList&) = delete;
    TCustomObjectList(TCustomObjectList&&) noexcept = default;
    TCustomObjectList& operator=(TCustomObjectList&& other) noexcept {
        if (this != &other) {
            if (!Items.empty()) BeforeRemoval();
            FreeAll();
            Items = std::move(other.Items);
            other.Items.clear();
        }
        return *this;
    }

    /// Number of items.
    int Count() const { return int(Items.size()); }
    /// Appends an item (taking ownership); returns its index.
    int Add(std::unique_ptr<T> item) {
        Items.push_back(std::move(item));
        return Count() - 1;
    }
    /// Inserts an item before `index` (0..Count; Count appends).
    void Insert(int index, std::unique_ptr<T> item) {
        if (index < 0 || index > Count()) RaiseListIndexError(index, Count());
        Items.insert(Items.begin() + index, std::move(item));
    }
    /// The item at an index; raises `EListError` outside 0..Count-1.
    T* GetItem(int index) const {
        if (index < 0 || index >= Count()) RaiseListIndexError(index, Count());
        return Items[size_t(index)].get();
    }
    /// Index of an item, or -1 when the list does not hold it.
    int IndexOf(const T* item) const {
        for (size_t i = 0; i < Items.size(); ++i)
            if (Items[i].get() == item) return int(i);
        return -1;
    }
    /// Detaches an item without freeing it; null when the list does not hold it.
    [[nodiscard]] std::unique_ptr<T> Remove(const T* item) {
        const int i = IndexOf(item);
        if (i < 0) return nullptr;
        BeforeRemoval();
        std::unique_ptr<T> out = std::move(Items[size_t(i)]);
        Items.erase(Items.begin() + i);
        return out;
    }
    /// Removes the item at an index and frees it.
    void Delete(int index) {
        if (index < 0 || index >= Count()) RaiseListIndexError(index, Count());
        BeforeRemoval();
        std::unique_ptr<T> gone = std::move(Items[size_t(index)]);
        Items.erase(Items.begin() + index);
    }
    /// Detaches `count` items from `index` and returns them in order. Nothing happens (an empty
    /// result) unless the list is non-empty, 0 <= index < Count, count >= 0 and index + count <= Count.
    [[nodiscard]] std::vector<std::unique_ptr<T>> DeleteRange(int index, int count) {
        std::vector<std::unique_ptr<T>> out;
        if (Items.empty() || index < 0 || index >= Count() || count < 0 || count > Count() - index)
            return out;
        if (count > 0) BeforeRemoval();
        out.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            out.push_back(std::move(Items[size_t(index + i)]));
        Items.erase(Items.begin() + index, Items.begin() + index + count);
        return out;
    }
    /// Detaches every item and drops the capacity; the items are returned, not freed.
    [[nodiscard]] std::vector<std::unique_ptr<T>> Clear() {
        std::vector<std::unique_ptr<T>> out = DeleteRange(0, Count());
        Items.clear();
        Items.shrink_to_fit();
        return out;
    }
    /// Frees every item in index order, then empties the list.
    void FreeAll() {
        if (!Items.empty()) BeforeRemoval();
        for (auto& item : Items)
            item.reset();
        Items.clear();
        Items.shrink_to_fit();
    }
    /// Swaps the items at two indexes.
    void Exchange(int a, int b) {
        if (a < 0 || a >= Count()) RaiseListIndexError(a, Count());
        if (b < 0 || b >= Count()) RaiseListIndexError(b, Count());
        std::swap(Items[size_t(a)], Items[size_t(b)]);
    }
    /// Moves the item at `from` so that it ends up at index `to`.
    void Move(int from, int to) {
        if (from < 0 || from >= Count()) RaiseListIndexError(from, Count());
        if (to < 0 || to >= Count()) RaiseListIndexError(to, Count());
        std::unique_ptr<T> item = std::move(Items[size_t(from)]);
        Items.erase(Items.begin() + from);
        Items.insert(Items.begin() + to, std::move(item));
    }

    /// Iteration over the items as plain pointers (`for (T* item : list)`).
    class const_iterator {
    public:
        using Base = typename std::vector<std::unique_ptr<T>>::const_iterator;
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;
        const_iterator() = default;
        explicit const_iterator(Base it) : It(it) {}
        T* operator*() const { return It->get(); }
        const_iterator& operator++() {
            ++It;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++It;
            return old;
        }
        bool operator==(const const_iterator& o) const { return It == o.It; }
        bool operator!=(const const_iterator& o) const { return It != o.It; }

    private:
        Base It;
    };
    const_iterator begin() const { return const_iterator(Items.begin()); }
    const_iterator end() const { return const_iterator(Items.end()); }

protected:
    /// Runs before any item is freed or detached (not while the list itself is destroyed).
    virtual void BeforeRemoval() {}

private:
    std::vector<std::unique_ptr<T>> Items;
};
