#pragma once

#include <functional>

#include "platform/Bitmap32.h"
#include "studio/grid/FrameDataUnit.h"

class TFrameDataLayer;

/// The whole-program transforms of the grid editing engine: resizing every beat of a layer to a
/// new grid size, and bending a range of beats of a section with one of nine transforms (kind 0
/// swirl "漩涡", 1 shear "倾斜45度", 2 to 8 the beat remaps of unit BitmapConvert). Beats are
/// handled as pictures of one pixel per cell. No undo information is recorded; the engine binds
/// its progress callback and the reset of its undo journals.
namespace FrameTransform {

/// Progress of a transform as a percentage; every transform ends by reporting 0.
using TProgress = std::function<void(int percent)>;

/// The picture gets the beat's size (columns x rows) when it differs; pixel (c, r) becomes the
/// opaque colour of the cell's `GetColor`.
void FrameToBitmap(const TFrameData& beat, TBitmap32& picture);
/// Only when the sizes match: each cell takes the picture's pixel as a colour through `SetColor`
/// (so 7 bits per channel remain).
void BitmapToFrame(const TBitmap32& picture, TFrameData& beat);

/// Kind 0 on beats first..last of the section: each cell (row i, column j) at distance r from the
/// centre (Cols / 2, Rows / 2) and at angle θ takes the beat's old colour at the angle
/// θ - amount / min(Cols, Rows) × r, sampled bilinear (16.16) with wrap-around at the edges.
void SwirlFrames(TSection& section, int first, int last, int amount, const TProgress& progress = {});
/// Kind 1: `Shear45` of beats first..last.
void ShearFrames(TSection& section, int first, int last, const TProgress& progress = {});
/// Runs kind 0 to 8 over beats first..last of the section. Nothing happens unless
/// 0 <= first <= last < the section's beat count and the kind is 0..8.
void TransformFrames(TSection& section, int first, int last, int amount, int kind,
                     const TProgress& progress = {});

} // namespace FrameTransform
