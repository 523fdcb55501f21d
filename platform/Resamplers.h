#pragma once

#include <QRect>

#include "platform/Bitmap32.h"

/// Stretches `srcRect` of the source over `dstRect` of the target, replacing the target's pixels
/// (alpha included). Both rectangles are clipped: the source rectangle to the source, the target
/// rectangle's pixels to the target (a target rectangle reaching outside keeps its scale). Nothing
/// happens when either rectangle is empty after clipping. Source and target must be different
/// bitmaps.
///
/// Nearest: target pixel i of an n-pixel span takes source pixel (2i + 1) × m div (2n) of the
/// m-pixel span, the pixel under the target pixel's centre.
/// Linear ("TLinearResampler"): each axis maps target pixel centres onto source positions
/// c = (i + 0.5) × m / n - 0.5. Enlarging, the two source pixels around c are interpolated;
/// shrinking, a triangle filter as wide as m / n source pixels on each side of c averages them.
/// Positions beyond the span repeat its edge pixels. Weights are whole numbers summing to 256 on
/// each axis; the row pass keeps 8 extra bits and the column pass rounds to nearest, so a
/// uniform picture stays uniform and an unscaled stretch is an exact copy.
void StretchTransfer(TBitmap32& dst, const QRect& dstRect, const TBitmap32& src, const QRect& srcRect,
                     TResamplerKind kind);
