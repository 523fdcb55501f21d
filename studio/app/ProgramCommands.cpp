// The beat and block commands of the grid-program editor window.
#include "studio/app/ProgramUnit.h"

#include "studio/app/ProgramLogic.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "platform/Errors.h"
#include "platform/Random.h"
#include "studio/app/BianXingUnit.h"
#include "studio/app/CaoZuoUnit.h"
#include "studio/app/ChangeColorUnit.h"
#include "editors/ChangeSizeUnit.h"
#include "editors/FireUnit.h"
#include "studio/app/FrameLayerUnit.h"
#include "studio/app/FrameFontUnit.h"
#include "studio/app/FramesUnit.h"
#include "editors/NewUnit.h"
#include "studio/app/ProgramAutoHost.h"
#include "studio/app/ScaleCelUnit.h"
#include "studio/app/duijiMuUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/FrameLayerBeats.h"
#include "studio/grid/VexoActionUnit.h"
#include "studio/vector/DocumentFingerprint.h"

namespace {

/// The largest section the commands make: a million beats and 4 GiB of cells.
constexpr int64_t MaxBeats = 1000000;
// 4 shifted left by 30 is 4 × 1,073,741,824 bytes; BeatsFit divides it by one beat's byte count to
// get the beat limit.
constexpr int64_t MaxSectionBytes = int64_t(4) << 30;

// A missing layer gives a null section, which each command checks before use.
TSection* CurrentSectionOf(TFrameDataLayer* layer) {
    return layer ? layer->CurrentSection() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- seams and helpers

int TProgramFrm::ExecDialog(QDialog& dialog) {
    // An installed hook replaces the modal run, so dialogs can be driven without a user; its
    // return stands for exec's result.
    if (DialogHook) return DialogHook(dialog);
    return dialog.exec();
}

bool TProgramFrm::InputQuery(const QString& caption, const QString& prompt, QString& value) {
    if (InputHook) return InputHook(caption, prompt, value);
    bool ok = false;
    // The text is written back only on OK; on cancel value keeps what the caller passed in.
    const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = text;
    return ok;
}

const std::vector<TProgramFrm::TCommandRow>& TProgramFrm::CommandTable() {
    using C = TProgramCommand;
    using E = TCommandEnabling;
    using K = TCommandCheck;
    namespace P = ProgramPlace;
    // Rows whose action is inert show in the menus but run nothing.
    const auto inert = TCommandRow::Inert;
    // Built once on first call; Caption indexes it with the command's enum value, so the rows must
    // stay in the same order as TProgramCommand.
    static const std::vector<TCommandRow> table = {
        {C::NewProgramLayer, "新建动画层", {}, P::FileMenu, [](TProgramFrm& f) { f.N2Click(); }},
        {C::NewLayer, "新建图层", {}, P::AddLayerMenu, [](TProgramFrm& f) { f.N36Click(); }},
        {C::OpenAddLayer, "打开文件添加图层", {}, P::AddLayerMenu, [](TProgramFrm& f) { f.N37Click(); }},
        {C::DeleteProgramLayer, "删除动画层", {}, P::AddLayerMenu, inert},
        {C::OpenFile, "打开文件(&O)", {}, P::FileMenu, [](TProgramFrm& f) { f.OpenFileClick(); }},
        {C::History, "历史纪录", {}, P::FileMenu, inert},
        {C::SaveProgram, "保存(&Q)", QKeySequence(Qt::CTRL | Qt::Key_S), P::FileMenu | P::ToolBar1,
         [](TProgramFrm& f) { f.ActionSaveFrameExecute(); }},
        {C::SaveAs, "另存文件", {}, P::FileMenu, [](TProgramFrm& f) { f.N5Click(); }},
        {C::CellSize, "调整网格大小", {}, P::FileMenu, [](TProgramFrm& f) { f.N15Click(); }},
        {C::Exit, "退出(&Q)", {}, P::FileMenu, inert},
        // Undo and redo follow their journals in the idle handler (both empty at start).
        {C::Undo, "撤消", QKeySequence(Qt::CTRL | Qt::Key_Z), P::BeatMenu | P::ToolBar1,
         [](TProgramFrm& f) { f.ActionUndoExecute(); }, E::Window},
        {C::Redo, "恢复", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z), P::BeatMenu | P::ToolBar1,
         [](TProgramFrm& f) { f.ActionRedoExecute(); }, E::Window},
        // The beat group is enabled while no block is defined (`SetBlockActive`).
        {C::BeatCut, "节拍剪切", QKeySequence(Qt::CTRL | Qt::Key_X), P::BeatMenu,
         [](TProgramFrm& f) { f.ActionCutExecute(); }},
        {C::BeatCopy, "节拍复制", QKeySequence(Qt::CTRL | Qt::Key_C), P::BeatMenu,
         [](TProgramFrm& f) { f.ActionCopyExecute(); }},
        {C::BeatPaste, "节拍粘贴", QKeySequence(Qt::CTRL | Qt::Key_V), P::BeatMenu,
         [](TProgramFrm& f) { f.ActionPasteExecute(); }},
        {C::BeatDelete, "节拍删除 (Ctrl+D)", QKeySequence(Qt::CTRL | Qt::Key_D), P::BeatMenu,
         [](TProgramFrm& f) { f.ActionDelExecute(); }},
        {C::Doubling, "节拍加倍", {}, P::BeatMenu, [](TProgramFrm& f) { f.FrameJiaBeiClick(); }},
        {C::Repeat, "重复操作...", QKeySequence(Qt::CTRL | Qt::Key_E), P::BeatMenu,
         [](TProgramFrm& f) { f.N33Click(); }},
        {C::ChangeColor, "颜色替换", {}, P::BeatMenu, [](TProgramFrm& f) { f.ChangeColorClick(); }},
        {C::Text, "字", {}, P::BeatMenu, [](TProgramFrm& f) { f.N3Click(); }},
        {C::PaletteBeats, "节拍自动生成", {}, P::BeatMenu, [](TProgramFrm& f) { f.N8Click(); }},
        {C::TransparentBeats, "透明节拍自动生成", {}, P::BeatMenu, inert},
        {C::Flames, "跳动火焰自动生成", {}, P::BeatMenu, [](TProgramFrm& f) { f.N12Click(); }},
        {C::JumpAllColumns, "所有列", {}, P::JumpMenu, [](TProgramFrm& f) { f.N27Click(); }},
        {C::JumpOddColumns, "奇数列", {}, P::JumpMenu, [](TProgramFrm& f) { f.N29Click(); }},
        {C::RandomBlocks, "随机块", {}, P::BeatMenu, inert},
        // Block definition is disabled while armed or done, until "块取消".
        {C::BlockSet, "块定义", {}, P::BlockMenu | P::ToolBar2, [](TProgramFrm& f) { f.BlockSetActionExecute(); }},
        {C::BlockMode, "块动作", {}, P::BlockMenu | P::ToolBar2, [](TProgramFrm& f) { f.BlockModeActionExecute(); }},
        {C::BlockCancel, "块取消", {}, P::BlockMenu | P::ToolBar2, [](TProgramFrm& f) { f.BlockDelActionExecute(); }},
        // The block group is enabled while a block is defined (`SetBlockActive`).
        {C::BlockCut, "块剪切", QKeySequence(Qt::CTRL | Qt::Key_X), P::BlockMenu | P::Popup,
         [](TProgramFrm& f) { f.BlockCutActionExecute(); }, E::Window},
        {C::BlockCopy, "块复制", QKeySequence(Qt::CTRL | Qt::Key_C), P::BlockMenu | P::Popup,
         [](TProgramFrm& f) { f.BlockCopyActionExecute(); }, E::Window},
        {C::BlockPaste, "块粘贴", QKeySequence(Qt::CTRL | Qt::Key_V), P::BlockMenu | P::Popup,
         [](TProgramFrm& f) { f.BlockPasteActionExecute(); }, E::Window},
        {C::BlockStagger, "块错位粘贴", {}, P::BlockMenu | P::Popup,
         [](TProgramFrm& f) { f.BlockCuoWeiActionExecute(); }, E::Window},
        {C::BlockClear, "块清除", {}, P::BlockMenu | P::Popup, [](TProgramFrm& f) { f.BlockClearActionExecute(); }, E::Window},
        {C::AutoPatterns, "自动花样生成", {}, P::AutoMenu, [](TProgramFrm& f) { f.N18Click(); }},
        {C::PaletteStack, "调色板堆积木", {}, P::AutoMenu, [](TProgramFrm& f) { f.N19Click(); }},
        {C::Crop, "区域截取", {}, P::ToolsMenu, [](TProgramFrm& f) { f.RegionCutClick(); }},
        {C::Transpose, "行列互换", {}, P::ToolsMenu, [](TProgramFrm& f) { f.RowColChangeClick(); }},
        {C::Scale, "网格自由变换", {}, P::ToolsMenu, [](TProgramFrm& f) { f.RowColResizeClick(); }},
        {C::Deform, "变形", {}, P::ToolsMenu, [](TProgramFrm& f) { f.N20Click(); }},
        // The wiring steps switch the wiring commands (ProgramWiring.cpp).
        {C::LineDefine, "线路定义(&A)", {}, P::LineMenu, [](TProgramFrm& f) { f.LineDefineClick(); }},
        {C::LineSet, "线路设置", {}, P::LineMenu | P::Popup, [](TProgramFrm& f) { f.LineSetActionExecute(); }},
        {C::LineBlockDefine, "定义线路块", {}, P::LineMenu, [](TProgramFrm& f) { f.N45Click(); }},
        {C::LineBlockCopy, "复制线路块", {}, P::LineMenu, [](TProgramFrm& f) { f.N46Click(); }},
        {C::LineBlockPaste, "线路块粘贴", {}, P::LineMenu, [](TProgramFrm& f) { f.N47Click(); }},
        {C::LineBlockModify, "线路块修改", {}, P::LineMenu, [](TProgramFrm& f) { f.N48Click(); }},
        // Enabled once the wiring has been confirmed and by a definition.
        {C::LineModify, "线路修改(&P)", {}, P::LineMenu, [](TProgramFrm& f) { f.LineModifyClick(); }, E::Window},
        // Enabled while the wiring is being defined or changed.
        {C::LineConfirm, "线路确认(&O)", {}, P::LineMenu, [](TProgramFrm& f) { f.LineOKClick(); }, E::Window},
        {C::ViewCode, "查看代码(&V)", {}, P::CompileMenu, inert},
        {C::Chip27C64, "27C64(芯片)", {}, P::NormalScanMenu, [](TProgramFrm& f) { f.CompileToChip(0); }},
        {C::Chip27C512, "27C512(芯片)", {}, P::GradientMenu, [](TProgramFrm& f) { f.CompileToChip(1); }},
        {C::Chip29C010, "29C010芯片", {}, P::NewGradientMenu, [](TProgramFrm& f) { f.CompileToChip(2); }},
        {C::Chip128Level, "128等级29C010", {}, P::NewGradientMenu, [](TProgramFrm& f) { f.N12829C0101Click(); }},
        {C::ChipR5M1, "渐变R5M1_128等级", {}, P::OutputMenu, [](TProgramFrm& f) { f.CompileToChip(4); }},
        {C::CodeSaveAs, "编码另存为", {}, P::CompileMenu, inert},
        {C::LineSave, "线路保存", {}, P::CompileMenu, [](TProgramFrm& f) { f.LineSaveFileClick(); }},
        {C::LineLoad, "线路加载", {}, P::CompileMenu, [](TProgramFrm& f) { f.LineFromFileClick(); }},
        {C::Designer, "动画设计区", QKeySequence(Qt::Key_F12), P::AnimMenu | P::ToolBar1,
         [](TProgramFrm& f) { f.ActionDonghuaExecute(); }},
        {C::ShowQuickTools, "快捷工具", {}, P::ViewMenu, inert, E::Always, nullptr, K::On},
        {C::ShowEditTools, "编辑工具", {}, P::ViewMenu, inert, E::Always, nullptr, K::On},
        {C::ShowStatus, "状态信息", {}, P::ViewMenu, inert, E::Always, nullptr, K::On},
        {C::ShowPalette, "调色板", {}, P::ViewMenu, inert, E::Always, nullptr, K::On},
        // Read where the mouse moves over a cell (`ShowWiringInfoWindow`).
        {C::ShowWiringInfo, "显示线路信息", {}, P::ViewMenu, inert, E::Always, nullptr, K::Off},
        {C::BeatLayers, "节拍图层", {}, P::ViewMenu, [](TProgramFrm& f) { f.N41Click(); }},
        {C::Options, "选项...", {}, P::ViewMenu, inert},
        {C::HelpTopics, "主题(&T)", QKeySequence(Qt::Key_F1), P::HelpMenu, inert},
        {C::About, "关于(&A)", {}, P::HelpMenu, inert},
        // The effect letters act without a modifier; an edit box that has the focus keeps its letters.
        {C::EffectLeft, "A", QKeySequence(Qt::Key_A), P::ToolBar2,
         [](TProgramFrm& f) { f.RunMotionStep(1, f.ComboBox1->currentIndex()); }},
        {C::EffectRight, "D", QKeySequence(Qt::Key_D), P::ToolBar2,
         [](TProgramFrm& f) { f.RunMotionStep(0, f.ComboBox1->currentIndex()); }},
        {C::EffectUp, "W", QKeySequence(Qt::Key_W), P::ToolBar2,
         [](TProgramFrm& f) { f.RunMotionStep(3, f.ComboBox1->currentIndex()); }},
        {C::EffectDown, "S", QKeySequence(Qt::Key_S), P::ToolBar2,
         [](TProgramFrm& f) { f.RunMotionStep(2, f.ComboBox1->currentIndex()); }},
        {C::Play, "播放动画", QKeySequence(Qt::Key_F6), P::ToolBar1, [](TProgramFrm& f) { f.PlayExecute(); }},
    };
    return table;
}

QString Caption(TProgramCommand id) {
    // at() throws for an id beyond the table instead of reading past it.
    return QString::fromUtf8(TProgramFrm::CommandTable().at(size_t(id)).Caption);
}

const std::vector<TCommandLayout<TProgramCommand>>& TProgramFrm::CommandLayouts() {
    using C = TProgramCommand;
    using L = TCommandLayoutItem<TProgramCommand>;
    namespace P = ProgramPlace;
    // Wraps a command id as a layout item; L::Sub nests another place as a submenu and L::Sep adds
    // a separator.
    auto c = [](C id) { return L{L::Command, id}; };
    // Each entry lists the items of one place in order; a submenu names the place whose own entry
    // fills it, as FileMenu holds AddLayerMenu.
    static const std::vector<TCommandLayout<TProgramCommand>> layouts = {
        {P::FileMenu,
         {c(C::NewProgramLayer), L::Sub(P::AddLayerMenu, "添加动画层"), c(C::OpenFile), c(C::History),
          c(C::SaveProgram), c(C::SaveAs), c(C::CellSize), c(C::Exit)}},
        {P::AddLayerMenu, {c(C::NewLayer), c(C::OpenAddLayer), c(C::DeleteProgramLayer)}},
        {P::BeatMenu,
         {c(C::Undo), c(C::Redo), c(C::BeatCut), c(C::BeatCopy), c(C::BeatPaste), c(C::BeatDelete), L::Sep(),
          c(C::Doubling), c(C::Repeat), c(C::ChangeColor), c(C::Text), c(C::PaletteBeats), c(C::TransparentBeats),
          c(C::Flames), L::Sub(P::JumpMenu, "跳动块"), c(C::RandomBlocks)}},
        {P::JumpMenu, {c(C::JumpAllColumns), c(C::JumpOddColumns)}},
        {P::BlockMenu,
         {c(C::BlockSet), c(C::BlockMode), c(C::BlockCancel), c(C::BlockCut), c(C::BlockCopy), c(C::BlockPaste),
          c(C::BlockStagger), c(C::BlockClear)}},
        {P::AutoMenu, {c(C::AutoPatterns), c(C::PaletteStack)}},
        {P::ToolsMenu, {c(C::Crop), c(C::Transpose), c(C::Scale), c(C::Deform)}},
        {P::LineMenu,
         {c(C::LineDefine), c(C::LineSet), c(C::LineBlockDefine), c(C::LineBlockCopy), c(C::LineBlockPaste),
          c(C::LineBlockModify), c(C::LineModify), c(C::LineConfirm)}},
        {P::CompileMenu,
         {c(C::ViewCode), L::Sub(P::OutputMenu, "编译并输出(&O)"), c(C::CodeSaveAs), c(C::LineSave),
          c(C::LineLoad)}},
        {P::OutputMenu,
         {L::Sub(P::NormalScanMenu, "普通扫描(&N)"), L::Sub(P::GradientMenu, "渐变扫描"),
          L::Sub(P::NewGradientMenu, "新渐变"), c(C::ChipR5M1)}},
        {P::NormalScanMenu, {c(C::Chip27C64)}},
        {P::GradientMenu, {c(C::Chip27C512)}},
        {P::NewGradientMenu, {c(C::Chip29C010), c(C::Chip128Level)}},
        {P::AnimMenu, {c(C::Designer)}},
        {P::ViewMenu,
         {c(C::ShowQuickTools), c(C::ShowEditTools), c(C::ShowStatus), c(C::ShowPalette), c(C::ShowWiringInfo),
          c(C::BeatLayers), c(C::Options)}},
        {P::HelpMenu, {c(C::HelpTopics), c(C::About)}},
        {P::Popup,
         {c(C::BlockCut), c(C::BlockCopy), c(C::BlockPaste), c(C::BlockClear), L::Sep(), c(C::BlockStagger),
          c(C::LineSet)}},
    };
    return layouts;
}

// While the block-definition action is enabled no block is armed or defined, so the whole layer is
// used; otherwise the stored block rectangle. With no layer the block rectangle comes back as it
// is.
TGridRect TProgramFrm::DefinedBlockOrGrid() const {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return BlockRect;
    return BlockSetAction->isEnabled() ? layer->WholeRect() : BlockRect;
}

bool TProgramFrm::RepeatLastStep() {
    // Repeats the last direction with the currently chosen effect kind; false tells the repeating
    // caller to stop once overwrite mode is on and the current beat has reached the bar's maximum.
    RunMotionStep(LastDirection, ComboBox1->currentIndex());
    return !(SpeedBoverwrite->isChecked() && CurrentBeat() >= ScrollBar1->maximum());
}

bool TProgramFrm::OpenGridFilesAsLayer(const QStringList& files) {
    // OpenGridFiles is called with ReplaceLayer cleared, the same flag NewGridLayer reads to
    // decide whether existing layers are deleted first.
    ReplaceLayer = false;
    return OpenGridFiles(files);
}

void TProgramFrm::DataLayerDeleted(int index) {
    // The cell, level and wiring texts described a cell of the layer shown before.
    for (int panel : {1, 2, 6})
        SetPanelText(panel, QString());
    // With its last layer gone the program is held by no file.
    if (Engine->LayerCount() == 0) ShowGridFileName({});
    // The external callback runs last, after the panels and the title reflect the deletion.
    if (OnDataLayerDeleted) OnDataLayerDeleted(index);
}

TGridRect TProgramFrm::CommandRect() const {
    TFrameDataLayer* layer = CurrentLayer();
    // With no layer an empty rectangle (right and bottom below left and top) is returned, which
    // callers test with IsEmpty.
    if (!layer) return TGridRect{0, 0, -1, -1};
    // The defined block when one is active, else the whole layer, clipped so a block from a larger
    // grid cannot reach outside the current one.
    const TGridRect r =
        ProgramLogic::ClipToGrid(BlockActive ? BlockRect : layer->WholeRect(), layer->Rows(), layer->Cols());
    return r;
}

bool TProgramFrm::BeatsFit(int64_t added) {
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = CurrentSectionOf(layer);
    if (!section) return false;
    // A negative count adds nothing, and each cell takes 3 bytes. Example: a 100×200 grid is
    // 60,000 bytes a beat, so the byte cap allows 4,294,967,296 / 60,000 = 71,582 beats; 71,000
    // beats plus 1,000 added is refused.
    const int64_t beats = section->Count() + std::max<int64_t>(added, 0);
    const int64_t beatBytes = int64_t(layer->Rows()) * layer->Cols() * 3;
    // Dividing the cap by beatBytes, rather than multiplying beats by it, keeps the product from
    // overflowing; a zero-size grid skips the byte test.
    if (beats <= MaxBeats && (beatBytes == 0 || beats <= MaxSectionBytes / beatBytes)) return true;
    FHost->MessageBox(QStringLiteral("节拍太多,无法生成"), QStringLiteral("警告"), TMsgIcon::Warning);
    return false;
}

void TProgramFrm::RefreshLayerList() {
    // The layer window refreshes only while it is open and there is a layer to list.
    if (FrameLayerFrm && Engine->LayerCount() > 0) FrameLayerFrm->Refresh();
}

// ---------------------------------------------------------------- new, open, save

void TProgramFrm::N2Click() {
    // Unsaved changes are offered for saving first; a cancel leaves the program, the block state
    // and the timers as they were.
    if (!ConfirmDiscardGrid()) return;
    ReplaceLayer = true;
    SetBlockActive(false);
    BlockArmed = false;
    BlockSetAction->setEnabled(true);
    Timer2->stop();
    // The dialog calls NewGridLayer with the grid the user chose.
    TNewFrm dialog([this](const TNewGrid& grid) { NewGridLayer(grid); }, this, 10, 10);
    ExecDialog(dialog);
}

void TProgramFrm::N36Click() {
    // Unlike N2Click, existing layers stay and nothing is confirmed or reset; the new layer joins
    // them.
    ReplaceLayer = false;
    TNewFrm dialog([this](const TNewGrid& grid) { NewGridLayer(grid); }, this, 10, 10);
    ExecDialog(dialog);
}

void TProgramFrm::NewGridLayer(const TNewGrid& grid) {
    const int rows = grid.Rows, cols = grid.Cols;
    // A grid with no rows or columns is ignored.
    if (rows < 1 || cols < 1) return;
    // Cells no larger than the 4096-pixel canvas allows.
    const int w = std::min(grid.CellWidth, 4096 / cols);
    // Example: 500 columns allow at most 4096 / 500 = 8 pixels a cell, so a requested width of 20
    // becomes 8.
    const int h = std::min(grid.CellHeight, 4096 / rows);
    TFrameDesignHelper& engine = *Engine;
    // A running block copy reads the layers: it finishes before they change.
    engine.WaitForCopy();
    // Layers are deleted from the last one down, so each delete removes the current end of the
    // list.
    if (ReplaceLayer)
        while (engine.Layers.Count() > 0)
            engine.Layers.Delete(engine.Layers.Count() - 1);
    TFrameDataLayer* layer = engine.NewLayer(rows, cols);
    // The signal goes out as soon as the layer exists, before its cell size and colours are set.
    emit ProgramReplaced();
    layer->ResetBlankFrame();
    layer->CellWidth = w;
    layer->CellHeight = h;
    layer->ColorCount = grid.ColorCount;
    // Any scan type other than 1 is stored as 0.
    layer->ScanType = grid.ScanType == 1 ? 1 : 0;
    layer->GridColor = grid.GridColor;
    // The shared rule clamps the cell size again before the canvas is sized from it.
    ProgramLogic::ClampCellSize(*layer);
    SetCanvasSize(cols * layer->CellWidth, rows * layer->CellHeight);
    ResetColorPanel();
    // The beat bar and its edit box are reset to 0 for the new layer.
    ScrollBar1->setMaximum(0);
    ScrollBar1->setValue(0);
    Edit1->setText(QStringLiteral("0"));
    RedrawGrid();
    RefreshLayerList();
    // The undo journals are emptied so no step recorded on earlier layers can be replayed onto
    // this one.
    engine.UndoStore->Reset();
    if (ReplaceLayer) {
        // A new program has no file yet and nothing to save.
        ShowGridFileName({});
        MarkGridSaved();
    }
    show();
}

// The requested size is stored before clamping, so the layer can end up with smaller cells than
// asked.
void TProgramFrm::ChangeCellSize(int cellWidth, int cellHeight) {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    layer->CellWidth = cellWidth;
    layer->CellHeight = cellHeight;
    // A large grid gets smaller cells, so that the canvas can still be made.
    ProgramLogic::ClampCellSize(*layer);
    SetCanvasSize(layer->Cols() * layer->CellWidth, layer->Rows() * layer->CellHeight);
    RedrawGrid();
}

void TProgramFrm::OpenFileClick() {
    // Both timers stop first, even when the open is then cancelled.
    Timer1->stop();
    Timer2->stop();
    if (!ConfirmDiscardGrid()) return;
    const QStringList files = FHost->OpenFileNames(QStringLiteral("打开"), ProgramLogic::GridOpenFilter());
    if (files.isEmpty()) return;
    ReplaceLayer = true;
    SetBlockActive(false);
    BlockArmed = false;
    BlockSetAction->setEnabled(true);
    // A file that cannot be read leaves the document as it was (with the reason shown).
    QStringList skipped;
    // skipped collects the files that could not be read; when OpenGridFiles fails, the undo store,
    // saved state and title are left untouched.
    if (!OpenGridFiles(files, &skipped)) return;
    Engine->UndoStore->Reset();
    if (TFrameDataLayer* layer = CurrentLayer()) layer->ResetBlankFrame();
    MarkGridSaved();
    // Beats of several files joined into one program are held by none of them: the program is
    // unsaved work until it is saved, and the title names no file.
    const bool joined = files.size() - skipped.size() > 1;
    // Example: three files chosen and one skipped leave 3 - 1 = 2 read, so they count as joined
    // and the title shows no file.
    ShowGridFileName(joined ? QString() : files.front());
    if (TFrameDataLayer* layer = CurrentLayer(); joined && layer) {
        const int index = Engine->Layers.IndexOf(layer);
        // Clearing this layer's saved file fingerprint makes GridModified report unsaved work,
        // even though MarkGridSaved just ran.
        if (index >= 0 && size_t(index) < SavedGridFiles.size()) SavedGridFiles[size_t(index)].clear();
    }
}

void TProgramFrm::N37Click() {
    // No discard prompt is shown here, and ReplaceLayer is cleared so the files are opened
    // alongside the current program.
    const QStringList files = FHost->OpenFileNames(QStringLiteral("打开"), ProgramLogic::GridOpenFilter());
    if (files.isEmpty()) return;
    ReplaceLayer = false;
    RedrawGrid();
    OpenGridFiles(files);
}

bool TProgramFrm::ActionSaveFrameExecute() {
    const QString name = FHost->SaveFileName(QStringLiteral("保存"), QStringLiteral("网格文件(*.tol)|*.tol"),
                                             {}, QStringLiteral("tol"));
    TFrameDataLayer* layer = CurrentLayer();
    if (name.isEmpty() || !layer) return false;
    // Progress from the export is shown while it runs; the hook is removed and the bar reset
    // whether or not the export succeeds.
    layer->OnProgress = [this](int percent) { ShowProgress(percent); };
    bool saved = true;
    try {
        layer->ExportToFile(name, FHost);
    } catch (...) {
        FHost->MessageBox(CaughtErrorMessage(), QStringLiteral("错误"), TMsgIcon::Error);
        saved = false;
    }
    layer->OnProgress = nullptr;
    ShowProgress(0);
    // A .tol file holds the beats of one layer: the other layers, the wiring, the sections and
    // the grid colour stay unsaved, and so does the movie (the designer keeps its own state).
    if (!saved) return false;
    // Only this layer's fingerprint is updated, so other layers and the rest of the program still
    // count as modified.
    MarkGridFileSaved(*layer);
    ShowGridFileName(name);
    return true;
}

void TProgramFrm::ShowGridFileName(const QString& file) {
    setWindowTitle(file.isEmpty() ? QStringLiteral("网格程序")
                                  : QStringLiteral("网格编程[%1]").arg(QFileInfo(file).fileName()));
}

// Modified when either fingerprint differs from the one taken at the last save: the per-layer file
// contents or the rest of the program.
bool TProgramFrm::GridModified() const {
    return DocumentFingerprint::GridBeyondFiles(Engine->Layers) != SavedGridRest ||
           DocumentFingerprint::GridFiles(Engine->Layers) != SavedGridFiles;
}

void TProgramFrm::MarkGridSaved() {
    SavedGridFiles = DocumentFingerprint::GridFiles(Engine->Layers);
    SavedGridRest = DocumentFingerprint::GridBeyondFiles(Engine->Layers);
}

void TProgramFrm::MarkGridFileSaved(const TFrameDataLayer& layer) {
    const int index = Engine->Layers.IndexOf(&layer);
    if (index < 0) return;
    // A layer added since the last full save has no saved state yet; its file is now its own.
    if (SavedGridFiles.size() <= size_t(index)) SavedGridFiles.resize(size_t(index) + 1);
    SavedGridFiles[size_t(index)] = DocumentFingerprint::GridFile(layer);
}

bool TProgramFrm::ConfirmDiscardGrid() {
    // True when nothing changed; otherwise the host's ConfirmSave decides, given
    // ActionSaveFrameExecute to run if the user chooses to save.
    return !GridModified() || FHost->ConfirmSave(QStringLiteral("程序文件已修改,是否保存文件?"),
                                                 [this] { return ActionSaveFrameExecute(); });
}

void TProgramFrm::N5Click() {
    // Save-as and save share one path: both always ask for a file name.
    ActionSaveFrameExecute();
}

// ---------------------------------------------------------------- grid and layer dialogs

void TProgramFrm::N15Click() {
    TchangeSizeFrm dialog([this](int width, int height) { ChangeCellSize(width, height); }, this);
    ExecDialog(dialog);
}

void TProgramFrm::N41Click() {
    if (!FrameLayerFrm) {
        // Closing frees the dialog; the next "节拍图层" makes it again.
        FrameLayerFrm = new TFrameLayerFrm(this, this);
        // The destroyed connection resets the member when the window is freed, so the next call
        // makes a new one.
        connect(FrameLayerFrm, &QObject::destroyed, this, [this] { FrameLayerFrm = nullptr; });
    }
    FrameLayerFrm->show();
    FrameLayerFrm->Refresh();
}

void TProgramFrm::FrameJiaBeiClick() {
    TSection* section = CurrentSectionOf(CurrentLayer());
    // Doubling needs at least one beat in the current section.
    if (!section || section->Count() == 0) return;
    TFramesFrm dialog(this, this);
    ExecDialog(dialog);
}

void TProgramFrm::N33Click() {
    if (!CurrentLayer()) return;
    TCaozuoFrm dialog(this, this);
    ExecDialog(dialog);
}

void TProgramFrm::ChangeColorClick() {
    // Without a grid layer there are no beats to insert into: say so rather than open a dialog
    // whose "确定" could do nothing.
    if (!CurrentLayer()) {
        FHost->MessageBox(ProgramLogic::NoGridLayerText(), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    TChangeColorFrm dialog(this, this);
    TSection* section = CurrentSectionOf(CurrentLayer());
    // The start spin begins at the section's beat count, or 0 without a section.
    dialog.SpinStart->setValue(section ? section->Count() : 0);
    ExecDialog(dialog);
}

void TProgramFrm::RowColResizeClick() {
    if (!CurrentLayer()) return;
    TScaleCelFrm dialog(this, this);
    ExecDialog(dialog);
}

void TProgramFrm::N20Click() {
    TSection* section = CurrentSectionOf(CurrentLayer());
    if (!CurrentLayer()) return;
    TBianXingFrm dialog(this, this);
    // The dialog gets the section's beat count, 0 when the layer has no current section.
    dialog.SetBeatCount(section ? section->Count() : 0);
    ExecDialog(dialog);
}

// ---------------------------------------------------------------- pattern and text windows

void TProgramFrm::N3Click() {
    if (!CurrentLayer()) return;
    // An installed ShowTextWindow hook replaces the built-in text window.
    if (ShowTextWindow)
        ShowTextWindow();
    else
        ShowFrameFontFrm(this, this);
}

void TProgramFrm::N12Click() {
    if (!CurrentLayer()) return;
    // The fire host, through FireRun's result, decides whether the dialog may close after each
    // run.
    TFireFrm dialog(std::make_unique<TProgramFireHost>(this), this);
    ExecDialog(dialog);
}

void TProgramFrm::N18Click() {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    // An installed ShowAutoPatterns hook replaces the built-in patterns window.
    if (ShowAutoPatterns)
        ShowAutoPatterns(layer->Rows(), layer->Cols());
    else
        ShowAutoFrm(this, layer->Rows(), layer->Cols());
}

void TProgramFrm::N19Click() {
    if (!CurrentLayer()) return;
    TDuijiMUFrm dialog(this, this);
    ExecDialog(dialog);
}

// ---------------------------------------------------------------- generated beats

void TProgramFrm::N8Click() {
    // Generating needs at least one palette colour.
    if (FPalette.empty()) {
        FHost->MessageBox(QStringLiteral("调色板中颜色为空"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = CurrentSectionOf(layer);
    // One beat per palette colour is checked against the section limits before anything is added.
    if (!section || !BeatsFit(int64_t(FPalette.size()))) return;
    const TGridRect rect = CommandRect();
    for (TColor colour : FPalette) {
        // Each beat copies the section's current last beat, so every beat after the first starts
        // from the one just added; cells outside the command rectangle keep that beat's colours.
        auto beat = section->Count() > 0 ? section->GetFrame(section->Count() - 1)->Clone()
                                         : TFrameData::Create(layer->Rows(), layer->Cols());
        // An empty command rectangle adds the copies unchanged.
        if (!rect.IsEmpty()) beat->FillRect(rect, colour);
        section->Add(std::move(beat));
    }
    layer->RebuildFrameList();
    UpdateBeatRange();
    RedrawGrid();
}

void TProgramFrm::N27Click() {
    JumpBlocksCommand(true);
}

void TProgramFrm::N29Click() {
    JumpBlocksCommand(false);
}

void TProgramFrm::JumpBlocksCommand(bool allColumns) {
    if (FPalette.empty()) {
        FHost->MessageBox(QStringLiteral("调色板中颜色为空"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    TFrameDataLayer* layer = CurrentLayer();
    QString text;
    // The beat count is asked as text; a cancelled prompt or a missing layer ends the command.
    if (!layer || !InputQuery(QStringLiteral("输入节拍数"), QStringLiteral("请输入生成多少节拍"), text))
        return;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Nothing to generate below 1 beat; a count too large for the section is refused with a word.
    if (!ok || n < 1) return;
    // Jump blocks always cover the whole layer, not a defined block.
    GenerateJumpBlocks(layer->WholeRect(), n, allColumns);
}

void TProgramFrm::GenerateJumpBlocks(const TGridRect& rect, int beats, bool allColumns) {
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = CurrentSectionOf(layer);
    const int h = rect.Height(), w = rect.Width();
    // BeatsFit shows its own warning when the count is too large.
    if (!section || FPalette.empty() || beats < 1 || h < 1 || w < 1 || !BeatsFit(beats)) return;
    // 50 extra frames are simulated and dropped, so the first kept beat shows the columns already
    // in motion.
    const int total = beats + 50;
    // The highest palette index a column may use, bounded by both the palette and the width: 5
    // colours and 3 columns give 2.
    const int limit = std::min(int(FPalette.size()) - 1, w - 1);

    // The columns that bounce, each with its palette index.
    std::vector<std::pair<int, int>> columns;
    // Even columns take indices 0, 2, 4 and wrap to 0 once past limit; odd columns take 1, 3, 5
    // and wrap to 1, or 0 when limit is 0. Example: limit 2 and width 6 give columns 0, 2, 4
    // indices 0, 2, 0 and columns 1, 3, 5 indices 1, 1, 1.
    if (allColumns) {
        for (int c = 0, i = 0; c < w; c += 2, i += 2) {
            if (i > limit) i = 0;
            columns.emplace_back(c, i);
        }
        const int restart = limit == 0 ? 0 : 1;
        for (int c = 1, i = 1; c < w; c += 2, i += 2) {
            if (i > limit) i = restart;
            columns.emplace_back(c, i);
        }
    } else {
        // Only even columns bounce here, each taking the next index in turn: limit 2 gives 0, 1,
        // 2, 0 and so on.
        for (int c = 0, i = 0; c < w; c += 2, ++i) {
            if (i > limit) i = 0;
            columns.emplace_back(c, i);
        }
    }

    // Each column is a dot rising from the bottom to a random height and falling back, again and
    // again; step i of a rise or fall lights row h - i (none for i = 0). The first 50 frames are
    // dropped, the others light the cells of the new beats directly.
    TBusyCursor busy(FHost);
    // All beats are made blank first; the simulation then lights their cells by time step.
    std::vector<std::unique_ptr<TFrameData>> made;
    made.reserve(size_t(beats));
    for (int f = 0; f < beats; ++f)
        made.push_back(TFrameData::Create(layer->Rows(), layer->Cols()));
    TRandom random;
    random.Randomize();
    for (const auto& column : columns) {
        const int col = column.first;
        const TColor colour = FPalette[size_t(column.second)];
        auto light = [&](int t, int i) {
            // Step 0 lights nothing, time steps below 50 are the dropped warm-up, and time t lands
            // in beat t - 50.
            if (i == 0 || t < 50) return;
            const int r = rect.Top + h - i, c = rect.Left + col;
            TFrameData& beat = *made[size_t(t - 50)];
            if (beat.ContainsCell(r, c)) beat.SetColor(r, c, colour);
        };
        int t = 0;
        while (t < total) {
            // A height below 2 is drawn once more.
            int s = random.Random(h);
            if (s < 2) s = random.Random(h);
            // A bounce of height s takes s + 2 steps up and s + 2 down. Example: h 5 and s 3 light
            // rows Top + 4 up to Top + 1, then back down, with i 0 lighting nothing at each end.
            for (int i = 0; i <= s + 1 && t < total; ++i, ++t)
                light(t, i);
            for (int i = s + 1; i >= 0 && t < total; --i, ++t)
                light(t, i);
        }
    }
    // The beats join the section only after every column has been drawn.
    for (auto& beat : made)
        section->Add(std::move(beat));
    layer->RebuildFrameList();
    UpdateBeatRange();
    RedrawGrid();
}

// ---------------------------------------------------------------- whole-program reshaping

void TProgramFrm::RegionCutClick() {
    TFrameDataLayer* layer = CurrentLayer();
    // Cropping needs a defined block and no running block copy, which reads the layers.
    if (!layer || !BlockActive || Engine->CopyRunning()) return;
    const TGridRect r = BlockRect;
    // A block reaching outside the grid leaves everything unchanged.
    if (r.IsEmpty() || r.Left < 0 || r.Top < 0 || r.Right >= layer->Cols() || r.Bottom >= layer->Rows())
        return;
    // Every section keeps the grid's size, and so does the wiring frame.
    for (int s = 0; s < layer->Count(); ++s)
        for (TFrameData* beat : *layer->GetSection(s))
            if (beat->OwnsBuffer()) beat->Crop(r);
    if (layer->WiringFrame && layer->WiringFrame->OwnsBuffer()) layer->WiringFrame->Crop(r);
    // The grid takes the block's size once the beats are cut: columns 2..5 and rows 1..3 give 4
    // columns and 3 rows.
    layer->SetCols(r.Width());
    layer->SetRows(r.Height());
    layer->RebuildFrameList();
    // As in ToolButtonSaveClick, the engine is told the beats changed outside its journals.
    Engine->GridSizeChanged();
    // The block now covers the whole cropped grid.
    BlockRect = layer->WholeRect();
    ProgramLogic::ClampCellSize(*layer);
    LayerGeometryChanged();
    UpdateBeatRange();
    RedrawGrid();
}

void TProgramFrm::RowColChangeClick() {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer || !layer->CurrentSection() || Engine->CopyRunning()) return;
    for (int s = 0; s < layer->Count(); ++s)
        for (TFrameData* beat : *layer->GetSection(s))
            if (beat->OwnsBuffer()) beat->Transpose();
    if (layer->WiringFrame && layer->WiringFrame->OwnsBuffer()) layer->WiringFrame->Transpose();
    const int rows = layer->Rows(), cols = layer->Cols();
    layer->SetRows(cols);
    layer->SetCols(rows);
    // Swapping the cell width and height keeps each cell's shape after rows and columns trade
    // places.
    std::swap(layer->CellWidth, layer->CellHeight);
    // Each side is capped at 4096 / count pixels, as in NewGridLayer: 1000 rows and a cell height
    // of 8 give 4.
    if (layer->Rows() > 0 && layer->CellHeight > 4096 / layer->Rows())
        layer->CellHeight = 4096 / layer->Rows();
    if (layer->Cols() > 0 && layer->CellWidth > 4096 / layer->Cols()) layer->CellWidth = 4096 / layer->Cols();
    ProgramLogic::ClampCellSize(*layer);
    layer->RebuildFrameList();
    Engine->GridSizeChanged();
    LayerGeometryChanged();
    RedrawGrid();
}

// ---------------------------------------------------------------- beat tool bar

void TProgramFrm::SpeedBDeleteClick() {
    TSection* section = CurrentSectionOf(CurrentLayer());
    // With no beats the box is reset to 0 and nothing is deleted.
    if (!section || section->Count() == 0) {
        Edit1->setText(QStringLiteral("0"));
        return;
    }
    // The position is clamped into the section, so an out-of-range bar value still deletes a real
    // beat.
    Engine->DeleteFrames(std::clamp(CurrentBeat(), 0, section->Count() - 1), 1);
    CurrentLayer()->RebuildFrameList();
    UpdateBeatRange();
    RedrawGrid();
}

void TProgramFrm::SpeedBDelBlockClick() {
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = CurrentSectionOf(layer);
    if (!section || section->Count() == 0) return;
    // A cancelled block keeps its rectangle, which this button still uses.
    const TGridRect r = ProgramLogic::ClipToGrid(BlockRect, layer->Rows(), layer->Cols());
    // Only the current beat is cleared.
    if (!r.IsEmpty()) Engine->ClearBlock(std::clamp(CurrentBeat(), 0, section->Count() - 1), 1, r);
    RedrawGrid();
}

void TProgramFrm::ToolButtonSaveClick() {
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = CurrentSectionOf(layer);
    if (!section || Engine->Refused()) return;
    const int count = SpinEdit2->value();
    // Insert mode adds count beats; otherwise overwrite mode copies the current beat's
    // command-rectangle cells onto the following count beats.
    if (SpeedBInsert->isChecked()) {
        if (!BeatsFit(count)) return;
        const int position = section->Count() > 0 ? std::clamp(CurrentBeat(), 0, section->Count() - 1) : 0;
        if (section->Count() > 0) {
            const TFrameData& beat = *section->GetFrame(position);
            // Each clone goes directly after position, so all count copies end up right behind the
            // current beat.
            for (int k = 0; k < count; ++k)
                section->InsertAfter(position, beat.Clone());
            // Beats moved without a record: the journals would replay onto the wrong beats.
            Engine->GridSizeChanged();
        } else {
            for (int k = 0; k < count; ++k)
                section->Add(TFrameData::Create(layer->Rows(), layer->Cols()));
        }
        layer->RebuildFrameList();
        UpdateBeatRange();
        // The bar moves to the last inserted beat: position 2 and count 3 insert beats 3 to 5 and
        // show beat 5.
        SetCurrentBeat(position + count);
        RedrawGrid();
        return;
    }
    if (section->Count() == 0) return;
    int position = std::clamp(CurrentBeat(), 0, section->Count() - 1);
    // The current beat is cloned once; each step writes that same content onto the next beat, so
    // the pattern spreads unchanged.
    const auto copy = section->GetFrame(position)->Clone();
    const TGridRect rect = CommandRect();
    for (int k = 0; k < count; ++k) {
        // Reaching the last beat stops with a warning: with 10 beats, current 7 and count 5, beats
        // 8 and 9 are overwritten and then the warning shows.
        if (position >= section->Count() - 1) {
            FHost->MessageBox(QStringLiteral("覆盖保存到结尾"), QStringLiteral("警告"), TMsgIcon::Warning);
            break;
        }
        TFrameData* next = section->GetFrame(position + 1);
        // An empty command rectangle advances the position without copying any cell.
        if (!rect.IsEmpty())
            for (int r = rect.Top; r <= rect.Bottom; ++r)
                for (int c = rect.Left; c <= rect.Right; ++c)
                    next->SetRaw(r, c, copy->GetRaw(r, c));
        ++position;
        SetCurrentBeat(position);
    }
    RedrawGrid();
}

void TProgramFrm::ToolButton24Click() {
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = CurrentSectionOf(layer);
    if (!section || Engine->Refused()) return;
    // An empty section gets one blank beat first, so there is always a beat to fill.
    if (section->Count() == 0) {
        section->Add(TFrameData::Create(layer->Rows(), layer->Cols()));
        layer->RebuildFrameList();
        UpdateBeatRange();
        Edit1->setText(QStringLiteral("1"));
    }
    // The current beat is filled whole with the current colour, ignoring any block.
    section->GetFrame(std::clamp(CurrentBeat(), 0, section->Count() - 1))->Fill(CurrentColor());
    RedrawGrid();
}

// ---------------------------------------------------------------- effects

void TProgramFrm::RunMotionStep(int direction, int kind) {
    // The direction is stored before any check so RepeatLastStep can reuse it.
    LastDirection = direction;
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = CurrentSectionOf(layer);
    if (!section || Engine->Refused()) return;
    TFrameLayerBeats beats(layer);
    TVexoCommand command(&beats);
    // StepCounter counts calls: every SpinEdit3-th call inserts beats, the others change beats in
    // place. Example: with 3 and the counter at 0, calls go overwrite, overwrite, insert.
    ++StepCounter;
    if (StepCounter < SpinEdit3->value()) {
        command.Insert = false;
    } else {
        StepCounter = 0;
        command.Insert = true;
    }
    command.UseCycle = SPXunHuan->isChecked();
    command.Apply = true;
    command.UseFill = SpeedButton2->isChecked();
    if (command.UseFill) command.FillColor = NextPaletteColor();
    // An empty section gets a blank beat so the effect has one to start from.
    if (section->Count() == 0) {
        section->Add(TFrameData::Create(layer->Rows(), layer->Cols()));
        layer->RebuildFrameList();
    }
    const int count = SpinEdit2->value();
    // Only an insert needs room checked; an overwrite adds no beats.
    if (command.Insert && !BeatsFit(count)) return;
    const int position = std::clamp(CurrentBeat(), 0, section->Count() - 1);
    const int before = section->Count();
    const TGridRect r = CommandRect();
    // The grid rectangle becomes a QRect with the same inclusive corners.
    const QRect rect = RectLTRB(r.Left, r.Top, r.Right, r.Bottom);
    command.DoKind(kind, direction, position, count, rect);
    layer->RebuildFrameList();
    UpdateBeatRange();
    if (command.Insert) {
        // Only beats that were really inserted are recorded (an effect may refuse the rectangle).
        const int inserted = section->Count() - before;
        if (inserted > 0) {
            SetCurrentBeat(position + inserted);
            // The undo record covers the inserted range just after the source beat: position 4
            // with 3 inserted records beats 5 to 7.
            Engine->UndoStore->Push(position + 1, inserted, ukAppend);
        }
    }
    // The box shows the current beat counted from 1.
    Edit1->setText(QString::number(CurrentBeat() + 1));
    RedrawGrid();
}
