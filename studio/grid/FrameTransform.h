#pragma once

#include <functional>

#include "platform/Bitmap32.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDataUnit.h"

/// The whole-program transforms of the grid editing engine: resizing every beat of a layer to a
/// new grid size, and bending a range of beats of a section with one of nine transforms (kind 0
/// swirl "漩涡", 1 shear "倾斜45度", 2 to 8 the beat remaps of unit BitmapConvert). Beats are
/// handled as pictures of one pixel per cell. No undo information is recorded; the engine binds
/// its progress callback and the reset of its undo journals.
namespace FrameTransform {

/// Progress of a transform as a percentage; every transform ends by reporting 0.
using TProgress = TProgressEvent;

/// The picture gets the beat's size (columns x rows) when it differs; pixel (c, r) becomes the
/// opaque colour of the cell's `GetColor`.
void FrameToBitmap(const TFrameData& beat, TBitmap32& picture);
/// Only when the sizes match: each cell takes the picture's pixel as a colour through `SetColor`
/// (so 7 bits per channel remain).
void BitmapToFrame(const TBitmap32& picture, TFrameData& beat);

/// Resizes every beat of every section of the layer to rows x cols: each beat is drawn as a
/// picture of the layer's size and stretched over a rows x cols picture, with the linear resampler
/// ("TLinearResampler") when `linear` is set and the nearest-pixel one otherwise. Progress is
/// beat index / beat count x 100 over all sections, then 0. The layer's `Cols` and `Rows` become
/// the new size (and so its `BlankFrame`), the wiring frame keeps each cell at its row and column
/// within the new size (as the wiring records do), and `resetJournals` runs, since undo records
/// of the old size no longer fit. False, and nothing changed, without a layer or current section,
/// when rows or cols is not positive, or when a side of the new size or of a beat exceeds
/// `TBitmap32::MaxSide`.
bool ResizeFrames(TFrameDataLayer* layer, int rows, int cols, bool linear, const TProgress& progress = {},
                  const std::function<void()>& resetJournals = {});

/// Kind 0 on beats first..last of the section: each cell (row i, column j) at distance r from the
/// centre (Cols / 2, Rows / 2) and at angle θ takes the beat's old colour at the angle
/// θ - amount / min(Cols, Rows) × r, sampled bilinear (16.16) with wrap-around at the edges.
void SwirlFrames(TSection& section, int first, int last, int amount, const TProgress& progress = {});
/// Kind 1: `Shear45` of beats first..last.
void ShearFrames(TSection& section, int first, int last, const TProgress& progress = {});
/// Runs kind 0 to 8 over beats first..last of the section. Nothing happens unless
/// 0 <= first <= last < the section's beat count, the kind is 0..8 and every beat of the range
/// fits the work pictures of the kind (at most `TBitmap32::MaxSide` on a side).
void TransformFrames(TSection& section, int first, int last, int amount, int kind,
                     const TProgress& progress = {});

} // namespace FrameTransform
