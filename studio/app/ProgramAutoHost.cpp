/*
 * Adapts the grid-program editor to the automatic-patterns and jumping-flames windows: every host
 * call is answered from the editor's current grid layer, its palette and its command rectangle.
 * Beats are made either through a TFrameLayerBeats view of the current layer, which AutoBeats
 * keeps alive in Beats between calls, or as frame arrays handed to the editor's AddFrames.
 * EndAutoRun then rebuilds the layer's frame list, the beat range and the grid, except after an
 * area run, whose AddFrames already refreshed the editor. ShowAutoFrm makes the window once and
 * reuses it afterwards.
 */
#include "studio/app/ProgramAutoHost.h"

#include <QSpinBox>

#include "editors/AutoFrmunit.h"
#include "platform/Errors.h"
#include "platform/HostUi.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameAuto.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/FrameLayerBeats.h"

TProgramAutoHost::TProgramAutoHost(TProgramFrm* editor) : Editor(editor) {}

TProgramAutoHost::~TProgramAutoHost() = default;

HostUi* TProgramAutoHost::AutoUi() {
    return Editor->Ui();
}

// With no current layer both sizes are set to 0 and false is returned, so the caller never keeps
// stale values.
bool TProgramAutoHost::AutoLayerSize(int& rows, int& cols) const {
    const TFrameDataLayer* layer = Editor->CurrentLayer();
    rows = layer ? layer->Rows() : 0;
    cols = layer ? layer->Cols() : 0;
    return layer != nullptr;
}

// The editor's TColor values are converted element by element into plain 32-bit values for the
// window.
std::vector<uint32_t> TProgramAutoHost::AutoPalette() const {
    const std::vector<TColor> palette = Editor->Palette();
    return std::vector<uint32_t>(palette.begin(), palette.end());
}

QRect TProgramAutoHost::AutoCommandRect() const {
    const TGridRect r = Editor->CommandRect();
    // An empty command rectangle maps to a null QRect; otherwise the inclusive grid corners become
    // the QRect corners, so TGridRect{2,3,5,7} gives left 2, top 3, right 5, bottom 7.
    if (r.IsEmpty()) return {};
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
}

IBeatSequence* TProgramAutoHost::AutoBeats() {
    TFrameDataLayer* layer = Editor->CurrentLayer();
    if (!layer || !layer->CurrentSection()) return nullptr;
    // Each call replaces the previous view, so a pointer returned earlier is freed here; the new
    // one stays valid until the next call or the host's destruction.
    Beats = std::make_unique<TFrameLayerBeats>(layer);
    return Beats.get();
}

bool TProgramAutoHost::AutoBeatsFit(int64_t added) {
    return Editor->BeatsFit(added);
}

void TProgramAutoHost::AutoAddFrames(const TFrameArray& frames, const QRect& area) {
    // The reverse of AutoCommandRect: the QRect's inclusive edges become the grid rectangle in
    // Left, Top, Right, Bottom order.
    Editor->AddFrames(frames, TGridRect{area.left(), area.top(), area.right(), area.bottom()});
}

void TProgramAutoHost::AutoRunVType(int kind, int direction, const QRect& rect,
                                    const std::vector<uint32_t>& colours, int offset) {
    TFrameDataLayer* layer = Editor->CurrentLayer();
    // kind indexes the seven-entry table below, so values outside 0..6 are ignored rather than
    // read past its end.
    if (!layer || kind < 0 || kind > 6) return;
    // A local beats view, unlike the Beats member, lives only for this one effect.
    TFrameLayerBeats beats(layer);
    TFrameAuto automat;
    automat.Layer = &beats;
    using Op = void (TFrameAuto::*)(const QRect&, const std::vector<uint32_t>&, int, int);
    // The order of this table fixes what each kind number runs: 0 UpperQuad, 1 LowerQuad, 2 VMove,
    // 3 VFlip, 4 VDoubleFlip, 5 RadiateOut, 6 ContractIn.
    const Op ops[] = {&TFrameAuto::UpperQuad, &TFrameAuto::LowerQuad,   &TFrameAuto::VMove,
                      &TFrameAuto::VFlip,     &TFrameAuto::VDoubleFlip, &TFrameAuto::RadiateOut,
                      &TFrameAuto::ContractIn};
    (automat.*ops[kind])(rect, colours, offset, direction);
}

void TProgramAutoHost::AutoCommand(const std::function<void()>& command) {
    Editor->Engine->RunEdit(command);
}

void TProgramAutoHost::EndAutoRun(TAutoRun run) {
    // The frame-array pages appended through AddFrames, which refreshes the editor itself.
    if (run == TAutoRun::Area) return;
    if (TFrameDataLayer* layer = Editor->CurrentLayer()) layer->RebuildFrameList();
    Editor->UpdateBeatRange();
    Editor->RedrawGrid(Editor->CurrentBeat());
}

TGridRect TProgramFireHost::FireArea() const {
    return Editor->CommandRect();
}

bool TProgramFireHost::FireRun(TFireFrm& window) {
    // True lets the fire window close and false keeps it open; an empty palette, a missing layer
    // or section, or an empty area all return true with nothing added.
    const std::vector<TColor> palette = Editor->Palette();
    if (palette.empty()) {
        Editor->Ui()->MessageBox(QStringLiteral("调色板中颜色为空"), QStringLiteral("警告"), TMsgIcon::None);
        return true;
    }
    TFrameDataLayer* layer = Editor->CurrentLayer();
    const TGridRect area = Editor->CommandRect();
    if (!layer || !layer->CurrentSection() || area.IsEmpty()) return true;
    // The section must be able to take the beats; the dialog stays open after the warning.
    if (!Editor->BeatsFit(window.SpinEdit1->value())) return false;
    TFrameArray frames;
    try {
        window.Generate(palette, area, frames);
    } catch (const ERefused& e) {
        // An area too large for the frames of the run: the dialog stays open for fewer beats.
        Editor->Ui()->MessageBox(e.Message(), QStringLiteral("警告"), TMsgIcon::Warning);
        return false;
    }
    Editor->AddFrames(frames, area);
    return true;
}

// The window lives in the shared AutoFrm pointer, with a host bound to the editor of the first
// call; later calls only reset the area size and bring it to the front.
void ShowAutoFrm(TProgramFrm* editor, int rows, int cols) {
    if (!AutoFrm)
        AutoFrm = new TAutoFrm(std::make_unique<TProgramAutoHost>(editor), editor, TAutoFrmOptions{});
    AutoFrm->SetAreaSize(rows, cols);
    AutoFrm->show();
    AutoFrm->raise();
}
