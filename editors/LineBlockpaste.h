#pragma once

#include <QDialog>

class IWiringHost;
class QSpinBox;

/// The wiring block paste window ("线路块粘贴"): pastes the copied wiring block at a 1-based row
/// and column, repeatedly, stepping the place after each paste. Stays on top; keeps its values.
class TLineBlockPasteFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLineBlockPasteFrm(IWiringHost* host, QWidget* parent = nullptr);

    /// "确定": "重复次数" pastes (at most `LineWiring::MaxPasteRepeats`), each followed by the step.
    void Button1Click();
    /// "增加": the start row and column move by their increments.
    void Button3Click();

    QSpinBox* SpinEdit1 = nullptr; ///< "开始的行数"
    QSpinBox* SpinEdit2 = nullptr; ///< "开始的列数"
    QSpinBox* SpinEdit3 = nullptr; ///< "行数增量"
    QSpinBox* SpinEdit4 = nullptr; ///< "列数增量"
    QSpinBox* SpinEdit5 = nullptr; ///< "重复次数"

private:
    IWiringHost* Host;
};
