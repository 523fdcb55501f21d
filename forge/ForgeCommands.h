#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <ostream>
#include <vector>

/// VexoForge's main-window commands, declared once: a stable id per command and one table row
/// giving its caption (as the menus show it), keys, menu and tool-bar place and enabling rule.
/// Menus, tool bars, the pop-up menu, the enabling rules and the tests all name commands by id;
/// no command is looked up by its caption.
namespace forge {

enum class ECmd {
    // file menu
    NewFile,
    OpenFile,
    HistoryMenu,
    SaveFile,
    SaveAs,
    ChangeGridSize,
    Exit,
    // beat editing
    Undo,
    Redo,
    BeatCut,
    BeatCopy,
    BeatPaste,
    BeatDelete,
    BeatDouble,
    RepeatAction,
    Text,
    ColourReplace,
    ColourRemove,
    DeleteOddEven,
    BeatBrightness,
    // automatic generation
    AutoPatterns,
    FireAuto,
    PaletteBeats,
    TransparentBeats,
    JumpingMenu,
    JumpingAllCols,
    JumpingOddCols,
    RandomBlock,
    SwapRowsCols,
    Levels16To64,
    Levels16To32,
    // blocks
    BlockDefine,
    BlockAction,
    BlockCancel,
    BlockCut,
    BlockCopy,
    BlockPaste,
    BlockOffsetPaste,
    BlockClear,
    // playback
    Play,
    Pause,
    Stop,
    Back,
    Forward,
    FirstBeat,
    LastBeat,
    // wiring
    LineDefine,
    LineSet,
    LineContinuous,
    LineBlockBegin,
    LineBlockEnd,
    LineBlockPaste,
    LineMove,
    LineBlockModify,
    LineModify,
    LineConfirm,
    LineSave,
    LineLoad,
    LineMultiLoad,
    // compiling
    ViewCode,
    SaveCode,
    OutputMenu,
    NormalScanMenu,
    Chip27C64,
    GradientScanMenu,
    Chip27C512,
    NewGradientMenu,
    Chip29C010,
    Level128Dialog,
    R5M1Images,
    Gradient128Images,
    RA32V256Menu,
    PXNumberedJump,
    PXNumberedLoop,
    PXNumberedRun,
    PXSelfRun,
    ChipImport,
    Designer,
    // view and help
    ShowQuickTools,
    ShowEditTools,
    ShowStatus,
    ShowPalette,
    WiringInfo,
    Options,
    HelpTopics,
    // tool-bar and key commands outside the menus
    ZoomOut,
    ZoomIn,
    Zoom100,
    StepA,
    StepD,
    StepW,
    StepS,
    SaveBeat,
    DeleteBeat,
    ClearBlock,
    FillBeat,
    FillNormal,
    FillRow,
    FillCol,
    InsertBeats,
    OverwriteBeats,
    Cycle,
    EffectChoice,
    Count
};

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

/// What a row makes: a command (an action), a submenu (its menu action takes part in enabling)
/// or a tool-bar widget that only follows an enabling state.
enum class ECmdKind { Command, Submenu, Widget };

/// Which tool bar shows the command: "编辑工具" (Edit) or "快捷工具" (Quick).
enum class EToolBar { None, Edit, Quick };

/// The rule that switches a command. `Program`: on with a program, off without one
/// (`TActionStates::ProgramCommands`); `Guarded`: the same, and its handler also refuses to act
/// without a program (`GuardedCommands`); `Rules`: switched by the block, clipboard, undo and
/// wiring rules; `Always`: always on.
enum class EEnable { Always, Program, Guarded, Rules };

struct TCmdRow {
    ECmd Id;
    const char* Caption;
    EMenu Menu;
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
};

/// The rows in menu order (commands outside the menus last), one per id.
const std::vector<TCmdRow>& ForgeCommands();
const TCmdRow& ForgeCommand(ECmd id);
/// A command's caption (for messages and tests).
QString Caption(ECmd id);

struct TMenuRow {
    EMenu Id;
    const char* Caption;
};
/// Prints the caption (test messages).
std::ostream& operator<<(std::ostream& out, ECmd id);

/// The menu-bar menus in order.
const std::vector<TMenuRow>& ForgeMenus();

} // namespace forge
