#pragma once

#include <cstdint>
#include <functional>

#include <QRect>
#include <QStringList>

#include "forge/FrameDataUnit.h"
#include "forge/WiringUnit.h"

class HostUi;

namespace forge {

class TLayer;
class TUndo;

/// What the beat and block dialogs of VexoForge's main window (the range dialogs, the paste
/// dialogs, colour replacement and removal, offset paste, text and brightness) read of the window
/// and call on it. Adapters in ForgeHosts.cpp implement it; the dialogs never see the window.
class IBeatDialogHost {
public:
    virtual ~IBeatDialogHost() = default;

    // ---- the program
    virtual bool HasProgram() const = 0;
    /// The selected layer, the layer of every command; null without a program.
    virtual TLayer* CurrentLayer() const = 0;
    /// The shown beat (the beat scroll bar's position) and moving it.
    virtual int Position() const = 0;
    virtual void SetPosition(int position) = 0;
    /// The journal every change of beats is recorded in.
    virtual TUndo& Undo() = 0;
    virtual TFrameList& BeatClipboard() = 0;
    virtual TFrameList& BlockClipboard() = 0;
    /// The block rectangle, in cells.
    virtual QRect BlockRect() const = 0;
    /// True while a block is defined (outlined on the grid).
    virtual bool BlockDefined() const = 0;
    /// True from "块定义" until the block is cancelled: the block is the place of a command.
    virtual bool BlockInUse() const = 0;
    /// The colour the mouse paints with.
    virtual TColor CurrentColour() const = 0;

    // ---- changing it and showing what changed
    /// Runs one command; an exception escaping it ends in the emergency save.
    virtual void RunCommand(const std::function<void()>& command) = 0;
    /// Modified flag on and "保存文件" enabled.
    virtual void SetModified() = 0;
    /// Draws the layer's beat at `position`.
    virtual void ShowBeat(int position) = 0;
    /// Beat count and beat scroll bar range after beats were added or removed.
    virtual void UpdateBeatRange() = 0;
    /// The paste commands of the clipboard that was just filled.
    virtual void EnableBeatPaste(bool on) = 0;
    virtual void EnableBlockPaste(bool on) = 0;

    // ---- the user
    /// Message boxes and file names.
    virtual HostUi* DialogUi() const = 0;
};

/// What the repeat dialog needs to repeat the last direction's effect press.
class IRepeatStepHost {
public:
    virtual ~IRepeatStepHost() = default;

    virtual bool HasProgram() const = 0;
    /// True when another press would pass the last beat: overwriting at the last beat.
    virtual bool AtLastOverwrittenBeat() const = 0;
    /// One press of the effect selected in "动作选择" in the last direction, as one command.
    virtual void RepeatLastStep() = 0;
};

/// What the wiring dialog and the wiring move dialog read of the main window's wiring and call.
class IWiringDialogHost {
public:
    virtual ~IWiringDialogHost() = default;

    /// The selected layer (its base colours decide the colours offered); null without a program.
    virtual const TLayer* CurrentLayer() const = 0;
    /// The next free line number of the wiring.
    virtual int32_t NextLine() const = 0;
    /// The rectangle the next wiring step numbers, in cells.
    virtual QRect WiringRect() const = 0;
    /// Runs one command; an exception escaping it ends in the emergency save.
    virtual void RunCommand(const std::function<void()>& command) = 0;
    /// One wiring step over the wiring rectangle, lines from `from` on; false (with a warning,
    /// nothing changed) when it would pass the limits.
    virtual bool WiringStep(const TLineSetup& setup, int32_t from) = 0;
    /// Moves the wiring and its display frame down by `rows` and right by `cols`.
    virtual void MoveWiring(int rows, int cols) = 0;
};

/// What the chip-import dialog hands its files to.
class IChipImportHost {
public:
    virtual ~IChipImportHost() = default;

    /// Message boxes and file names.
    virtual HostUi* ChipUi() const = 0;
    /// Runs one command; an exception escaping it ends in the emergency save.
    virtual void RunCommand(const std::function<void()>& command) = 0;
    /// The level maps back to their defaults.
    virtual void DefaultLevelTables() = 0;
    /// Replaces the selected layer's beats by the chip files' program.
    virtual void ImportChipFiles(const QString& wiringName, const QStringList& chipNames) = 0;
};

/// What the options dialog switches.
class IOptionsHost {
public:
    virtual ~IOptionsHost() = default;

    /// Runs one command; an exception escaping it ends in the emergency save.
    virtual void RunCommand(const std::function<void()>& command) = 0;
    /// Both undo journals on, or off and empty.
    virtual void SetUndoEnabled(bool on) = 0;
};

} // namespace forge
