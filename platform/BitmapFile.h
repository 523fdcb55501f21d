#pragma once

#include <cstdint>
#include <vector>

#include <QString>

/// Checks the size a stored bitmap file (.bmp bytes kept inside a movie) announces before it is
/// decoded, so that a damaged or hostile header cannot make the decoder allocate a huge image.
/// Throws `EFormatError` when the bytes are no bitmap file, a side is above `maxSide` or the
/// area above `maxPixels`.
void CheckBitmapFile(const std::vector<uint8_t>& data, int64_t maxSide, int64_t maxPixels);

/// The sides a picture announces before it is decoded; negative when it does not say.
struct TClaimedSize {
    int64_t Width = -1;
    int64_t Height = -1;
    bool Known() const { return Width >= 0 && Height >= 0; }
    int64_t Pixels() const { return Width * Height; }
};

/// The sides a bitmap file's header stores, whichever way its rows run (a negative height is a
/// picture stored top down); unknown when the bytes are no bitmap file.
TClaimedSize BitmapFileSize(const uint8_t* data, size_t size);

/// The sides a picture file announces: a bitmap file's stored sides (the image reader calls a
/// top-down bitmap's size invalid, and would decode it unchecked), otherwise what the image
/// reader reports; unknown when neither tells.
TClaimedSize ClaimedPictureSize(const QString& file);
