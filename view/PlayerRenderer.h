#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "view/ImagePanel.h"
#include "view/PlayerFiles.h"

namespace view {

/// Draws frames of the loaded grid program or movie into the off-screen frame bitmap, and holds
/// the display list: the clones of the movie's shapes that are drawn each frame.
class TFrameRenderer {
public:
    TFrameRenderer() = default;
    ~TFrameRenderer() { ClearMovie(); }
    TFrameRenderer(const TFrameRenderer&) = delete;
    TFrameRenderer& operator=(const TFrameRenderer&) = delete;

    /// Builds the display list from the document's shapes (a group gives its direct members),
    /// sizes the frame bitmap to the picture rectangle, fills it black and moves every display
    /// shape so that the rectangle's corner becomes the bitmap's origin. The document's loaded
    /// shapes are freed afterwards.
    void PrepareMovieShapes(TPlayerDocument& doc);
    /// Frees every display shape, last first.
    void ClearMovie();
    /// Sizes the frame bitmap for a grid program: (cell + 1) × count − 1 each way.
    void SizeForGrid(const TPlayerDocument& doc);
    /// Draws grid frame `index` (0-based); a negative or missing index draws nothing.
    void RenderGridFrame(const TPlayerDocument& doc, int index);
    /// Draws movie frame `index` (0-based): mapped shapes take their colours from their cells. A
    /// movie of VexoStudio's versions is drawn by its own shapes, as its play window draws it.
    void RenderMovieFrame(const TPlayerDocument& doc, int index);

    /// Each byte of the base colour scaled by value / 255, rounded (Windows colour value).
    static uint32_t ScaleChannelColor(uint32_t base, int value);
    /// The colour that a mapped shape takes from a cell colour under its channel mode.
    static uint32_t ChannelModeColor(const TMetaGraphic& shape, uint32_t cell);

    TCanvas Frame;
    const std::vector<std::unique_ptr<TMetaGraphic>>& DisplayList() const { return Display; }

private:
    std::vector<std::unique_ptr<TMetaGraphic>> Display;
};

} // namespace view
