#pragma once

#include <memory>

#include "editors/AutoHost.h"
#include "editors/FireUnit.h"

class TFrameLayerBeats;
class TProgramFrm;

/// VexoStudio's grid editor as the automatic patterns window sees it: beats go to the end of
/// the current section of the current grid layer, with no undo record.
class TProgramAutoHost : public IAutoHost {
public:
    explicit TProgramAutoHost(TProgramFrm* editor);
    ~TProgramAutoHost() override;

    HostUi* AutoUi() override;
    bool AutoLayerSize(int& rows, int& cols) const override;
    std::vector<uint32_t> AutoPalette() const override;
    QRect AutoCommandRect() const override;
    IBeatSequence* AutoBeats() override;
    bool AutoBeatsFit(int64_t added) override;
    void AutoAddFrames(const TFrameArray& frames, const QRect& area) override;
    void AutoRunVType(int kind, int direction, const QRect& rect, const std::vector<uint32_t>& colours,
                      int offset) override;
    void BeginAutoRun() override {}
    void EndAutoRun(TAutoRun run) override;
    /// Each run is an edit of the engine (`TFrameDesignHelper::RunEdit`): a running block copy is
    /// waited for first.
    void AutoCommand(const std::function<void()>& command) override;

private:
    TProgramFrm* Editor;
    std::unique_ptr<TFrameLayerBeats> Beats;
};

/// VexoStudio's grid editor as the jumping-flames window sees it: the beats go to the end of the
/// current section of the current grid layer, with no undo record; a run the section cannot take,
/// or an area too large for the frames of the run, keeps the window open.
class TProgramFireHost : public IFireHost {
public:
    explicit TProgramFireHost(TProgramFrm* editor) : Editor(editor) {}

    TGridRect FireArea() const override;
    bool FireRun(TFireFrm& window) override;

private:
    TProgramFrm* Editor;
};

/// Opens the automatic patterns window over the grid editor (made when none is open, freed when
/// it is closed) with the area rows and columns of the curtain, blinds, stacking and drip pages
/// set to the layer's size, and shows it modelessly. The window is then `AutoFrm`.
void ShowAutoFrm(TProgramFrm* editor, int rows, int cols);
