#pragma once

#include "forge/app/BlockCopyUnit.h"

namespace forge {

/// "块剪切": cuts the block rectangle of the range into the block clipboard (the cells become black).
class TBlockCutFrm : public TBlockCopyFrm {
    Q_OBJECT
public:
    explicit TBlockCutFrm(IBeatDialogHost* host, QWidget* parent = nullptr);

protected:
    bool RunRange(int first, int last) override;
};

} // namespace forge
