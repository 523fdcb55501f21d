#pragma once

#include "forge/app/BlockCopyUnit.h"

namespace forge {

/// "节拍删除": deletes the beats of the range; the beat scroll bar keeps its position.
class TFrameDeleteFrm : public TBlockCopyFrm {
    Q_OBJECT
public:
    explicit TFrameDeleteFrm(IBeatDialogHost* host, QWidget* parent = nullptr);

protected:
    bool RunRange(int first, int last) override;
};

} // namespace forge
