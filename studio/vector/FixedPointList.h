#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/FixedPoint.h"

/// The point container of the drawing tools: fixed-point points with a count and a capacity that
/// grows in steps.
class TFixedPointList {
public:
    /// Appends a point and returns its index.
    int Add(TFixedPoint p);
    /// Removes the point at an index, moving the following ones down; an index outside the list
    /// does nothing.
    void Delete(int index);
    /// The point at an index; (0, 0) outside the list.
    TFixedPoint Get(int index) const;
    /// Stores a point at an index; an index outside the list is ignored.
    void Set(int index, TFixedPoint p);
    TFixedPoint First() const { return Get(0); }
    TFixedPoint Last() const { return Get(Count - 1); }
    /// Grows with zero points or shrinks from the end; a negative count empties the list.
    void SetCount(int count);
    void Clear();
    /// A copy of exactly `Count` points.
    std::vector<TFixedPoint> ToArray() const;
    int32_t GetCount() const { return Count; }
    int32_t GetCapacity() const { return Capacity; }

private:
    void Grow();

    std::vector<TFixedPoint> Points;
    int32_t Count = 0;
    int32_t Capacity = 0;
};
