#pragma once

#include "forge/app/BlockCopyUnit.h"

namespace forge {

/// "块清除": makes the block rectangle of the range black.
/// VexoStudio's `TBlockClearFrm` paints the block in a chosen "填充色" and records no undo step.
class TBlockClearFrm : public TBlockCopyFrm {
    Q_OBJECT
public:
    explicit TBlockClearFrm(IBeatDialogHost* host, QWidget* parent = nullptr);

protected:
    bool RunRange(int first, int last) override;
};

} // namespace forge
