#pragma once

#include "forge/app/BlockCopyUnit.h"

namespace forge {

/// "节拍加倍": each beat of the range is followed by "加 n 倍" copies of itself.
/// VexoStudio's `TFramesFrm` is a dialog of its own that also refuses a range outside the beats.
class TFramesFrm : public TBlockCopyFrm {
    Q_OBJECT
public:
    explicit TFramesFrm(IBeatDialogHost* host, QWidget* parent = nullptr);

    QSpinBox* SpinEdit3; ///< copies per beat, 1-200

protected:
    bool RunRange(int first, int last) override;
};

} // namespace forge
