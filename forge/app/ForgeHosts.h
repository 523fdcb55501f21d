#pragma once

#include <QRect>

#include "editors/BlockHost.h"
#include "editors/FireUnit.h"
#include "editors/PaletteHost.h"

namespace forge {

class TMainFrm;

/// The main window as the shared block-action window sees it: its block rectangle on the grid of
/// the current layer.
class TForgeBlockHost : public IBlockHost {
public:
    explicit TForgeBlockHost(TMainFrm* main) : Main(main) {}

    TFrameDesignHelper* BlockEngine() override { return nullptr; }
    HostUi* BlockUi() override;
    int BlockCurrentBeat() const override;
    TGridRect BlockArea() const override;
    void SetBlockArea(const TGridRect& rect) override;
    bool BlockDefinitionArmed() const override;
    void BeatsChanged() override;
    void GridChanged() override;
    void ShowBlockActionWindow(bool horizontal) override;
    bool BlockGridSize(int& rows, int& cols) override;

private:
    TMainFrm* Main;
};

/// The main window as the palette window sees it: its palette, palette strip and current colour,
/// and the current layer's base colours and scan type.
class TForgePaletteHost : public IPaletteHost {
public:
    explicit TForgePaletteHost(TMainFrm* main) : Main(main) {}

    TPaletteLayer PaletteLayer() const override;
    std::vector<::TColor> Palette() const override;
    void SetPalette(const std::vector<::TColor>& colours) override;
    void DrawPaletteStrip() override {}
    void SetCurrentColor(::TColor color) override;

private:
    TMainFrm* Main;
};

/// The main window as the jumping-flames window sees it: the block while one is defined, else the
/// whole grid, of the current layer; every run that appends beats is one undo step.
class TForgeFireHost : public IFireHost {
public:
    explicit TForgeFireHost(TMainFrm* main) : Main(main) {}

    TGridRect FireArea() const override;
    bool FireRun(TFireFrm& window) override;

private:
    /// The area of a run on the current layer, kept inside the grid.
    QRect Area() const;

    TMainFrm* Main;
};

} // namespace forge
