#pragma once

#include <cstdint>

#include <QString>

#include "platform/Bitmap32.h"
#include "studio/vector/GRIntegerMap.h"

// Text and pictures brought into the drawing: reading picture files (refused before decoding when
// larger than the limits, shrunk to fit) and the `TDesign` members that make text shapes, picture
// shapes and lights (declared in Design.h, defined in DesignImport.cpp).

/// Largest picture side and pixel count a picture file may have; larger files are refused before
/// they are decoded, so a small file promising a huge picture cannot exhaust memory.
constexpr int MaxPictureSide = 16384;
constexpr int64_t MaxPicturePixels = int64_t(48) << 20;

/// A decoded picture file.
struct TLoadedPicture {
    TBitmap32 Bitmap;
    /// The picture has an alpha channel (a transparent colour or per-pixel alpha).
    bool HasAlpha = false;
};

/// Whether the file name ends in ".png", in any case.
bool IsPngFile(const QString& file);

/// Decodes a picture file into 32-bit pixels (alpha 255 where the picture has none; the pixels of
/// a PNG's transparent colour get alpha 0). A file that cannot be opened raises `EFOpenError`, one
/// the decoder cannot read or that is larger than `MaxPictureSide` or `MaxPicturePixels` raises
/// `EFormatError`.
TLoadedPicture ReadPictureFile(const QString& file);

/// The picture of `TDesign::LoadPicture` with its draw mode: shrunk to fit 800 × 640; a PNG blends
/// when it has alpha and is opaque otherwise; other pictures get alpha 0 everywhere.
void LoadFittedPicture(const QString& file, TPictureBitmap& picture);
