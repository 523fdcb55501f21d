/*
 * Converts doubles and ints to 16.16 fixed values, saturating at the int32 range instead of
 * wrapping.
 */
#include "platform/FixedPoint.h"

#include <cmath>
#include <limits>

TFixed Fixed(double value) {
    if (std::isnan(value)) return 0;
    const double scaled = std::round(value * 65536.0);
    // The comparison happens in double before the cast, so 40000.0, which scales to 2621440000,
    // gives the largest value.
    if (scaled >= double(std::numeric_limits<TFixed>::max())) return std::numeric_limits<TFixed>::max();
    if (scaled <= double(std::numeric_limits<TFixed>::min())) return std::numeric_limits<TFixed>::min();
    return TFixed(scaled);
}

TFixed FixedFromInt(int value) {
    if (value > 32767) value = 32767;
    if (value < -32768) value = -32768;
    // Shifting an unsigned value keeps negatives defined: -1 becomes 0xFFFF0000, that is -65536.
    return TFixed(uint32_t(value) << 16);
}

TFixedPoint FixedPoint(double x, double y) {
    return {Fixed(x), Fixed(y)};
}
