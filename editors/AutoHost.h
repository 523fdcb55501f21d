#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QRect>

#include "studio/grid/AutoProgram.h"
#include "studio/grid/BeatSequence.h"

class HostUi;

/// Which page of the automatic patterns window made the beats of a run.
enum class TAutoRun {
    Area,         ///< curtain, blinds, stacking or drip (through `AutoAddFrames`)
    VType,        ///< "v型花样"
    RandomBlocks, ///< "随机块"
    GraphicFill,  ///< "图形填充"
};

/// What the automatic patterns window needs of the editor that hosts it: VexoStudio's grid
/// editor (beats appended to the current section) and VexoForge's main window (beats appended
/// to the current layer, each run one undo step) both implement it.
class IAutoHost {
public:
    virtual ~IAutoHost() = default;

    /// Where the window's messages go.
    virtual HostUi* AutoUi() = 0;
    /// Rows and columns of the current layer; false when there is none.
    virtual bool AutoLayerSize(int& rows, int& cols) const = 0;
    /// The editor's palette colours.
    virtual std::vector<uint32_t> AutoPalette() const = 0;
    /// The defined block, or the whole grid when none is defined, inside the grid.
    virtual QRect AutoCommandRect() const = 0;
    /// The beats new beats are appended to; null when there are none to work on. Valid until
    /// the next call.
    virtual IBeatSequence* AutoBeats() = 0;
    /// True when `added` more beats may be appended; otherwise a warning and false.
    virtual bool AutoBeatsFit(int64_t added) = 0;
    /// Appends one black beat per frame with the frame written into the area.
    virtual void AutoAddFrames(const TFrameArray& frames, const QRect& area) = 0;
    /// Runs colour-band figure `kind` (0 "上四边形" .. 6 "内收移动") in direction 0-3 over the
    /// rectangle, appending its beats.
    virtual void AutoRunVType(int kind, int direction, const QRect& rect,
                              const std::vector<uint32_t>& colours, int offset) = 0;
    /// Called before a run that may append beats, and after it with the page that ran.
    virtual void BeginAutoRun() = 0;
    virtual void EndAutoRun(TAutoRun run) = 0;
    /// Runs one button's command the way the host runs its own commands.
    virtual void AutoCommand(const std::function<void()>& command) { command(); }
};
