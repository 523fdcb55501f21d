#pragma once

#include "forge/app/BlockCopyUnit.h"

namespace forge {

class TRadioGroup;

/// "删除奇偶节拍" (not modal): deletes the odd ("奇节拍") or even ("偶节拍") beats of the range,
/// counted from 1.
class TJIouFrm : public TBlockCopyFrm {
    Q_OBJECT
public:
    explicit TJIouFrm(IBeatDialogHost* host, QWidget* parent = nullptr);

    TRadioGroup* RadioGroup1; ///< "奇偶节拍"

protected:
    bool RunRange(int first, int last) override;
    bool ChecksRange() const override { return false; }
};

} // namespace forge
