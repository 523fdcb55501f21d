#include "forge/app/BlockCutUnit.h"

#include <algorithm>

#include <QScrollBar>

#include "forge/RangeEditUnit.h"
#include "forge/app/MainUnit.h"

namespace forge {

TBlockCutFrm::TBlockCutFrm(TMainFrm* main) : TBlockCopyFrm(main, QStringLiteral("块剪切")) {}

bool TBlockCutFrm::RunRange(int first, int last) {
    if (!RangeEdit::CutBlock(*Main->CurrentLayer(), *Main->Journals.Undo, first, last, Main->BlockRect,
                             Main->BlockClipboard))
        return false;
    Main->EnableBlockPaste(true);
    return true;
}

} // namespace forge
