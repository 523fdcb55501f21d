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
    FullScreen,
    Count
};

/// The menu-bar menus ("快放倍数" is a submenu row of the control menu).
enum class EViewMenu { None, File, Control, Speed, Tools, Help };

/// When a command is on: every condition its rule names must hold (conditions combine with |).
/// The window works each command out again (menu item and tool button together) whenever the
/// state the rules look at changes.
enum class EViewEnable : unsigned {
    Always = 0,     ///< always on
    Stopped = 1,    ///< off while playing ("播放")
    Playing = 2,    ///< on only while playing, so off at start ("停止")
    NotVideo = 4,   ///< off while an AVI video is shown: only movies and grid programs convert
    NotLooping = 8, ///< off while looped playback runs, on again after a stop
    Loaded = 16,    ///< off until a grid program, movie or video is loaded: with nothing to act on
};

constexpr EViewEnable operator|(EViewEnable a, EViewEnable b) {
    return EViewEnable(unsigned(a) | unsigned(b));
}
constexpr bool Has(EViewEnable rule, EViewEnable condition) {
    return (unsigned(rule) & unsigned(condition)) != 0;
}

/// What the enabling rules look at.
struct TViewState {
    bool Loaded = false;  ///< a grid program, movie or video is loaded
    bool Playing = false; ///< the playback timer runs
    bool Video = false;   ///< an AVI video is shown
    bool Looping = false; ///< looped playback runs
};

/// Whether a command of `rule` is on in `state`.
constexpr bool CommandOn(EViewEnable rule, const TViewState& state) {
    return !(Has(rule, EViewEnable::Stopped) && state.Playing) &&
           !(Has(rule, EViewEnable::Playing) && !state.Playing) &&
           !(Has(rule, EViewEnable::NotVideo) && state.Video) &&
           !(Has(rule, EViewEnable::NotLooping) && state.Looping) &&
           !(Has(rule, EViewEnable::Loaded) && !state.Loaded);
}

struct TViewCmdRow {
    EViewCmd Id;
    const char* Caption;
    EViewMenu Menu;
    /// Place on the tool bar, from 1 in order; 0 when the command is not on it ("全屏" is a push
    /// button of the tool bar's speed box, after the step box).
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

/// The rows in menu order, one per id (tool-bar-only commands last, then "全屏").
const std::vector<TViewCmdRow>& PlayerCommands();
/// The row of a command.
const TViewCmdRow& PlayerCommand(EViewCmd id);
/// The menu-bar menus in order.
const std::vector<TViewMenuRow>& PlayerMenus();

} // namespace view
