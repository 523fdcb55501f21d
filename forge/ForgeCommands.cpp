/*
 * Holds the main window's command table and checks it once before handing it out. MakeRows lists
 * every command as a positional TCmdRow initializer. ForgeCommands runs it on first use and throws
 * std::logic_error unless each ECmd value below Count has exactly one row. ForgeCommand then finds
 * a row by id through a pointer index built over that checked vector, and Caption and the stream
 * operator read captions through it. ForgeMenus keeps the top-level menu captions separately, in
 * menu-bar order.
 */
#include "forge/ForgeCommands.h"

#include <stdexcept>

namespace forge {

namespace {

using M = EMenu;
using B = EToolBar;
using E = EEnable;
using K = ECmdKind;

// Wraps a single key combination so that each row's key list can be written inline.
QKeySequence Keys(QKeyCombination k) {
    return QKeySequence(k);
}

// Fields are positional in TCmdRow order (id, caption, menu, bar, enabling, kind, keys, separator,
// checkable, checked, tool tip, opened menu), and any left out keep their defaults. So the
// Chip27C64 row is a plain command in the normal-scan submenu, on no tool bar and always enabled.
// ShowQuickTools gives no keys and no separator, and is checkable and checked. JumpingMenu is a
// submenu row whose Opens is Jumping, the menu the two following rows sit in. Rows with menu None
// each name the Edit or Quick tool bar.
std::vector<TCmdRow> MakeRows() {
    // Short names for the modifiers in the key lists. The keypad modifier tells keypad keys apart,
    // so ZoomOut answers both Ctrl with the main minus key and Ctrl with the keypad minus, and
    // Zoom100 answers the keypad asterisk or a plain 8.
    const auto ctrl = Qt::ControlModifier;
    const auto keypad = Qt::KeypadModifier;
    // clang-format off
    std::vector<TCmdRow> rows = {
        // id                     caption              menu        bar       enabling    kind
        {ECmd::NewFile,          "新建文件",           M::File,    B::Edit},
        {ECmd::OpenFile,         "打开文件(&O)",       M::File,    B::Edit,  E::Always,  K::Command, {}, false, false, false, "打开文件"},
        {ECmd::HistoryMenu,      "历史纪录",           M::File,    B::None,  E::Always,  K::Submenu},
        {ECmd::SaveFile,         "保存文件",           M::File,    B::Edit,  E::Program},
        {ECmd::SaveAs,           "文件另存为(&A)",     M::File,    B::None,  E::Program},
        {ECmd::ChangeGridSize,   "调整网格大小",       M::File,    B::None,  E::Program, K::Command, {}, true},
        {ECmd::Exit,             "退出(&Q)",           M::File,    B::None,  E::Always,  K::Command, {}, true},

        {ECmd::Undo,             "撤消",               M::Beats,   B::Quick, E::Rules,   K::Command, {Keys(ctrl | Qt::Key_Z)}},
        {ECmd::Redo,             "恢复",               M::Beats,   B::Quick, E::Rules,   K::Command, {Keys(ctrl | Qt::ShiftModifier | Qt::Key_Z)}},
        {ECmd::BeatCut,          "节拍剪切",           M::Beats,   B::None,  E::Program, K::Command, {}, true},
        {ECmd::BeatCopy,         "节拍复制",           M::Beats,   B::None,  E::Program},
        {ECmd::BeatPaste,        "节拍粘贴",           M::Beats,   B::None,  E::Rules},
        {ECmd::BeatDelete,       "节拍删除",           M::Beats,   B::None,  E::Program, K::Command, {Keys(ctrl | Qt::Key_D)}},
        {ECmd::BeatDouble,       "节拍加倍",           M::Beats,   B::None,  E::Program},
        {ECmd::RepeatAction,     "重复操作...",        M::Beats,   B::None,  E::Guarded, K::Command, {Keys(ctrl | Qt::Key_E)}},
        {ECmd::Text,             "字",                 M::Beats,   B::None,  E::Guarded},
        {ECmd::ColourReplace,    "颜色替换",           M::Beats,   B::None,  E::Rules},
        {ECmd::ColourRemove,     "颜色去掉",           M::Beats,   B::None,  E::Guarded},
        {ECmd::DeleteOddEven,    "删除奇偶节拍",       M::Beats,   B::None,  E::Guarded},
        {ECmd::BeatBrightness,   "节拍亮度调整",       M::Beats,   B::None,  E::Guarded},

        {ECmd::AutoPatterns,     "自动花样生成",       M::Autos,   B::None,  E::Program},
        {ECmd::FireAuto,         "跳动火焰自动生成",   M::Autos,   B::None,  E::Program},
        {ECmd::PaletteBeats,     "节拍自动生成",       M::Autos,   B::None,  E::Program},
        {ECmd::TransparentBeats, "透明节拍自动生成",   M::Autos,   B::None,  E::Program},
        {ECmd::JumpingMenu,      "跳动块",             M::Autos,   B::None,  E::Guarded, K::Submenu, {}, false, false, false, nullptr, M::Jumping},
        {ECmd::JumpingAllCols,   "所有列",             M::Jumping, B::None,  E::Guarded},
        {ECmd::JumpingOddCols,   "奇数列",             M::Jumping, B::None,  E::Guarded},
        {ECmd::RandomBlock,      "随机块",             M::Autos,   B::None,  E::Guarded},
        {ECmd::SwapRowsCols,     "行列互换",           M::Autos,   B::None,  E::Guarded},
        {ECmd::Levels16To64,     "16等级转为64等级",   M::Autos,   B::None,  E::Guarded},
        {ECmd::Levels16To32,     "16等级转为32等级",   M::Autos,   B::None,  E::Guarded},

        {ECmd::BlockDefine,      "块定义",             M::Blocks,  B::Edit,  E::Rules},
        {ECmd::BlockAction,      "块动作",             M::Blocks,  B::Edit,  E::Rules},
        {ECmd::BlockCancel,      "块取消",             M::Blocks,  B::Edit,  E::Rules},
        {ECmd::BlockCut,         "块剪切",             M::Blocks,  B::Edit,  E::Rules},
        {ECmd::BlockCopy,        "块复制",             M::Blocks,  B::Edit,  E::Rules},
        {ECmd::BlockPaste,       "块粘贴",             M::Blocks,  B::Edit,  E::Rules},
        {ECmd::BlockOffsetPaste, "块错位粘贴",         M::Blocks,  B::Edit,  E::Rules},
        {ECmd::BlockClear,       "块清除",             M::Blocks,  B::Edit,  E::Rules},

        {ECmd::Play,             "演示",               M::Play,    B::Edit,  E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_F5))}},
        {ECmd::Pause,            "暂停",               M::Play,    B::Edit,  E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_F6))}},
        {ECmd::Stop,             "停止",               M::Play,    B::Edit,  E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_F7))}},
        {ECmd::Back,             "倒退",               M::Play,    B::Edit,  E::Program},
        {ECmd::Forward,          "前进",               M::Play,    B::Edit,  E::Program},
        {ECmd::FirstBeat,        "首拍",               M::Play,    B::Edit,  E::Program},
        {ECmd::LastBeat,         "末拍",               M::Play,    B::Edit,  E::Program},

        {ECmd::LineDefine,       "线路定义(&A)",       M::Wiring,  B::None,  E::Program},
        {ECmd::LineSet,          "线路设置",           M::Wiring,  B::None,  E::Program},
        {ECmd::LineContinuous,   "线路连续设置",       M::Wiring,  B::None,  E::Rules,   K::Command, {}, false, true},
        {ECmd::LineBlockBegin,   "定义线路块",         M::Wiring,  B::None,  E::Rules},
        {ECmd::LineBlockEnd,     "结束定义线路块",     M::Wiring,  B::None,  E::Rules},
        {ECmd::LineBlockPaste,   "粘贴线路块",         M::Wiring,  B::None,  E::Rules},
        {ECmd::LineMove,         "线路移动",           M::Wiring,  B::None,  E::Rules},
        {ECmd::LineBlockModify,  "线路块修改",         M::Wiring,  B::None,  E::Rules},
        {ECmd::LineModify,       "线路修改(&P)",       M::Wiring,  B::None,  E::Rules},
        {ECmd::LineConfirm,      "线路确认(&O)",       M::Wiring,  B::None,  E::Rules},
        {ECmd::LineSave,         "线路保存",           M::Wiring,  B::None,  E::Rules},
        {ECmd::LineLoad,         "线路加载",           M::Wiring,  B::None,  E::Guarded},
        {ECmd::LineMultiLoad,    "线路多文件加载",     M::Wiring,  B::None,  E::Guarded},

        {ECmd::ViewCode,         "查看代码(&V)",       M::Compile, B::None,  E::Rules},
        {ECmd::SaveCode,         "编码另存为",         M::Compile, B::None,  E::Rules},
        {ECmd::OutputMenu,       "编译并输出(&O)",     M::Compile, B::None,  E::Rules,   K::Submenu, {}, false, false, false, nullptr, M::Output},
        {ECmd::NormalScanMenu,   "普通扫描(&N)",       M::Output,  B::None,  E::Rules,   K::Submenu, {}, false, false, false, nullptr, M::NormalScan},
        {ECmd::Chip27C64,        "27C64(芯片)",        M::NormalScan},
        {ECmd::GradientScanMenu, "渐变扫描",           M::Output,  B::None,  E::Rules,   K::Submenu, {}, false, false, false, nullptr, M::GradientScan},
        {ECmd::Chip27C512,       "27C512(芯片)",       M::GradientScan},
        {ECmd::NewGradientMenu,  "新渐变",             M::Output,  B::None,  E::Rules,   K::Submenu, {}, false, false, false, nullptr, M::NewGradient},
        {ECmd::Chip29C010,       "29C010芯片",         M::NewGradient},
        {ECmd::Level128Dialog,   "128等级29C010",      M::NewGradient},
        {ECmd::R5M1Images,       "渐变R5M1_128等级",   M::Output},
        {ECmd::Gradient128Images,"渐变_128等级",       M::Output},
        {ECmd::RA32V256Menu,     "RA32V256",           M::Output,  B::None,  E::Always,  K::Submenu, {}, false, false, false, nullptr, M::RA32V256},
        {ECmd::PXNumberedJump,   "序号跳",             M::RA32V256},
        {ECmd::PXNumberedLoop,   "序号循环",           M::RA32V256},
        {ECmd::PXNumberedRun,    "序号连续",           M::RA32V256},
        {ECmd::PXSelfRun,        "RA32V256自走格式",   M::Output},
        {ECmd::ChipImport,       "2.0版芯片转成程序",  M::Compile, B::None,  E::Always,  K::Command, {}, true},
        {ECmd::Designer,         "动画制作",           M::Compile},

        {ECmd::ShowQuickTools,   "快捷工具",           M::View,    B::None,  E::Always,  K::Command, {}, false, true, true},
        {ECmd::ShowEditTools,    "编辑工具",           M::View,    B::None,  E::Always,  K::Command, {}, false, true, true},
        {ECmd::ShowStatus,       "状态信息",           M::View,    B::None,  E::Always,  K::Command, {}, false, true, true},
        {ECmd::ShowPalette,      "调色板",             M::View,    B::None,  E::Always,  K::Command, {}, false, true, true},
        {ECmd::WiringInfo,       "线路信息",           M::View,    B::None,  E::Always,  K::Command, {}, false, true},
        {ECmd::Options,          "选项...",            M::View},
        {ECmd::HelpTopics,       "主题(&T)",           M::Help,    B::None,  E::Always,  K::Command, {Keys(QKeyCombination(Qt::Key_F1))}},

        // Zoom, beat editing and playback keys live on the tool bars; their actions belong to the
        // window so that the keys work wherever it has the focus (a spin box keeps its own letters).
        {ECmd::ZoomOut,          "缩小",               M::None,    B::Edit,  E::Program, K::Command,
         {Keys(ctrl | Qt::Key_Minus), Keys(QKeyCombination(ctrl | keypad, Qt::Key_Minus))}},
        {ECmd::ZoomIn,           "放大",               M::None,    B::Edit,  E::Program, K::Command,
         {Keys(ctrl | Qt::Key_Equal), Keys(QKeyCombination(ctrl | keypad, Qt::Key_Plus))}},
        {ECmd::Zoom100,          "100%",               M::None,    B::Edit,  E::Program, K::Command,
         {Keys(QKeyCombination(keypad, Qt::Key_Asterisk)), Keys(QKeyCombination(Qt::Key_8))}},
        {ECmd::StepA,            "A",                  M::None,    B::Quick, E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_A))}},
        {ECmd::StepD,            "D",                  M::None,    B::Quick, E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_D))}},
        {ECmd::StepW,            "W",                  M::None,    B::Quick, E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_W))}},
        {ECmd::StepS,            "S",                  M::None,    B::Quick, E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_S))}},
        {ECmd::SaveBeat,         "保存(&Q)",           M::None,    B::Quick, E::Program, K::Command, {Keys(QKeyCombination(Qt::Key_Q))}},
        {ECmd::DeleteBeat,       "删除节拍",           M::None,    B::Quick, E::Program},
        {ECmd::ClearBlock,       "删除当前块",         M::None,    B::Quick, E::Program},
        {ECmd::FillBeat,         "全亮",               M::None,    B::Quick, E::Program, K::Command, {}, false, false, false, "整节拍填充"},
        {ECmd::FillNormal,       "正常",               M::None,    B::Quick, E::Always,  K::Command, {}, false, true, true},
        {ECmd::FillRow,          "行",                 M::None,    B::Quick, E::Always,  K::Command, {}, false, true},
        {ECmd::FillCol,          "列",                 M::None,    B::Quick, E::Always,  K::Command, {}, false, true},
        {ECmd::InsertBeats,      "插入节拍",           M::None,    B::Quick, E::Always,  K::Command, {}, false, true, true},
        {ECmd::OverwriteBeats,   "覆盖节拍",           M::None,    B::Quick, E::Always,  K::Command, {}, false, true},
        {ECmd::Cycle,            "循环",               M::None,    B::Quick, E::Always,  K::Command, {}, false, true, false, "循环无效"},
        {ECmd::EffectChoice,     "动作选择",           M::None,    B::Quick, E::Program, K::Widget},
    };
    // clang-format on
    return rows;
}

} // namespace

