#include "forge/app/FrameDeleteUnit.h"

#include <algorithm>

#include <QScrollBar>

#include "forge/RangeEditUnit.h"
#include "forge/app/MainUnit.h"

namespace forge {

TFrameDeleteFrm::TFrameDeleteFrm(TMainFrm* main) : TBlockCopyFrm(main, QStringLiteral("节拍删除")) {}

bool TFrameDeleteFrm::RunRange(int first, int last) {
    if (!RangeEdit::DeleteBeats(*Main->CurrentLayer(), *Main->Journals.Undo, first, last)) return false;
    Main->UpdateBeatRange();
    return true;
}

} // namespace forge
