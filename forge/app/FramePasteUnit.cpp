/*
 * The beat paste dialog: the shared paste dialog, fed with the beat clipboard and with the whole
 * grid of the current layer as its target.
 */
#include "forge/app/FramePasteUnit.h"

#include "forge/BeatEditUnit.h"
#include "forge/app/ForgeDialogHost.h"

namespace forge {

TFramePasteFrm::TFramePasteFrm(IBeatDialogHost* host, QWidget* parent)
    : TBlockPasteFrm(host, parent, QStringLiteral("节拍复制")) {}

TFrameList& TFramePasteFrm::Clipboard() const {
    return Host->BeatClipboard();
}

QRect TFramePasteFrm::PasteRect() const {
    return BeatEdit::WholeGrid(*Host->CurrentLayer());
}

} // namespace forge
