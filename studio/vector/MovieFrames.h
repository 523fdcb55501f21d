#pragma once

#include <functional>

#include <QSize>

#include "platform/Bitmap32.h"

class TControlLayer;
class TFrameDataLayers;

/// The frames of a playing movie: for each beat of the grid program, every shape of the drawing in
/// the colour its grid cell has in that beat, drawn into one canvas-sized bitmap. The play window
/// shows them; the player reuses them for the suite's movies.
///
/// A playback runs `Prepare`, `Start`, any number of `RenderFrame` and `Stop`. While it runs the
/// shapes draw in canvas coordinates through a coverage cache; `Stop` gives them back their view
/// mapping, live drawing and uncached drawing. The drawing and the grid layers are not owned.
class TMovieFrames {
public:
    TMovieFrames() = default;
    TMovieFrames(const TMovieFrames&) = delete;
    TMovieFrames& operator=(const TMovieFrames&) = delete;
    /// The shapes outlive the frames: they must not keep drawing through the demo bitmap.
    ~TMovieFrames() { Stop(); }

    /// Every beat is drawn here, canvas-sized, black around the shapes.
    TBitmap32 DemoBitmap;
    /// Between a successful `Prepare` and `Stop` (or a `Start` that found no beats).
    bool Prepared = false;
    /// Between a `Start` that found beats and `Stop`.
    bool Playing = false;

    TControlLayer* ControlLayer() const { return FControlLayer; }
    TFrameDataLayers* GridLayers() const { return FGridLayers; }

    /// Takes the drawing and the grid layers, sizes and clears the demo bitmap to the canvas and
    /// takes the shapes out of view mapping and selection; false when the drawing has no layer.
    bool Prepare(TControlLayer* controlLayer, TFrameDataLayers* gridLayers, QSize canvasSize);
    /// After `Prepare`: every grid layer plays as many beats as the longest, its own repeating, and
    /// the count is returned (0 when the current grid layer has none). With beats the shapes switch to cached drawing for the playback;
    /// with none the preparation is undone (the shapes get their view mapping back) and 0 returned.
    int Start();
    /// Asked after each shape while a beat is drawn; true abandons the beat. The play window lets
    /// its stop button through here, so that a long beat does not hold the playback up.
    std::function<bool()> Interrupted;
    /// Draws beat n (0-based) into the demo bitmap; false when `Interrupted` abandoned it (the
    /// demo bitmap then holds part of the beat).
    bool RenderFrame(int n);
    /// Ends a playback: the shapes get back their view mapping, live drawing and uncached drawing;
    /// the grid layers' beat lists are emptied. Does nothing when nothing plays.
    void Stop();

private:
    void ClearFrameLists();

    TControlLayer* FControlLayer = nullptr;
    TFrameDataLayers* FGridLayers = nullptr;
};
