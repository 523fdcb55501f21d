#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "platform/Bitmap32.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/MovieFrames.h"

namespace view {

class TCanvas;
struct TPlayerDocument;

/// A movie of the versions VexoStudio saves and reads (3 and 6, and the one its self-playing
/// export carries), read by VexoStudio's own movie reader into its drawing and grid layers and
/// drawn beat by beat as VexoStudio's play window draws it. The player's own reader and shapes
/// stay for versions 0 and 1.
class TSuiteMovie {
public:
    TSuiteMovie();
    TSuiteMovie(const TSuiteMovie&) = delete;
    TSuiteMovie& operator=(const TSuiteMovie&) = delete;

    /// The drawing layers and the grid layers of the movie.
    TControlLayer Drawing;
    TFrameDataLayers Grid;
    /// Canvas-sized: the bitmap the shapes were read onto. The shared bitmap of masked layers takes
    /// the canvas's size when a masked layer is first drawn.
    TBitmap32 CanvasBitmap;
    TBitmap32 MaskBitmap;
    /// Draws the beats; declared last, so that it gives the shapes back before they go.
    TMovieFrames Frames;
    int32_t Width = 0, Height = 0;
    /// The beats of the longest grid layer; every layer plays that many.
    int BeatCount = 0;

    /// Draws beat `index` (0-based) into the frame bitmap, which has the canvas size; a beat
    /// outside the movie, or a movie without drawing layers, leaves it black.
    void RenderFrame(int index, TCanvas& frame);
};

/// Reads a movie of version 3 or 6 from the stream's position (signature first) into a new
/// document in movie mode whose picture is the whole canvas. Null when the signature is of
/// another version. A damaged body, or a canvas outside the designer's bound (`MovieCanvas`), raises
/// `EFormatError` or `EReadError`.
std::unique_ptr<TPlayerDocument> ReadSuiteMovie(TStream& stream);
/// The movie of a self-playing export of VexoStudio (its layout is in `SelfPlaying`) carried by
/// the executable, or null when the file does not have that layout or its movie is not version 6.
std::unique_ptr<TPlayerDocument> LoadSelfPlayingMovie(const QString& exeName);

} // namespace view
