#pragma once

#include <functional>
#include <vector>

/// VexoView's commands, declared once: a stable id per command and one table row (in Unit1.cpp)
/// giving its caption, menu, tool-bar slot, handler and enabling rule (the player has no command
/// keys). The window makes its menus and tool bar
/// from the rows and names commands by id; a command on both the menu and the tool bar has one
/// action in each, switched together.
namespace view {

class TMainFrm;

enum class EViewCmd {
    OpenMovie,
    Exit,
    Play,
    Stop,
    SpeedMenu,
    Speed1,
    Speed2,
    Speed3,
    Speed4,
    Speed5,
    Speed6,
    Speed7,
    Speed8,
    Forward,
    Back,
    MakeAvi,
    About,
    Loop,
    First,
    FastForward,
    FastBack,
    Last,
    Count
};

/// The menu-bar menus ("快放倍数" is a submenu row of the control menu).
enum class EViewMenu { None, File, Control, Speed, Tools, Help };

/// When a command is on. The window switches every command of a rule together (menu item and
/// tool button) when the state the rule names changes.
enum class EViewEnable {
    Always,     ///< always on
    Stopped,    ///< off while playing ("播放")
    Playing,    ///< on only while playing, so off at start ("停止")
    NotVideo,   ///< off while an AVI video is shown: only movies and grid programs convert
    NotLooping, ///< off while looped playback runs, on again after a stop
};

struct TViewCmdRow {
    EViewCmd Id;
    const char* Caption;
    EViewMenu Menu;
    /// Place on the tool bar, from 1 in order; 0 when the command is not on it.
    int BarSlot = 0;
    std::function<void(TMainFrm&)> Handler = {};
    bool Checkable = false;
    bool Checked = false;
    /// For a submenu row: the menu it opens.
    EViewMenu Opens = EViewMenu::None;
    EViewEnable Enable = EViewEnable::Always;
};

struct TViewMenuRow {
    EViewMenu Id;
    const char* Caption;
};

/// The rows in menu order, one per id (tool-bar-only commands last).
const std::vector<TViewCmdRow>& PlayerCommands();
/// The menu-bar menus in order.
const std::vector<TViewMenuRow>& PlayerMenus();

} // namespace view
