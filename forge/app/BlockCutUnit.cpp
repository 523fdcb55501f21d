/*
 * Block-cut dialog that keeps the block-copy dialog's range handling and replaces only the
 * per-range step with a cut into the block clipboard.
 */
#include "forge/app/BlockCutUnit.h"

#include <algorithm>

#include "forge/RangeEditUnit.h"
#include "forge/app/ForgeDialogHost.h"

namespace forge {

TBlockCutFrm::TBlockCutFrm(IBeatDialogHost* host, QWidget* parent)
    : TBlockCopyFrm(host, parent, Caption(ECmd::BlockCut)) {}

bool TBlockCutFrm::RunRange(int first, int last) {
    if (!RangeEdit::CutBlock(*Host->CurrentLayer(), Host->Undo(), first, last, Host->BlockRect(),
                             Host->BlockClipboard()))
        return false;
    // Only a successful cut makes block paste available; a failed cut returns false before this.
    Host->EnableBlockPaste(true);
    return true;
}

} // namespace forge
