#pragma once

#include <vector>

#include "studio/grid/FrameDataUnit.h"

/// The current grid layer as the palette window sees it.
struct TPaletteLayer {
    /// False when the editor has no current layer; the other fields are then 0.
    bool Present = false;
    /// Base colours of the layer, 1 to 3.
    int ColorCount = 0;
    /// The layer is a gradient program (scan type 1).
    bool Gradient = false;
};

/// What the palette window and the palette-file chooser need of the grid-program editor that
/// hosts them. VexoStudio's grid-program editor window and VexoForge's main window implement it.
class IPaletteHost {
public:
    virtual ~IPaletteHost() = default;

    /// The current layer's base-colour count and scan type, asked for at each action.
    virtual TPaletteLayer PaletteLayer() const = 0;
    /// The editor's palette (the colours of its palette strip).
    virtual std::vector<TColor> Palette() const = 0;
    /// Replaces the editor's palette; the editor keeps its palette index inside the new palette.
    virtual void SetPalette(const std::vector<TColor>& colours) = 0;
    /// Redraws the editor's palette strip from its palette.
    virtual void DrawPaletteStrip() = 0;
    /// Makes a colour the editor's current colour.
    virtual void SetCurrentColor(TColor color) = 0;
};
