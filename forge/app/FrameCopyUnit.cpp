/*
 * The beat copy dialog. The shared range dialog supplies the range, and this dialog copies those
 * beats into the beat clipboard.
 */
#include "forge/app/FrameCopyUnit.h"

#include <algorithm>

#include "forge/RangeEditUnit.h"
#include "forge/app/ForgeDialogHost.h"

namespace forge {

TFrameCopyFrm::TFrameCopyFrm(IBeatDialogHost* host, QWidget* parent)
    : TBlockCopyFrm(host, parent, Caption(ECmd::BeatCopy)) {}

bool TFrameCopyFrm::RunRange(int first, int last) {
    // Beat paste is enabled only after a successful copy. No journal is passed, because the layer
    // is not changed.
    if (!RangeEdit::CopyBeats(*Host->CurrentLayer(), first, last, Host->BeatClipboard())) return false;
    Host->EnableBeatPaste(true);
    return false;
}

} // namespace forge
