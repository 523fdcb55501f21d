/*
 * Adapts the main window to the interface the automatic beat generators use. Each query reads the
 * current layer, palette or working rectangle, and answers empty or false when no program is open;
 * generated frames go to the main window. BeginAutoRun and EndAutoRun bracket a run: the first
 * records where appending starts and the layer's state, and the second compares the layer against
 * that record to push one undo step for all appended beats and to refresh the display according to
 * the kind of run.
 */
#include "forge/app/ForgeAutoHost.h"

#include "forge/BeatEditUnit.h"
#include "forge/FrameAutoUnit.h"
#include "forge/PatternUnit.h"
#include "forge/app/MainUnit.h"
#include "platform/HostUi.h"

namespace forge {

HostUi* TForgeAutoHost::AutoUi() {
    return Main->PatternUi();
}

bool TForgeAutoHost::AutoLayerSize(int& rows, int& cols) const {
    // Reports 0 x 0 and false when no program is open.
    const TLayer* layer = Main->HasProgram() ? Main->CurrentLayer() : nullptr;
    rows = layer ? layer->Rows() : 0;
    cols = layer ? layer->Cols() : 0;
    return layer != nullptr;
}

std::vector<uint32_t> TForgeAutoHost::AutoPalette() const {
    return std::vector<uint32_t>(Main->Palette.begin(), Main->Palette.end());
}

QRect TForgeAutoHost::AutoCommandRect() const {
    const TLayer* layer = Main->HasProgram() ? Main->CurrentLayer() : nullptr;
    if (!layer) return {};
    // The block while one is defined, else the whole grid, clipped to the grid; the rectangle is
    // empty when no program is open.
    return BeatEdit::WorkRect(*layer, Main->States.BlockFlag, Main->BlockRect)
        .intersected(BeatEdit::WholeGrid(*layer));
}

IBeatSequence* TForgeAutoHost::AutoBeats() {
    return Main->HasProgram() ? Main->CurrentLayer() : nullptr;
}

bool TForgeAutoHost::AutoBeatsFit(int64_t added) {
    const TLayer* layer = Main->HasProgram() ? Main->CurrentLayer() : nullptr;
    // No program and too many beats share one path: both show the too-many-beats warning and
    // return false.
    if (layer && Patterns::GeneratedBeatsFit(*layer, added)) return true;
    Main->PatternUi()->MessageBox(QStringLiteral("生成的节拍太多,无法生成"), QStringLiteral("警告"),
                                  TMsgIcon::Warning);
    return false;
}

void TForgeAutoHost::AutoAddFrames(const TFrameArray& frames, const QRect& area) {
    Main->AddFrames(frames, area);
}

void TForgeAutoHost::AutoRunVType(int kind, int direction, const QRect& rect,
                                  const std::vector<uint32_t>& colours, int offset) {
    TLayer* layer = Main->HasProgram() ? Main->CurrentLayer() : nullptr;
    // `kind` indexes the seven generators in ops, from 0 (WavesForward) to 6 (OutwardHalves); any
    // other kind, or no program, does nothing. No undo step is pushed here.
    if (!layer || kind < 0 || kind > 6) return;
    TFrameAuto automat;
    automat.Layer = layer;
    using Op = void (TFrameAuto::*)(const QRect&, const std::vector<TColor>&, int, int);
    const Op ops[] = {&TFrameAuto::WavesForward, &TFrameAuto::WavesBackward, &TFrameAuto::FromCentre,
                      &TFrameAuto::Cross,        &TFrameAuto::CrossHalves,   &TFrameAuto::InwardHalves,
                      &TFrameAuto::OutwardHalves};
    (automat.*ops[kind])(rect, colours, offset, direction);
}

void TForgeAutoHost::BeginAutoRun() {
    const TLayer* layer = Main->HasProgram() ? Main->CurrentLayer() : nullptr;
    if (!layer) return;
    // Start is where the new beats will begin, and the count and placeholder flag let EndAutoRun
    // tell whether anything was added; without a program, nothing is recorded.
    Start = Patterns::AppendStart(*layer);
    CountBefore = layer->FrameCount();
    PlaceholderBefore = layer->Placeholder();
}

void TForgeAutoHost::EndAutoRun(TAutoRun run) {
    TLayer* layer = Main->HasProgram() ? Main->CurrentLayer() : nullptr;
    if (!layer) return;
    // A run that appended nothing leaves no undo step (its placeholder beat is still blank).
    const bool appended = PlaceholderBefore ? !layer->Placeholder() : layer->FrameCount() > CountBefore;
    if (appended) {
        // The step runs from Start to the layer's end: with Start at 5 and 8 beats after the run,
        // it covers 3 beats.
        Main->Journals.Undo->Push(Start, layer->FrameCount() - Start, TUndo::ukAppended);
        // Every run that appended beats changed the program, whichever page made them.
        Main->SetModified();
    }
    // Area runs refresh nothing here, random-block runs only update the beat range, and
    // graphic-fill and V-type runs also redisplay the current beat.
    switch (run) {
    case TAutoRun::Area:
        break;
    case TAutoRun::RandomBlocks:
        Main->UpdateBeatRange();
        break;
    case TAutoRun::GraphicFill:
    case TAutoRun::VType:
        Main->UpdateBeatRange();
        Main->ShowBeat(Main->Position());
        break;
    }
}

void TForgeAutoHost::AutoCommand(const std::function<void()>& command) {
    // Commands go through the main window's command wrapper, as the dialogs' own commands do.
    Main->RunCommand(command);
}

} // namespace forge
