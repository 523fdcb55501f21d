/*
 * Adapters that let the shared editor windows and the dialogs work on the main window without
 * holding it directly. Each one keeps the main window pointer and turns an interface call into a
 * read of the window's fields or a call of its methods, and most of them are one-line forwards.
 * The block host converts between the window's QRect block and TGridRect. The fire host runs a
 * whole flame generation as one command and records it as one undo step. Commands that change
 * beats go through the window's RunCommand, so an exception that escapes them reaches its
 * emergency save.
 */
#include "forge/app/ForgeHosts.h"

#include <QAction>
#include <QComboBox>
#include <QScrollBar>

#include "forge/BeatEditUnit.h"
#include "forge/PatternUnit.h"
#include "forge/app/MainUnit.h"
#include "platform/HostUi.h"

namespace forge {

HostUi* TForgeBlockHost::BlockUi() {
    return Main->DialogUi();
}

int TForgeBlockHost::BlockCurrentBeat() const {
    return Main->Position();
}

// Copies the corners one by one, so Right and Bottom are QRect's inclusive right() and bottom(): a
// block over columns 2..5 gives Left 2 and Right 5.
TGridRect TForgeBlockHost::BlockArea() const {
    const QRect& r = Main->BlockRect;
    TGridRect g;
    g.Left = r.left();
    g.Top = r.top();
    g.Right = r.right();
    g.Bottom = r.bottom();
    return g;
}

void TForgeBlockHost::SetBlockArea(const TGridRect& rect) {
    // Gives CellRect the inclusive corners back, which is the inverse of BlockArea.
    Main->BlockRect = CellRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

// Armed while a block is outlined or while "块定义" is disabled; the beat host reads that disabled
// state as a block in use.
bool TForgeBlockHost::BlockDefinitionArmed() const {
    return Main->States.BlockFlag || !Main->States.Enabled(ECmd::BlockDefine);
}

void TForgeBlockHost::BeatsChanged() {
    Main->UpdateBeatRange();
}

void TForgeBlockHost::GridChanged() {
    // Redraws the shown beat so that a grid change made by the block window appears at once.
    Main->ShowBeat(Main->Position());
}

void TForgeBlockHost::ShowBlockActionWindow(bool horizontal) {
    Main->ShowBlockActionWindow(horizontal);
}

// Without a layer both sizes are 0. The result is true only with a program and a grid of at least
// one row and one column.
bool TForgeBlockHost::BlockGridSize(int& rows, int& cols) {
    const TLayer* layer = Main->CurrentLayer();
    rows = layer ? layer->Rows() : 0;
    cols = layer ? layer->Cols() : 0;
    return Main->HasProgram() && rows > 0 && cols > 0;
}

// Without a layer or a program, Present stays false and the other fields keep their defaults.
// Gradient is set only for scan type 1.
TPaletteLayer TForgePaletteHost::PaletteLayer() const {
    const TLayer* layer = Main->CurrentLayer();
    TPaletteLayer out;
    if (!layer || !Main->HasProgram()) return out;
    out.Present = true;
    out.ColorCount = layer->BaseColors;
    out.Gradient = layer->ScanType == 1;
    return out;
}

// Returns a copy, converting the window's palette element by element into the shared ::TColor
// type.
std::vector<::TColor> TForgePaletteHost::Palette() const {
    return std::vector<::TColor>(Main->Palette.begin(), Main->Palette.end());
}

void TForgePaletteHost::SetPalette(const std::vector<::TColor>& colours) {
    Main->SetPalette(std::vector<TColor>(colours.begin(), colours.end()));
}

void TForgePaletteHost::SetCurrentColor(::TColor color) {
    Main->SetPaletteColour(color);
}

// Uses the block while one is defined and the whole grid otherwise, cut to the grid so that a
// block lying partly outside it shrinks. It dereferences the current layer; FireArea tests for a
// layer before calling it.
QRect TForgeFireHost::Area() const {
    const TLayer& layer = *Main->CurrentLayer();
    return BeatEdit::WorkRect(layer, Main->States.BlockFlag, Main->BlockRect)
        .intersected(BeatEdit::WholeGrid(layer));
}

// An empty TGridRect stands for no layer or for an empty area.
TGridRect TForgeFireHost::FireArea() const {
    if (!Main->CurrentLayer()) return {};
    const QRect r = Area();
    if (r.isEmpty()) return {};
    return TGridRect{r.left(), r.top(), r.right(), r.bottom()};
}

// The whole generation runs as one command. It stops quietly without a program or with an empty
// area, and with a warning when the palette is empty.
bool TForgeFireHost::FireRun(TFireFrm& window) {
    Main->RunCommand([this, &window] {
        if (!Main->HasProgram()) return;
        if (Main->Palette.empty()) {
            Main->PatternUi()->MessageBox(QStringLiteral("调色板中颜色为空"), QStringLiteral("警告"),
                                          TMsgIcon::None);
            return;
        }
        TLayer& layer = *Main->CurrentLayer();
        const QRect r = Area();
        if (r.isEmpty()) return;
        // Counts the beats from where appending starts, so the new ones can be undone as one
        // appended block: a start of 10 and 14 beats afterwards push start 10, count 4.
        const int start = Patterns::AppendStart(layer);
        TFrameArray frames;
        window.Generate(Main->Palette, TGridRect{r.left(), r.top(), r.right(), r.bottom()}, frames);
        Patterns::AddFrames(layer, frames, r);
        const int count = layer.FrameCount() - start;
        // A count of 0 means nothing reached the layer, so no undo step is pushed.
        if (count > 0) Main->Journals.Undo->Push(start, count, TUndo::ukAppended);
        Main->UpdateBeatRange();
        Main->SetModified();
        Main->ShowBeat(Main->Position());
    });
    // The window hides after every run, made or not.
    return true;
}

// ---------------------------------------------------------------- beat and block dialogs

bool TForgeBeatHost::HasProgram() const {
    return Main->HasProgram();
}

TLayer* TForgeBeatHost::CurrentLayer() const {
    return Main->CurrentLayer();
}

int TForgeBeatHost::Position() const {
    return Main->Position();
}

void TForgeBeatHost::SetPosition(int position) {
    // Moves through the scroll bar, whose range bounds the value, instead of setting a position
    // directly.
    Main->BeatBar()->setValue(position);
}

TUndo& TForgeBeatHost::Undo() {
    return *Main->Journals.Undo;
}

TFrameList& TForgeBeatHost::BeatClipboard() {
    return Main->BeatClipboard;
}

TFrameList& TForgeBeatHost::BlockClipboard() {
    return Main->BlockClipboard;
}

QRect TForgeBeatHost::BlockRect() const {
    return Main->BlockRect;
}

bool TForgeBeatHost::BlockDefined() const {
    return Main->States.BlockFlag;
}

bool TForgeBeatHost::BlockInUse() const {
    // "块定义" stays disabled from the moment it arms until the block is cancelled.
    return !Main->States.Enabled(ECmd::BlockDefine);
}

TColor TForgeBeatHost::CurrentColour() const {
    return Main->CurrentColour;
}

void TForgeBeatHost::RunCommand(const std::function<void()>& command) {
    Main->RunCommand(command);
}

void TForgeBeatHost::SetModified() {
    Main->SetModified();
}

void TForgeBeatHost::ShowBeat(int position) {
    Main->ShowBeat(position);
}

void TForgeBeatHost::UpdateBeatRange() {
    Main->UpdateBeatRange();
}

void TForgeBeatHost::EnableBeatPaste(bool on) {
    Main->EnableBeatPaste(on);
}

void TForgeBeatHost::EnableBlockPaste(bool on) {
    Main->EnableBlockPaste(on);
}

HostUi* TForgeBeatHost::DialogUi() const {
    return Main->DialogUi();
}

// ---------------------------------------------------------------- repeat and options

bool TForgeRepeatHost::HasProgram() const {
    return Main->HasProgram();
}

bool TForgeRepeatHost::AtLastOverwrittenBeat() const {
    // True only in overwrite mode with the scroll bar at or past its maximum; in insert mode the
    // answer is always false.
    return !Main->InsertMode() && Main->BeatBar()->value() >= Main->BeatBar()->maximum();
}

// The direction and the effect index are read when the command runs, so the repeat follows the
// latest choice in "动作选择".
void TForgeRepeatHost::RepeatLastStep() {
    Main->RunCommand(
        [this] { Main->ApplyMoveAction(Main->LastDirection, Main->EffectSelector()->currentIndex()); });
}

void TForgeOptionsHost::RunCommand(const std::function<void()>& command) {
    Main->RunCommand(command);
}

void TForgeOptionsHost::SetUndoEnabled(bool on) {
    // Switches both journals through the window's journal set.
    Main->Journals.SetEnabled(on);
}

// ---------------------------------------------------------------- wiring and chip import

const TLayer* TForgeWiringDialogHost::CurrentLayer() const {
    return Main->CurrentLayer();
}

int32_t TForgeWiringDialogHost::NextLine() const {
    return Main->Wiring.NextLine;
}

QRect TForgeWiringDialogHost::WiringRect() const {
    return Main->WiringRect;
}

void TForgeWiringDialogHost::RunCommand(const std::function<void()>& command) {
    Main->RunCommand(command);
}

bool TForgeWiringDialogHost::WiringStep(const TLineSetup& setup, int32_t from) {
    return Main->WiringStep(setup, from);
}

void TForgeWiringDialogHost::MoveWiring(int rows, int cols) {
    Main->MoveWiring(rows, cols);
}

HostUi* TForgeChipImportHost::ChipUi() const {
    return Main->ChipUi();
}

void TForgeChipImportHost::RunCommand(const std::function<void()>& command) {
    Main->RunCommand(command);
}

void TForgeChipImportHost::DefaultLevelTables() {
    Main->DefaultLevelTables();
}

void TForgeChipImportHost::ImportChipFiles(const QString& wiringName, const QStringList& chipNames) {
    Main->ImportChipFiles(wiringName, chipNames);
}

} // namespace forge
