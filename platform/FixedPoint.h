#pragma once

#include <cstdint>

/// A signed 16.16 fixed-point number: the integer part in the upper 16 bits, the fraction in
/// the lower 16. Pixel positions handed to the samplers and stored in vector maps use it.
using TFixed = int32_t;

constexpr TFixed FixedOne = 0x10000;
constexpr TFixed FixedHalf = 0x8000;

/// A point with fixed-point coordinates.
struct TFixedPoint {
    TFixed X = 0;
    TFixed Y = 0;
    friend bool operator==(const TFixedPoint&, const TFixedPoint&) = default;
};

/// The real number as a fixed value, rounded to the nearest 1/65536 (halves away from zero).
/// Values beyond the fixed range are clamped to it; NaN gives 0.
TFixed Fixed(double value);
/// A whole number as a fixed value; values beyond ±32767 are clamped.
TFixed FixedFromInt(int value);
/// The fixed value as a real number.
constexpr double FixedToFloat(TFixed value) {
    return value / 65536.0;
}
/// The integer part, rounded towards minus infinity.
constexpr int FixedFloor(TFixed value) {
    return value >> 16;
}
TFixedPoint FixedPoint(double x, double y);

/// A point with real coordinates, in pixels.
struct TFloatPoint {
    double X = 0;
    double Y = 0;
};

/// A rectangle with real coordinates: left, top, right, bottom.
struct TFloatRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};
