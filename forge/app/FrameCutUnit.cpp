/*
 * The beat cut dialog. It cuts the range into the beat clipboard through the journal, then
 * refreshes the beat range and steps the scroll bar back.
 */
#include "forge/app/FrameCutUnit.h"

#include <algorithm>

#include "forge/RangeEditUnit.h"
#include "forge/app/ForgeDialogHost.h"

namespace forge {

TFrameCutFrm::TFrameCutFrm(IBeatDialogHost* host, QWidget* parent)
    : TBlockCopyFrm(host, parent, Caption(ECmd::BeatCut)) {}

bool TFrameCutFrm::RunRange(int first, int last) {
    if (!RangeEdit::CutBeats(*Host->CurrentLayer(), Host->Undo(), first, last, Host->BeatClipboard()))
        return false;
    // The position is read before UpdateBeatRange, which can change the scroll bar's range. A
    // position of 0 stays at 0.
    const int position = Host->Position();
    Host->UpdateBeatRange();
    Host->SetPosition(std::max(position - 1, 0));
    Host->EnableBeatPaste(true);
    return true;
}

} // namespace forge