// The check runs inside the static's initializer, so it happens on the first call only. If it
// throws, the static stays uninitialized and the next call runs the whole check again.
const std::vector<TCmdRow>& ForgeCommands() {
    static const std::vector<TCmdRow> rows = [] {
        std::vector<TCmdRow> r = MakeRows();
        // One flag per id, sized by Count, which relies on the ids running from zero to Count
        // minus one with Count last.
        std::vector<bool> seen(size_t(ECmd::Count), false);
        for (const TCmdRow& row : r) {
            // A second row for an id would leave ForgeCommand's index holding only the later one,
            // so it is rejected here.
            if (seen[size_t(row.Id)]) throw std::logic_error("command declared twice");
            seen[size_t(row.Id)] = true;
        }
        // Every id must have a row, which lets ForgeCommand dereference its index entries without
        // a null check.
        for (bool s : seen)
            if (!s) throw std::logic_error("command without a table row");
        return r;
    }();
    return rows;
}

const TCmdRow& ForgeCommand(ECmd id) {
    // These are pointers into the vector that ForgeCommands returns. That vector is a function
    // static that is never changed after construction, so the pointers stay valid for the rest of
    // the program.
    static const std::vector<const TCmdRow*> index = [] {
        std::vector<const TCmdRow*> byId(size_t(ECmd::Count), nullptr);
        for (const TCmdRow& row : ForgeCommands())
            byId[size_t(row.Id)] = &row;
        return byId;
    }();
    // Rejects ids at or beyond the index size, such as Count itself or an out-of-range integer
    // cast to ECmd.
    if (size_t(id) >= index.size()) throw std::logic_error("unknown command");
    return *index[size_t(id)];
}

QString Caption(ECmd id) {
    // Captions are UTF-8 literals and are returned as written, mnemonic ampersands included.
    return QString::fromUtf8(ForgeCommand(id).Caption);
}

std::ostream& operator<<(std::ostream& out, ECmd id) {
    // Writes the caption's bytes unchanged, so test output shows the UTF-8 text with any ampersand
    // it holds.
    return out << ForgeCommand(id).Caption;
}

const std::vector<TMenuRow>& ForgeMenus() {
    // Only the nine top-level menus are listed. Submenus such as Jumping and Output have no entry
    // here; they are reached through the Opens field of a submenu command row.
    static const std::vector<TMenuRow> menus = {
        {EMenu::File, "文件(&F)"},       {EMenu::Beats, "节拍编辑(&M)"}, {EMenu::Autos, "自动生成"},
        {EMenu::Blocks, "区域编辑(&B)"}, {EMenu::Play, "播放"},          {EMenu::Wiring, "线路"},
        {EMenu::Compile, "编译"},        {EMenu::View, "查看"},          {EMenu::Help, "帮助(&H)"}};
    return menus;
}

} // namespace forge
