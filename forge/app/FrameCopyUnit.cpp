#include "forge/app/FrameCopyUnit.h"

#include <algorithm>

#include <QScrollBar>

#include "forge/RangeEditUnit.h"
#include "forge/app/MainUnit.h"

namespace forge {

TFrameCopyFrm::TFrameCopyFrm(TMainFrm* main) : TBlockCopyFrm(main, QStringLiteral("节拍复制")) {}

bool TFrameCopyFrm::RunRange(int first, int last) {
    if (!RangeEdit::CopyBeats(*Main->CurrentLayer(), first, last, Main->BeatClipboard)) return false;
    Main->EnableBeatPaste(true);
    return false;
}

} // namespace forge
