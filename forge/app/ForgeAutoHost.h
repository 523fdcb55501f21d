#pragma once

#include "editors/AutoHost.h"

namespace forge {

class TMainFrm;

/// VexoForge's main window as the automatic patterns window sees it: beats go to the end of the
/// current layer (its blank placeholder beat replaced by the first one), and every run that
/// appends beats is one undo step.
class TForgeAutoHost : public IAutoHost {
public:
    explicit TForgeAutoHost(TMainFrm* main) : Main(main) {}

    HostUi* AutoUi() override;
    bool AutoLayerSize(int& rows, int& cols) const override;
    std::vector<uint32_t> AutoPalette() const override;
    QRect AutoCommandRect() const override;
    IBeatSequence* AutoBeats() override;
    bool AutoBeatsFit(int64_t added) override;
    void AutoAddFrames(const TFrameArray& frames, const QRect& area) override;
    void AutoRunVType(int kind, int direction, const QRect& rect, const std::vector<uint32_t>& colours,
                      int offset) override;
    void BeginAutoRun() override;
    void EndAutoRun(TAutoRun run) override;
    void AutoCommand(const std::function<void()>& command) override;

private:
    TMainFrm* Main;
    /// The journal's start of the run and what the layer held before it.
    int Start = 0;
    int CountBefore = 0;
    bool PlaceholderBefore = false;
};

} // namespace forge
