#pragma once

#include <cstdint>

/// The most heap bytes live at once while a scope runs, above what was live when it began.
/// Measured through the address sanitizer's allocation hooks; without the sanitizer nothing is
/// measured and `Measured()` is false.
class TAllocationPeak {
public:
    TAllocationPeak();
    /// Whether the build measures allocations.
    static bool Measured();
    /// Peak bytes above the start so far.
    int64_t Bytes() const;

private:
    int64_t Start = 0;
};
