#include "forge/app/ForgeHosts.h"

#include <QAction>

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
    Main->BlockRect = CellRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

bool TForgeBlockHost::BlockDefinitionArmed() const {
    return Main->States.BlockFlag || !Main->States.Enabled(ECmd::BlockDefine);
}

void TForgeBlockHost::BeatsChanged() {
    Main->UpdateBeatRange();
}

void TForgeBlockHost::GridChanged() {
    Main->ShowBeat(Main->Position());
}

void TForgeBlockHost::ShowBlockActionWindow(bool horizontal) {
    Main->ShowBlockActionWindow(horizontal);
}

bool TForgeBlockHost::BlockGridSize(int& rows, int& cols) {
    const TLayer* layer = Main->CurrentLayer();
    rows = layer ? layer->Rows() : 0;
    cols = layer ? layer->Cols() : 0;
    return Main->HasProgram() && rows > 0 && cols > 0;
}

TPaletteLayer TForgePaletteHost::PaletteLayer() const {
    const TLayer* layer = Main->CurrentLayer();
    TPaletteLayer out;
    if (!layer || !Main->HasProgram()) return out;
    out.Present = true;
    out.ColorCount = layer->BaseColors;
    out.Gradient = layer->ScanType == 1;
    return out;
}

std::vector<::TColor> TForgePaletteHost::Palette() const {
    return std::vector<::TColor>(Main->Palette.begin(), Main->Palette.end());
}

void TForgePaletteHost::SetPalette(const std::vector<::TColor>& colours) {
    Main->SetPalette(std::vector<TColor>(colours.begin(), colours.end()));
}

void TForgePaletteHost::SetCurrentColor(::TColor color) {
    Main->SetPaletteColour(color);
}

QRect TForgeFireHost::Area() const {
    const TLayer& layer = *Main->CurrentLayer();
    return BeatEdit::WorkRect(layer, Main->States.BlockFlag, Main->BlockRect)
        .intersected(BeatEdit::WholeGrid(layer));
}

TGridRect TForgeFireHost::FireArea() const {
    if (!Main->CurrentLayer()) return {};
    const QRect r = Area();
    if (r.isEmpty()) return {};
    return TGridRect{r.left(), r.top(), r.right(), r.bottom()};
}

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
        const int start = Patterns::AppendStart(layer);
        TFrameArray frames;
        window.Generate(Main->Palette, TGridRect{r.left(), r.top(), r.right(), r.bottom()}, frames);
        Patterns::AddFrames(layer, frames, r);
        const int count = layer.FrameCount() - start;
        if (count > 0) Main->Journals.Undo->Push(start, count, TUndo::ukAppended);
        Main->UpdateBeatRange();
        Main->SetModified();
        Main->ShowBeat(Main->Position());
    });
    // The window hides after every run, made or not.
    return true;
}

} // namespace forge
