// VexoForge main window: its command table, one row per command with the handler a trigger runs.
// The handlers collect what the command needs from the window and call its command functions,
// dialogs and engine units.
#include "forge/app/MainCommands.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QFileInfo>
#include <QScrollBar>

#include "editors/ChangeSizeUnit.h"
#include "editors/FireUnit.h"
#include "editors/NewUnit.h"
#include "forge/app/BlockClearUnit.h"
#include "forge/app/BlockCopyUnit.h"
#include "forge/app/BlockCutUnit.h"
#include "forge/app/BlockPasteUnit.h"
#include "forge/app/CaoZuoUnit.h"
#include "forge/app/ChangeColorUnit.h"
#include "forge/app/CodeUnit.h"
#include "forge/app/CuoWeiPaste.h"
#include "forge/app/FontUnit.h"
#include "forge/app/FrameCopyUnit.h"
#include "forge/app/FrameCutUnit.h"
#include "forge/app/FrameDeleteUnit.h"
#include "forge/app/FramePasteUnit.h"
#include "forge/app/FramesUnit.h"
#include "forge/app/JIOUUnit.h"
#include "forge/app/MainDialogs.h"
#include "forge/app/MainUnit.h"
#include "forge/app/OptionUnit.h"
#include "forge/app/QuColorUnit.h"
#include "forge/app/Unit1.h"
#include "platform/Errors.h"
#include "platform/HostUi.h"
#include "studio/grid/FrameDataUnit.h"

