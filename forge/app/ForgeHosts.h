#pragma once

#include <QRect>

#include "editors/BlockHost.h"
#include "editors/FireUnit.h"
#include "editors/PaletteHost.h"
#include "forge/app/ForgeDialogHost.h"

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

/// The main window as its beat and block dialogs see it.
class TForgeBeatHost : public IBeatDialogHost {
public:
    explicit TForgeBeatHost(TMainFrm* main) : Main(main) {}

    bool HasProgram() const override;
    TLayer* CurrentLayer() const override;
    int Position() const override;
    void SetPosition(int position) override;
    TUndo& Undo() override;
    TFrameList& BeatClipboard() override;
    TFrameList& BlockClipboard() override;
    QRect BlockRect() const override;
    bool BlockDefined() const override;
    bool BlockInUse() const override;
    TColor CurrentColour() const override;
    void RunCommand(const std::function<void()>& command) override;
    void SetModified() override;
    void ShowBeat(int position) override;
    void UpdateBeatRange() override;
    void EnableBeatPaste(bool on) override;
    void EnableBlockPaste(bool on) override;
    HostUi* DialogUi() const override;

private:
    TMainFrm* Main;
};

/// The main window as the repeat dialog sees it: the beat scroll bar, the insert mode, the last
/// direction and the effect chosen.
class TForgeRepeatHost : public IRepeatStepHost {
public:
    explicit TForgeRepeatHost(TMainFrm* main) : Main(main) {}

    bool HasProgram() const override;
    bool AtLastOverwrittenBeat() const override;
    void RepeatLastStep() override;

private:
    TMainFrm* Main;
};

/// The main window as the options dialog sees it: its undo journals.
class TForgeOptionsHost : public IOptionsHost {
public:
    explicit TForgeOptionsHost(TMainFrm* main) : Main(main) {}

    void RunCommand(const std::function<void()>& command) override;
    void SetUndoEnabled(bool on) override;

private:
    TMainFrm* Main;
};

/// The main window as the wiring dialog and the wiring move dialog see it.
class TForgeWiringDialogHost : public IWiringDialogHost {
public:
    explicit TForgeWiringDialogHost(TMainFrm* main) : Main(main) {}

    const TLayer* CurrentLayer() const override;
    int32_t NextLine() const override;
    QRect WiringRect() const override;
    void RunCommand(const std::function<void()>& command) override;
    bool WiringStep(const TLineSetup& setup, int32_t from) override;
    void MoveWiring(int rows, int cols) override;

private:
    TMainFrm* Main;
};

/// The main window as the chip-import dialog sees it.
class TForgeChipImportHost : public IChipImportHost {
public:
    explicit TForgeChipImportHost(TMainFrm* main) : Main(main) {}

    HostUi* ChipUi() const override;
    void RunCommand(const std::function<void()>& command) override;
    void DefaultLevelTables() override;
    void ImportChipFiles(const QString& wiringName, const QStringList& chipNames) override;

private:
    TMainFrm* Main;
};

} // namespace forge
