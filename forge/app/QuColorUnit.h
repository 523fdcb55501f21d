#pragma once

#include "forge/app/BlockCopyUnit.h"

class QScrollBar;

namespace forge {

/// "去掉颜色" (not modal): every cell of the range whose colour at four bits per channel equals
/// "原来的颜色" takes "新的颜色". Each level 0-15 is a scroll bar and a spin box kept equal.
class TQuColorFrm : public TBlockCopyFrm {
    Q_OBJECT
public:
    explicit TQuColorFrm(IBeatDialogHost* host, QWidget* parent = nullptr);

    /// "原来的颜色" red, green, blue; then "新的颜色" red, green, blue.
    QScrollBar* Bars[6];
    QSpinBox* Spins[6];

protected:
    bool RunRange(int first, int last) override;
    bool ChecksRange() const override { return false; }
};

} // namespace forge
