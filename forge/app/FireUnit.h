#pragma once

#include <QDialog>
#include <QRect>

#include "forge/FrameDataUnit.h"
#include "platform/Random.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace forge {

class TMainFrm;

/// "跳动火焰设置": jumping flames in the lines of the main window's area (its block, or the
/// whole grid), appended after the current layer's last beat as one undo step. Created with the
/// main window and kept; shown modeless, hidden by "确定" and "取消".
class TFireFrm : public QDialog {
    Q_OBJECT
public:
    explicit TFireFrm(TMainFrm* host);

    /// "确定": an empty palette shows its warning; otherwise the chosen generator appends the
    /// beats. The window hides in both cases.
    void BtnOKClick();
    /// "列数" and "跳动方向": the two count fields show only for "自定义列", limited to the
    /// lines of the current direction.
    void RadioGroup1Click();
    void RadioGroup3Click();
    /// The cap colour chosen in "帽颜色".
    TColor CapColor() const;

    QButtonGroup* RadioGroup1 = nullptr; ///< "列数": 0 "奇数列", 1 "所有列", 2 "自定义列"
    QButtonGroup* RadioGroup2 = nullptr; ///< "跳动种类": 0 "老跳动" .. 3 "颜色块新跳动"
    QButtonGroup* RadioGroup3 = nullptr; ///< "跳动方向": 0 "行方向", 1 "列方向"
    QComboBox* ComboBox1 = nullptr;      ///< "帽颜色"
    QSpinBox* SpinEdit1 = nullptr;       ///< "节拍数", 1-1000
    QSpinBox* SpinEdit2 = nullptr;       ///< "个亮", lit lines per group
    QSpinBox* SpinEdit3 = nullptr;       ///< "个灭", unlit lines per group
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

    /// The generator of the flames; each line reseeds it from the clock unless tests clear
    /// `ReseedFromClock` and seed it themselves.
    TRandom Random;
    bool ReseedFromClock = true;

private:
    /// The block while one is defined, else the whole grid, kept inside the grid.
    QRect Area() const;
    /// Shows or hides the count fields and limits them to the lines of the direction.
    void ApplyLimits();

    TMainFrm* Host;
};

} // namespace forge