namespace forge {

namespace {

// A range dialog ("节拍复制", "块剪切", ...): prepared for the current beat, then shown modal or not.
template <auto Dialog, bool Modal> void RangeDialog(TMainFrm& f) {
    // Every range command needs a program; without one the trigger does nothing and no dialog is
    // prepared.
    if (!f.HasProgram()) return;
    // `Dialog` is a pointer to a member of `TMainDialogs`; each member used here must convert to
    // `TBlockCopyFrm*` so that one template serves cut, copy, delete, doubling, colour removal and
    // odd/even deletion.
    TBlockCopyFrm* dialog = f.Dialogs->*Dialog;
    // Prepared before every showing, so the dialog starts from the window's current beat and not
    // from what it held when last closed.
    dialog->Prepare();
    if (Modal) {
        // Modal: the handler returns only after the dialog closes.
        dialog->exec();
    } else {
        // Modeless (used for `QuColor` and `JIou` in the table): the handler returns at once and
        // the dialog stays open beside the window.
        dialog->show();
        // Raising brings an already open dialog back in front of the main window.
        dialog->raise();
    }
}

// "节拍粘贴" and "块粘贴": the paste dialog, prepared and modal.
template <auto Dialog> void PasteDialog(TMainFrm& f) {
    // No program means nothing to paste into, so the dialog is not prepared or shown.
    if (!f.HasProgram()) return;
    // The same member-pointer pattern as `RangeDialog`, here resolving to one of the two paste
    // dialogs (`FramePaste` or `BlockPaste`).
    TBlockPasteFrm* dialog = f.Dialogs->*Dialog;
    dialog->Prepare();
    // Always modal, unlike the range dialogs, which may be shown either way.
    dialog->exec();
}

// A window kept for the program's life, shown modeless and raised.
void ShowRaised(QWidget* w) {
    // `show` on a visible window leaves it as it is; the following `raise` is what brings it to
    // the front.
    w->show();
    w->raise();
}

// The colour replacement dialog works on a clipboard, so it opens only when a program is loaded
// and the relevant clipboard is not empty.
void ColourReplace(TMainFrm& f) {
    // Only when the clipboard it will use holds beats.
    const bool block = !f.States.Enabled(ECmd::BlockDefine);
    // Example: with a block armed and an empty `BlockClipboard`, the command returns here even if
    // `BeatClipboard` holds beats.
    if (!f.HasProgram() || (block ? f.BlockClipboard : f.BeatClipboard).empty()) return;
    // Prepared only after the clipboard check, then shown modal.
    f.Dialogs->ChangeColor->Prepare();
    f.Dialogs->ChangeColor->exec();
}

// Offset paste of a block: a modeless dialog, unlike the modal block paste.
void BlockOffsetPaste(TMainFrm& f) {
    if (!f.HasProgram()) return;
    f.Dialogs->CuoWeiPaste->Prepare();
    // Shown modeless so the grid stays usable while the dialog is open.
    ShowRaised(f.Dialogs->CuoWeiPaste);
}

// Opens the text dialog ("字") for the current program; the dialog is modal.
void Text(TMainFrm& f) {
    if (!f.HasProgram()) return;
    // Prepared on each opening, like the other program dialogs.
    f.Dialogs->Font->Prepare();
    f.Dialogs->Font->exec();
}

// "动画制作": the running designer comes to the front, else the one beside the program starts.
void Designer(TMainFrm& f) {
    // The dialog set owns the designer process, so both the raise and the start go through it.
    TMainDialogs* d = f.Dialogs;
    // When a designer is already running it is brought forward and no second one is started.
    if (d->RaiseDesigner()) return;
    // The program's folder, with a trailing separator, is where the designer is looked up; an
    // empty result means none was found there.
    const QString program = TMainDialogs::DesignerProgram(QCoreApplication::applicationDirPath() + u'/');
    // With no designer beside the program, the command silently does nothing.
    if (!program.isEmpty()) d->StartProgram(program);
}

// Opens the help file found in the program's own folder.
void HelpTopics(TMainFrm& f) {
    // `HelpFile` builds the name from the folder prefix given; the existence check below decides
    // whether anything opens.
    const QString help = TMainDialogs::HelpFile(QCoreApplication::applicationDirPath() + u'/');
    // A missing help file is not reported: the command simply does nothing.
    if (QFileInfo::exists(help)) f.Dialogs->OpenDocument(help);
}

// "查看代码(&V)": the code listing of the selected layer for the channels of the confirmed wiring.
void ViewCode(TMainFrm& f) {
    // `CodeChannels` is a callable held by the dialog set; an empty one leaves the listing command
    // without effect.
    TMainDialogs* d = f.Dialogs;
    // Both a program and a channel source are needed; either missing makes the command do nothing.
    if (!f.HasProgram() || !d->CodeChannels) return;
    {
        // The busy cursor is scoped to this block, so it is restored before the listing window is
        // shown.
        TBusyCursor busy(f.DialogUi());
        std::vector<TLineData> channels;
        // A false result means the wiring gave no usable channels (any message is up to
        // `CodeChannels`), and the listing window is not shown.
        if (!d->CodeChannels(channels)) return;
        // The listing receives a getter for the selected layer instead of the layer itself, and
        // takes the expanded channels by move.
        d->Code->SetListing([&f]() -> const TLayer* { return f.CurrentLayer(); }, std::move(channels));
    }
    // The listing window is kept and reused, shown modeless and raised like the other long-lived
    // windows.
    ShowRaised(d->Code);
}

// Saves the code listing as a text file, using the same channels as "查看代码".
void SaveCode(TMainFrm& f) {
    TMainDialogs* d = f.Dialogs;
    // Needs a program, a save function and a channel source; any one missing makes the command do
    // nothing.
    if (!f.HasProgram() || !d->SaveCode || !d->CodeChannels) return;
    // Dialogs and messages go through the dialog host, as in `ViewCode`.
    HostUi* ui = f.DialogUi();
    // A wiring the listing cannot be made of is refused before a name is asked for.
    std::vector<TLineData> channels;
    // Channels are expanded first, so a refused wiring never shows the file dialog.
    if (!d->CodeChannels(channels)) return;
    const QString name =
        ui->SaveFileName(QStringLiteral("编码另存为"), QStringLiteral("文本文件(*.txt)|*.txt"), QString(),
                         QStringLiteral("txt"));
    // An empty name means the file dialog was cancelled.
    if (name.isEmpty()) return;
    // The busy cursor lasts to the end of the function, through the save and any error message.
    TBusyCursor busy(ui);
    try {
        // Any `std::exception` from the save is caught below and shown as an error box; nothing
        // propagates to the command dispatcher.
        d->SaveCode(name, channels);
    } catch (const std::exception& e) {
        // `UserMessage` turns the exception into the text the box shows.
        ui->MessageBox(UserMessage(e), QStringLiteral("错误"), TMsgIcon::Error);
    }
}

// Lets the table's key lists be written as `{Keys(...), ...}` from key combinations.
QKeySequence Keys(QKeyCombination k) {
    return QKeySequence(k);
}

// Every id has exactly one row.
std::vector<TCmdRow> Checked(std::vector<TCmdRow> rows) {
    // One flag per id, indexed by the id's value; every row's id must therefore be below
    // `ECmd::Count`.
    std::vector<bool> seen(size_t(ECmd::Count), false);
    for (const TCmdRow& row : rows) {
        // A second row for an id already seen stops table construction.
        if (seen[size_t(row.Id)]) throw std::logic_error("command declared twice");
        // Marks this id as declared.
        seen[size_t(row.Id)] = true;
    }
    // Any id still unmarked after all rows have no row; `ForgeCommand` relies on this to never
    // hand back an empty slot.
    for (bool s : seen)
        if (!s) throw std::logic_error("command without a table row");
    // The rows are returned unchanged once both checks pass.
    return rows;
}

} // namespace

// Builds the command table once, on the first call, and checks it (`Checked`) before storing it,
// so a table with a missing or repeated id throws from that first call rather than misbehaving
// later. Each row gives the id, caption, menu and handler, and optionally the tool bar, enabling
// rule, kind, keys, a separator before it, checkable, initially checked, tool tip and the submenu
// it opens. Unlisted trailing fields take the `TCmdRow` defaults, as in the `Chip27C64` row, which
// gives only the first four.
const std::vector<TCmdRow>& TMainFrm::CommandTable() {
    using M = EMenu;
    using B = EToolBar;
    using E = EEnable;
    using K = ECmdKind;
    using D = TMainDialogs;
    using F = TMainFrm;
    // Shorthands for the key columns of the table below.
    const auto ctrl = Qt::ControlModifier;
    const auto keypad = Qt::KeypadModifier;
    // Rows marked `none` have no handler: submenus and the effect-choice widget.
    constexpr auto none = TCmdRow::NoHandler;
    // Rows with `byCheck` act through their ticked state instead of running a handler of their
    // own.
    constexpr auto byCheck = &TCmdRow::ByCheckState;
    // clang-format off
    static const std::vector<TCmdRow> rows = Checked({
        // id                     caption              menu         handler
        //                                                          bar       enabling    kind        keys, separator before, checkable, checked, tool tip, submenu
        {ECmd::NewFile,          "新建文件",           M::File,     [](F& f) { if (f.ConfirmDiscard()) f.NewFrm->exec(); },
                                                                    B::Edit},
        {ECmd::OpenFile,         "打开文件(&O)",       M::File,     [](F& f) { f.OpenCommand(); },
                                                                    B::Edit,  E::Always,  K::Command, {}, false, false, false, "打开文件"},
        {ECmd::HistoryMenu,      "历史纪录",           M::File,     none,
                                                                    B::None,  E::Always,  K::Submenu},
        {ECmd::SaveFile,         "保存文件",           M::File,     [](F& f) { f.SaveCommand(); },
                                                                    B::Edit,  E::Program},
        {ECmd::SaveAs,           "文件另存为(&A)",     M::File,     [](F& f) { f.SaveAsCommand(); },
                                                                    B::None,  E::Program},
        // Without a program the command is off; a stray trigger must not size the empty layer.
        {ECmd::ChangeGridSize,   "调整网格大小",       M::File,     [](F& f) { if (f.HasProgram()) f.ChangeSizeFrm->exec(); },
                                                                    B::None,  E::Program, K::Command, {}, true},
        {ECmd::Exit,             "退出(&Q)",           M::File,     [](F& f) { f.close(); },
                                                                    B::None,  E::Always,  K::Command, {}, true},

        {ECmd::Undo,             "撤消",               M::Beats,    [](F& f) { f.UndoCommand(false); },
                                                                    B::Quick, E::Rules,   K::Command, {Keys(ctrl | Qt::Key_Z)}},
        {ECmd::Redo,             "恢复",               M::Beats,    [](F& f) { f.UndoCommand(true); },
                                                                    B::Quick, E::Rules,   K::Command, {Keys(ctrl | Qt::ShiftModifier | Qt::Key_Z)}},
        {ECmd::BeatCut,          "节拍剪切",           M::Beats,    &RangeDialog<&D::FrameCut, true>,
                                                                    B::None,  E::Program, K::Command, {}, true},
        {ECmd::BeatCopy,         "节拍复制",           M::Beats,    &RangeDialog<&D::FrameCopy, true>,
                                                                    B::None,  E::Program},
        {ECmd::BeatPaste,        "节拍粘贴",           M::Beats,    &PasteDialog<&D::FramePaste>,
                                                                    B::None,  E::Rules},
        {ECmd::BeatDelete,       "节拍删除",           M::Beats,    &RangeDialog<&D::FrameDelete, true>,
                                                                    B::None,  E::Program, K::Command, {Keys(ctrl | Qt::Key_D)}},
        {ECmd::BeatDouble,       "节拍加倍",           M::Beats,    &RangeDialog<&D::Frames, true>,
                                                                    B::None,  E::Program},
        {ECmd::RepeatAction,     "重复操作...",        M::Beats,    [](F& f) { if (f.HasProgram()) f.Dialogs->Caozuo->exec(); },
                                                                    B::None,  E::Guarded, K::Command, {Keys(ctrl | Qt::Key_E)}},
        {ECmd::Text,             "字",                 M::Beats,    &Text,
                                                                    B::None,  E::Guarded},
        {ECmd::ColourReplace,    "颜色替换",           M::Beats,    &ColourReplace,
                                                                    B::None,  E::Rules},
        {ECmd::ColourRemove,     "颜色去掉",           M::Beats,    &RangeDialog<&D::QuColor, false>,
                                                                    B::None,  E::Guarded},
        {ECmd::DeleteOddEven,    "删除奇偶节拍",       M::Beats,    &RangeDialog<&D::JIou, false>,
                                                                    B::None,  E::Guarded},
        {ECmd::BeatBrightness,   "节拍亮度调整",       M::Beats,    [](F& f) { if (f.HasProgram()) ShowRaised(f.Dialogs->Brightness); },
                                                                    B::None,  E::Guarded},

        {ECmd::AutoPatterns,     "自动花样生成",       M::Autos,    [](F& f) { f.AutoPatternsCommand(); },
                                                                    B::None,  E::Program},
        {ECmd::FireAuto,         "跳动火焰自动生成",   M::Autos,    [](F& f) { if (f.HasProgram()) ShowRaised(f.FireFrm); },
                                                                    B::None,  E::Program},
        {ECmd::PaletteBeats,     "节拍自动生成",       M::Autos,    [](F& f) { f.PaletteBeatsCommand(false); },
                                                                    B::None,  E::Program},
        {ECmd::TransparentBeats, "透明节拍自动生成",   M::Autos,    [](F& f) { f.PaletteBeatsCommand(true); },
                                                                    B::None,  E::Program},
        {ECmd::JumpingMenu,      "跳动块",             M::Autos,    none,
                                                                    B::None,  E::Guarded, K::Submenu, {}, false, false, false, nullptr, M::Jumping},
        {ECmd::JumpingAllCols,   "所有列",             M::Jumping,  [](F& f) { f.JumpingBlocksCommand(true); },
                                                                    B::None,  E::Guarded},
        {ECmd::JumpingOddCols,   "奇数列",             M::Jumping,  [](F& f) { f.JumpingBlocksCommand(false); },
                                                                    B::None,  E::Guarded},
        {ECmd::RandomBlock,      "随机块",             M::Autos,    [](F& f) { f.RandomBlock(); },
                                                                    B::None,  E::Guarded},
        {ECmd::SwapRowsCols,     "行列互换",           M::Autos,    [](F& f) { f.SwapRowsColsCommand(); },
                                                                    B::None,  E::Guarded},
        {ECmd::Levels16To64,     "16等级转为64等级",   M::Autos,    [](F& f) { f.ConvertLevelsCommand(4); },
                                                                    B::None,  E::Guarded},
        {ECmd::Levels16To32,     "16等级转为32等级",   M::Autos,    [](F& f) { f.ConvertLevelsCommand(2); },
                                                                    B::None,  E::Guarded},

        // The block is defined by dragging on the grid; the command only arms it.
        {ECmd::BlockDefine,      "块定义",             M::Blocks,   [](F& f) {
                                                                        // Arming the block: the action greys out so it
                                                                        // cannot be armed twice.
                                                                        f.Action(ECmd::BlockDefine)->setEnabled(false);
                                                                        // The state record is what other handlers read (see
                                                                        // `ColourReplace`), so it is set alongside the
                                                                        // action's own enabled flag.
                                                                        f.States.Set(ECmd::BlockDefine, false);
                                                                    },
                                                                    B::Edit,  E::Rules},
        {ECmd::BlockAction,      "块动作",             M::Blocks,   [](F& f) { f.BlockActionCommand(); },
                                                                    B::Edit,  E::Rules},
        {ECmd::BlockCancel,      "块取消",             M::Blocks,   [](F& f) { f.CancelBlock(); },
                                                                    B::Edit,  E::Rules},
        {ECmd::BlockCut,         "块剪切",             M::Blocks,   &RangeDialog<&D::BlockCut, true>,
                                                                    B::Edit,  E::Rules},
        {ECmd::BlockCopy,        "块复制",             M::Blocks,   &RangeDialog<&D::BlockCopy, true>,
                                                                    B::Edit,  E::Rules},
        {ECmd::BlockPaste,       "块粘贴",             M::Blocks,   &PasteDialog<&D::BlockPaste>,
                                                                    B::Edit,  E::Rules},
        {ECmd::BlockOffsetPaste, "块错位粘贴",         M::Blocks,   &BlockOffsetPaste,
                                                                    B::Edit,  E::Rules},
        {ECmd::BlockClear,       "块清除",             M::Blocks,   &RangeDialog<&D::BlockClear, true>,
                                                                    B::Edit,  E::Rules},

        {ECmd::Play,             "演示",               M::Play,     [](F& f) { f.PlayCommand(); },
                                                                    B::Edit,  E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_F5))}},
        {ECmd::Pause,            "暂停",               M::Play,     [](F& f) { f.PauseCommand(); },
                                                                    B::Edit,  E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_F6))}},
        {ECmd::Stop,             "停止",               M::Play,     [](F& f) { f.StopCommand(); },
                                                                    B::Edit,  E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_F7))}},
        {ECmd::Back,             "倒退",               M::Play,     [](F& f) { f.SetPosition(f.Position() - 1); },
                                                                    B::Edit,  E::Program},
        {ECmd::Forward,          "前进",               M::Play,     [](F& f) { f.SetPosition(f.Position() + 1); },
                                                                    B::Edit,  E::Program},
        {ECmd::FirstBeat,        "首拍",               M::Play,     [](F& f) { f.SetPosition(f.BeatScroll->minimum()); },
                                                                    B::Edit,  E::Program},
        {ECmd::LastBeat,         "末拍",               M::Play,     [](F& f) { f.SetPosition(f.BeatScroll->maximum()); },
                                                                    B::Edit,  E::Program},

        {ECmd::LineDefine,       "线路定义(&A)",       M::Wiring,   [](F& f) { f.LineDefineCommand(); },
                                                                    B::None,  E::Program},
        {ECmd::LineSet,          "线路设置",           M::Wiring,   [](F& f) { f.LineSetCommand(); },
                                                                    B::None,  E::Program},
        // Ticked, each wiring rectangle is numbered as soon as it is drawn (`WiringRectChosen`).
        {ECmd::LineContinuous,   "线路连续设置",       M::Wiring,   byCheck,
                                                                    B::None,  E::Rules,   K::Command, {}, false, true},
        {ECmd::LineBlockBegin,   "定义线路块",         M::Wiring,   [](F& f) { f.BeginLineBlockCommand(); },
                                                                    B::None,  E::Rules},
        {ECmd::LineBlockEnd,     "结束定义线路块",     M::Wiring,   [](F& f) { f.EndLineBlockCommand(); },
                                                                    B::None,  E::Rules},
        {ECmd::LineBlockPaste,   "粘贴线路块",         M::Wiring,   [](F& f) { f.PasteLineBlockCommand(); },
                                                                    B::None,  E::Rules},
        {ECmd::LineMove,         "线路移动",           M::Wiring,   [](F& f) { f.LineMoveCommand(); },
                                                                    B::None,  E::Rules},
        {ECmd::LineBlockModify,  "线路块修改",         M::Wiring,   [](F& f) { f.LineBlockModifyCommand(); },
                                                                    B::None,  E::Rules},
        {ECmd::LineModify,       "线路修改(&P)",       M::Wiring,   [](F& f) { f.LineModifyCommand(); },
                                                                    B::None,  E::Rules},
        {ECmd::LineConfirm,      "线路确认(&O)",       M::Wiring,   [](F& f) { f.LineConfirmCommand(); },
                                                                    B::None,  E::Rules},
        {ECmd::LineSave,         "线路保存",           M::Wiring,   [](F& f) { f.LineSaveCommand(); },
                                                                    B::None,  E::Rules},
        {ECmd::LineLoad,         "线路加载",           M::Wiring,   [](F& f) { f.LineLoadCommand(); },
                                                                    B::None,  E::Guarded},
        {ECmd::LineMultiLoad,    "线路多文件加载",     M::Wiring,   [](F& f) { f.LineMultiLoadCommand(); },
                                                                    B::None,  E::Guarded},

        {ECmd::ViewCode,         "查看代码(&V)",       M::Compile,  &ViewCode,
                                                                    B::None,  E::Rules},
        {ECmd::SaveCode,         "编码另存为",         M::Compile,  &SaveCode,
                                                                    B::None,  E::Rules},
        {ECmd::OutputMenu,       "编译并输出(&O)",     M::Compile,  none,
                                                                    B::None,  E::Rules,   K::Submenu, {}, false, false, false, nullptr, M::Output},
        {ECmd::NormalScanMenu,   "普通扫描(&N)",       M::Output,   none,
                                                                    B::None,  E::Rules,   K::Submenu, {}, false, false, false, nullptr, M::NormalScan},
        {ECmd::Chip27C64,        "27C64(芯片)",        M::NormalScan, [](F& f) { f.Write27CImages(true); }},
        {ECmd::GradientScanMenu, "渐变扫描",           M::Output,   none,
                                                                    B::None,  E::Rules,   K::Submenu, {}, false, false, false, nullptr, M::GradientScan},
        {ECmd::Chip27C512,       "27C512(芯片)",       M::GradientScan, [](F& f) { f.Write27CImages(false); }},
        {ECmd::NewGradientMenu,  "新渐变",             M::Output,   none,
                                                                    B::None,  E::Rules,   K::Submenu, {}, false, false, false, nullptr, M::NewGradient},
        {ECmd::Chip29C010,       "29C010芯片",         M::NewGradient, [](F& f) { f.Write29C010Images(); }},
        {ECmd::Level128Dialog,   "128等级29C010",      M::NewGradient, [](F& f) { f.ShowLevelDialog(); }},
        {ECmd::R5M1Images,       "渐变R5M1_128等级",   M::Output,   [](F& f) { f.WriteR5M1Images(); }},
        {ECmd::Gradient128Images,"渐变_128等级",       M::Output,   [](F& f) { f.Write128Images(); }},
        {ECmd::RA32V256Menu,     "RA32V256",           M::Output,   none,
                                                                    B::None,  E::Always,  K::Submenu, {}, false, false, false, nullptr, M::RA32V256},
        {ECmd::PXNumberedJump,   "序号跳",             M::RA32V256, [](F& f) { f.AskPXNumberedFile(1); }},
        {ECmd::PXNumberedLoop,   "序号循环",           M::RA32V256, [](F& f) { f.AskPXNumberedFile(2); }},
        {ECmd::PXNumberedRun,    "序号连续",           M::RA32V256, [](F& f) { f.AskPXNumberedFile(0); }},
        {ECmd::PXSelfRun,        "RA32V256自走格式",   M::Output,   [](F& f) { f.AskPXSelfRunFile(); }},
        {ECmd::ChipImport,       "2.0版芯片转成程序",  M::Compile,  [](F& f) { f.ShowChipImport(); },
                                                                    B::None,  E::Always,  K::Command, {}, true},
        {ECmd::Designer,         "动画制作",           M::Compile,  &Designer},

        // The four view items show and hide their bar or panel as they are ticked.
        {ECmd::ShowQuickTools,   "快捷工具",           M::View,     byCheck,
                                                                    B::None,  E::Always,  K::Command, {}, false, true, true},
        {ECmd::ShowEditTools,    "编辑工具",           M::View,     byCheck,
                                                                    B::None,  E::Always,  K::Command, {}, false, true, true},
        {ECmd::ShowStatus,       "状态信息",           M::View,     byCheck,
                                                                    B::None,  E::Always,  K::Command, {}, false, true, true},
        {ECmd::ShowPalette,      "调色板",             M::View,     byCheck,
                                                                    B::None,  E::Always,  K::Command, {}, false, true, true},
        // Ticked, the wiring of the cell under the mouse shows in a floating window.
        {ECmd::WiringInfo,       "线路信息",           M::View,     [](F& f) { if (!f.Action(ECmd::WiringInfo)->isChecked()) f.Form2->hide(); },
                                                                    B::None,  E::Always,  K::Command, {}, false, true},
        {ECmd::Options,          "选项...",            M::View,     [](F& f) { f.Dialogs->Option->exec(); }},
        {ECmd::HelpTopics,       "主题(&T)",           M::Help,     &HelpTopics,
                                                                    B::None,  E::Always,  K::Command, {Keys(QKeyCombination(Qt::Key_F1))}},

        // Zoom, beat editing and playback keys live on the tool bars; their actions belong to the
        // window so that the keys work wherever it has the focus (a spin box keeps its own letters).
        {ECmd::ZoomOut,          "缩小",               M::None,     [](F& f) { f.ZoomSmallerCommand(); },
                                                                    B::Edit,  E::Program, K::Command,
         {Keys(ctrl | Qt::Key_Minus), Keys(QKeyCombination(ctrl | keypad, Qt::Key_Minus))}},
        {ECmd::ZoomIn,           "放大",               M::None,     [](F& f) { f.ZoomLargerCommand(); },
                                                                    B::Edit,  E::Program, K::Command,
         {Keys(ctrl | Qt::Key_Equal), Keys(QKeyCombination(ctrl | keypad, Qt::Key_Plus))}},
        {ECmd::Zoom100,          "100%",               M::None,     [](F& f) { f.Zoom100Command(); },
                                                                    B::Edit,  E::Program, K::Command,
         {Keys(QKeyCombination(keypad, Qt::Key_Asterisk)), Keys(QKeyCombination(Qt::Key_8))}},
        {ECmd::StepA,            "A",                  M::None,     [](F& f) { f.DirectionStep(1); },
                                                                    B::Quick, E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_A))}},
        {ECmd::StepD,            "D",                  M::None,     [](F& f) { f.DirectionStep(0); },
                                                                    B::Quick, E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_D))}},
        {ECmd::StepW,            "W",                  M::None,     [](F& f) { f.DirectionStep(3); },
                                                                    B::Quick, E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_W))}},
        {ECmd::StepS,            "S",                  M::None,     [](F& f) { f.DirectionStep(2); },
                                                                    B::Quick, E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_S))}},
        {ECmd::SaveBeat,         "保存(&Q)",           M::None,     [](F& f) { f.SaveBeatCommand(); },
                                                                    B::Quick, E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_Q))}},
        {ECmd::DeleteBeat,       "删除节拍",           M::None,     [](F& f) { f.DeleteBeatCommand(); },
                                                                    B::Quick, E::Program},
        {ECmd::ClearBlock,       "删除当前块",         M::None,     [](F& f) { f.ClearBlockCommand(); },
                                                                    B::Quick, E::Program},
        {ECmd::FillBeat,         "全亮",               M::None,     [](F& f) { f.FillBeatCommand(); },
                                                                    B::Quick, E::Program, K::Command, {}, false, false, false, "整节拍填充"},
        // The fill modes, the insert modes and the cycle button act through their checked state.
        {ECmd::FillNormal,       "正常",               M::None,     byCheck,
                                                                    B::Quick, E::Always,  K::Command, {}, false, true, true},
        {ECmd::FillRow,          "行",                 M::None,     byCheck,
                                                                    B::Quick, E::Always,  K::Command, {}, false, true},
        {ECmd::FillCol,          "列",                 M::None,     byCheck,
                                                                    B::Quick, E::Always,  K::Command, {}, false, true},
        {ECmd::InsertBeats,      "插入节拍",           M::None,     byCheck,
                                                                    B::Quick, E::Always,  K::Command, {}, false, true, true},
        {ECmd::OverwriteBeats,   "覆盖节拍",           M::None,     byCheck,
                                                                    B::Quick, E::Always,  K::Command, {}, false, true},
        {ECmd::Cycle,            "循环",               M::None,     byCheck,
                                                                    B::Quick, E::Always,  K::Command, {}, false, true, false, "循环无效"},
        // The effect box of the direction buttons: a widget that only follows its enabling.
        {ECmd::EffectChoice,     "动作选择",           M::None,     none,
                                                                    B::Quick, E::Program, K::Widget},
    });
    // clang-format on
    return rows;
}

