#pragma once

#include <QDialog>

#include "forge/FrameDataUnit.h"

class QComboBox;
class QPushButton;
class QSpinBox;

namespace forge {

class IBeatDialogHost;
class TRadioGroup;

/// "颜色替换": pastes the clipboard in use (the block clipboard into the block while a block is
/// defined, else the beat clipboard over the whole grid) with its colours replaced, inserted after
/// or over the beats from "开始的位置".
/// VexoStudio's `TChangeColorFrm` only inserts the block clipboard's beats.
class TChangeColorFrm : public QDialog {
    Q_OBJECT
public:
    explicit TChangeColorFrm(IBeatDialogHost* host, QWidget* parent = nullptr);

    TRadioGroup* RadioGroup1; ///< "插入模式": "插入", "覆盖"
    QComboBox* ComboBox1;     ///< "原来颜色"
    QComboBox* ComboBox2;     ///< "新的颜色"
    QSpinBox* SpinEdit1;      ///< "开始的位置"
    QPushButton* OkButton;
    QPushButton* CancelButton;

    /// The colour of a colour name's index (红 黄 绿 青 蓝 紫 白).
    static TColor NamedColour(int index);
    /// What showing the dialog does: the start position is the beat count.
    void Prepare();
    void OkButtonClick();

private:
    IBeatDialogHost* Host;
};

} // namespace forge
