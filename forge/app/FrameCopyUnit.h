#pragma once

#include "forge/app/BlockCopyUnit.h"

namespace forge {

/// "节拍复制": copies the beats of the range into the beat clipboard.
class TFrameCopyFrm : public TBlockCopyFrm {
    Q_OBJECT
public:
    explicit TFrameCopyFrm(IBeatDialogHost* host, QWidget* parent = nullptr);

protected:
    bool RunRange(int first, int last) override;
};

} // namespace forge
