#pragma once

#include "forge/app/BlockCopyUnit.h"

namespace forge {

/// "节拍剪切": cuts the beats of the range into the beat clipboard; the beat scroll bar moves one back.
class TFrameCutFrm : public TBlockCopyFrm {
    Q_OBJECT
public:
    explicit TFrameCutFrm(IBeatDialogHost* host, QWidget* parent = nullptr);

protected:
    bool RunRange(int first, int last) override;
};

} // namespace forge
