#pragma once

#include <vector>

#include "forge/FrameDataUnit.h"

/// The colour library of VexoForge's palette window: the pure colours of the layer at a number of
/// brightness levels ("纯色"), or blends from each pure colour to the next ("混合色").
namespace forge::PaletteLibrary {

/// The level box's choices, in its order.
const std::vector<int>& LevelItems();

/// Rows of the library. A normal program: one row holding the pure colours. A gradient program:
/// one row of `levels` columns per pure colour; "纯色" darkens colour i by a x (c div (L - 1))
/// with a = L - 1 - column; "混合色" blends row c from about colour c (column 0) to colour c + 1
/// (the last row back to colour 0), each channel from + round(a x s) with s = (to - from) / (L - 1)
/// in single precision, halves to even, kept to 8 bits. `levels` is kept inside 2..128.
std::vector<std::vector<TColor>> Build(const std::vector<TColor>& baseColors, bool gradient, int levels,
                                       bool mix);

/// Width of the library image: levels x (578 div levels).
int ImageWidth(int levels);

} // namespace forge::PaletteLibrary
