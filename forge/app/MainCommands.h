#pragma once

#include <ostream>
#include <vector>

#include <QKeySequence>
#include <QList>
#include <QString>

#include "forge/ForgeCommands.h"

/// VexoForge's main-window commands, declared once: one row per `ECmd` id giving its caption (as
/// the menus show it), keys, menu and tool-bar place, handler and enabling rule. The rows are
/// `TMainFrm::CommandTable()` (MainCommands.cpp). Menus, tool bars, the pop-up menu, the enabling
/// rules and the tests all name commands by id; no command is looked up by its caption.
namespace forge {

class TMainFrm;

/// The menus of the menu bar and their submenus that hold no command of their own.
enum class EMenu {
    None,
    File,
    Beats,
    Autos,
    Jumping,
    Blocks,
    Play,
    Wiring,
    Compile,
    Output,
    NormalScan,
    GradientScan,
    NewGradient,
    RA32V256,
    View,
    Help
};

/// What a row makes: a command (an action running the row's handler), a submenu (its menu
/// action takes part in enabling) or a tool-bar widget that only follows an enabling state.
/// Submenus and widgets have no handler.
enum class ECmdKind { Command, Submenu, Widget };

/// Which tool bar shows the command: "编辑工具" (Edit) or "快捷工具" (Quick).
enum class EToolBar { None, Edit, Quick };

/// The rule that switches a command. `Program`: on with a program, off without one (the list
/// `TActionStates` is given); `Guarded`: the same, and its handler also refuses to act without a
/// program; `Rules`: switched by the block, clipboard, undo and wiring rules; `Always`: always on.
enum class EEnable { Always, Program, Guarded, Rules };

struct TCmdRow {
    ECmd Id;
    const char* Caption;
    EMenu Menu;
    /// What the command does, run through `TMainFrm::RunCommand`; null for a submenu or a
    /// tool-bar widget (`NoHandler`). Check items whose state alone acts run `ByCheckState`.
    void (*Run)(TMainFrm&);
    EToolBar Bar = EToolBar::None;
    EEnable Enable = EEnable::Always;
    ECmdKind Kind = ECmdKind::Command;
    QList<QKeySequence> Keys = {};
    bool SeparatorBefore = false;
    bool Checkable = false;
    bool Checked = false;
    const char* ToolTip = nullptr;
    /// For a submenu row: the menu it opens.
    EMenu Opens = EMenu::None;

    /// The handler of a submenu or widget row: it has no action of its own.
    static constexpr void (*NoHandler)(TMainFrm&) = nullptr;
    /// The handler of a check item whose checked state is what acts (the window follows the
    /// action's `toggled`), so a trigger has nothing more to do.
    static void ByCheckState(TMainFrm&) {}
};

/// The row of a command in `TMainFrm::CommandTable()`.
const TCmdRow& ForgeCommand(ECmd id);
/// A command's caption (for messages and tests).
QString Caption(ECmd id);
/// The commands on with a program and off without one: the rows ruled `Program` or `Guarded`.
std::vector<ECmd> ProgramCommandIds();
/// Prints the caption (test messages).
std::ostream& operator<<(std::ostream& out, ECmd id);

struct TMenuRow {
    EMenu Id;
    const char* Caption;
};
/// The menu-bar menus in order.
const std::vector<TMenuRow>& ForgeMenus();

} // namespace forge
