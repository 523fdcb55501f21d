#pragma once

#include <cstdint>

#include <QString>

/// The one canvas bound of movies: the designer makes and saves canvases up to it, and every reader
/// of a movie (VexoStudio's open, VexoView, the self-playing import) refuses a stored canvas outside
/// it, so that whatever the designer saves plays.
namespace MovieCanvas {

/// Largest canvas side in pixels; the smallest is 1.
constexpr int MaxSide = 8192;

/// A canvas of this size is one the designer can make.
constexpr bool Allowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= MaxSide && height <= MaxSide;
}

/// The refusal of a movie whose stored canvas is outside the bound.
inline QString Refusal(int64_t width, int64_t height) {
    return QStringLiteral("动画的画布大小%1×%2不对：宽度和高度必须在1到%3像素之间")
        .arg(width)
        .arg(height)
        .arg(MaxSide);
}

} // namespace MovieCanvas
