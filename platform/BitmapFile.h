#pragma once

#include <cstdint>
#include <vector>

/// Checks the size a stored bitmap file (.bmp bytes kept inside a movie) announces before it is
/// decoded, so that a damaged or hostile header cannot make the decoder allocate a huge image.
/// Throws `EFormatError` when the bytes are no bitmap file, a side is above `maxSide` or the
/// area above `maxPixels`.
void CheckBitmapFile(const std::vector<uint8_t>& data, int64_t maxSide, int64_t maxPixels);
