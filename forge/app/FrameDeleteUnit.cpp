/*
 * The beat delete dialog. It deletes the range through the journal, then refreshes the beat count
 * and the scroll bar range.
 */
#include "forge/app/FrameDeleteUnit.h"

#include <algorithm>

#include "forge/RangeEditUnit.h"
#include "forge/app/ForgeDialogHost.h"

namespace forge {

TFrameDeleteFrm::TFrameDeleteFrm(IBeatDialogHost* host, QWidget* parent)
    : TBlockCopyFrm(host, parent, Caption(ECmd::BeatDelete)) {}

bool TFrameDeleteFrm::RunRange(int first, int last) {
    if (!RangeEdit::DeleteBeats(*Host->CurrentLayer(), Host->Undo(), first, last)) return false;
    Host->UpdateBeatRange();
    return true;
}

} // namespace forge
