#include "forge/app/BlockClearUnit.h"

#include <algorithm>

#include <QScrollBar>

#include "forge/RangeEditUnit.h"
#include "forge/app/MainUnit.h"

namespace forge {

TBlockClearFrm::TBlockClearFrm(TMainFrm* main) : TBlockCopyFrm(main, QStringLiteral("块清除")) {}

bool TBlockClearFrm::RunRange(int first, int last) {
    return RangeEdit::ClearBlock(*Main->CurrentLayer(), *Main->Journals.Undo, first, last, Main->BlockRect);
}

} // namespace forge