// Finds the table row for an id by a lookup vector built once from `CommandTable`.
const TCmdRow& ForgeCommand(ECmd id) {
    // The index stores pointers into the static table; they stay valid because that table is never
    // changed after it is built.
    static const std::vector<const TCmdRow*> index = [] {
        // One slot per id, filled from the table; `Checked` guarantees each slot is set.
        std::vector<const TCmdRow*> byId(size_t(ECmd::Count), nullptr);
        // Calling `CommandTable` here also builds and checks the table if nothing has asked for it
        // yet.
        for (const TCmdRow& row : TMainFrm::CommandTable())
            byId[size_t(row.Id)] = &row;
        return byId;
    }();
    // An id outside the enumeration throws instead of reading past the index.
    if (size_t(id) >= index.size()) throw std::logic_error("unknown command");
    // For every id below `Count` the slot is set, so this dereference never meets a null slot.
    return *index[size_t(id)];
}

// The row's caption as a `QString`; captions are stored as UTF-8 bytes.
QString Caption(ECmd id) {
    // Menu accelerators such as "(&O)" stay in the returned text.
    return QString::fromUtf8(ForgeCommand(id).Caption);
}

// Collects, in table order, the ids whose enabling is `Program` or `Guarded`, skipping `Always`
// and `Rules`.
std::vector<ECmd> ProgramCommandIds() {
    std::vector<ECmd> ids;
    for (const TCmdRow& row : TMainFrm::CommandTable())
        if (row.Enable == EEnable::Program || row.Enable == EEnable::Guarded) ids.push_back(row.Id);
    // Returned by value; each call walks the whole table again.
    return ids;
}

// Writes the caption's raw UTF-8 bytes for an id, for example "新建文件" for `ECmd::NewFile`.
std::ostream& operator<<(std::ostream& out, ECmd id) {
    return out << ForgeCommand(id).Caption;
}

// The nine top-level menus with their captions, built once; the submenus the table opens
// (`Jumping`, `Output` and the others) have no entry here.
const std::vector<TMenuRow>& ForgeMenus() {
    static const std::vector<TMenuRow> menus = {
        {EMenu::File, "文件(&F)"},       {EMenu::Beats, "节拍编辑(&M)"}, {EMenu::Autos, "自动生成"},
        {EMenu::Blocks, "区域编辑(&B)"}, {EMenu::Play, "播放"},          {EMenu::Wiring, "线路"},
        {EMenu::Compile, "编译"},        {EMenu::View, "查看"},          {EMenu::Help, "帮助(&H)"}};
    // A reference to the static list, valid for the program's whole life.
    return menus;
}

} // namespace forge
