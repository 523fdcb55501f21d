/*
 * Keeps points in a vector always sized to the capacity, with the count marking how many are in
 * use; Delete and SetCount zero the slots past the count, so growing the count shows zero points.
 */
#include "studio/vector/FixedPointList.h"

// Steps are 8 up to a capacity of 8, then 32 up to 128, then a quarter: 0, 8, 16, 48, 80, 112,
// 144, 180.
void TFixedPointList::Grow() {
    int32_t delta = 8;
    if (Capacity > 128)
        delta = Capacity / 4;
    else if (Capacity > 8)
        delta = 32;
    Capacity += delta;
    Points.resize(size_t(Capacity));
}

int TFixedPointList::Add(TFixedPoint p) {
    if (Count == Capacity) Grow();
    Points[size_t(Count)] = p;
    return Count++;
}

void TFixedPointList::Delete(int index) {
    if (index < 0 || index >= Count) return;
    for (int i = index; i < Count - 1; ++i)
        Points[size_t(i)] = Points[size_t(i) + 1];
    --Count;
    Points[size_t(Count)] = TFixedPoint{};
}

TFixedPoint TFixedPointList::Get(int index) const {
    if (index < 0 || index >= Count) return TFixedPoint{};
    return Points[size_t(index)];
}

void TFixedPointList::Set(int index, TFixedPoint p) {
    if (index < 0 || index >= Count) return;
    Points[size_t(index)] = p;
}

void TFixedPointList::SetCount(int count) {
    if (count < 0) count = 0;
    // Growth past the capacity sets it to exactly the count.
    if (count > Capacity) {
        Capacity = count;
        Points.resize(size_t(Capacity));
    }
    // Points past the count are kept zero, so growing shows zero points.
    for (int i = count; i < Count; ++i)
        Points[size_t(i)] = TFixedPoint{};
    Count = count;
}

// Unlike SetCount(0), this releases the storage and resets the capacity.
void TFixedPointList::Clear() {
    Points.clear();
    Points.shrink_to_fit();
    Count = 0;
    Capacity = 0;
}

std::vector<TFixedPoint> TFixedPointList::ToArray() const {
    return std::vector<TFixedPoint>(Points.begin(), Points.begin() + Count);
}
