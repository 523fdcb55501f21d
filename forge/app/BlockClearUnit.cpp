/*
 * Clears the block rectangle over a beat range of the current layer, recording the change in the
 * host's undo.
 */
#include "forge/app/BlockClearUnit.h"

#include <algorithm>

#include "forge/RangeEditUnit.h"
#include "forge/app/ForgeDialogHost.h"

namespace forge {

TBlockClearFrm::TBlockClearFrm(IBeatDialogHost* host, QWidget* parent)
    : TBlockCopyFrm(host, parent, Caption(ECmd::BlockClear)) {}

bool TBlockClearFrm::RunRange(int first, int last) {
    // Its result tells `OkButtonClick` whether the program is marked modified.
    return RangeEdit::ClearBlock(*Host->CurrentLayer(), Host->Undo(), first, last, Host->BlockRect());
}

} // namespace forge
