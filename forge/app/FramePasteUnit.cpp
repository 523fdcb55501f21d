#include "forge/app/FramePasteUnit.h"

#include "forge/BeatEditUnit.h"
#include "forge/app/MainUnit.h"

namespace forge {

TFramePasteFrm::TFramePasteFrm(TMainFrm* main) : TBlockPasteFrm(main, QStringLiteral("节拍复制")) {}

TFrameList& TFramePasteFrm::Clipboard() const {
    return Main->BeatClipboard;
}

QRect TFramePasteFrm::PasteRect() const {
    return BeatEdit::WholeGrid(*Main->CurrentLayer());
}

} // namespace forge
