#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace forge {

class IBeatDialogHost;
class TRadioGroup;

/// "错位粘贴" (not modal): pastes a one-row (one-column) clipboard block into the rows (columns) of
/// the block after its first, each one some beats further on; the same interval every time or the
/// intervals typed one per line. Stays open after a paste.
/// VexoStudio's `TCuoWeiPasteFrm` pastes with one interval and closes.
class TCuoWeiPasteFrm : public QDialog {
    Q_OBJECT
public:
    explicit TCuoWeiPasteFrm(IBeatDialogHost* host, QWidget* parent = nullptr);

    TRadioGroup* RadioGroup1; ///< "模式": "行模式", "列模式"
    TRadioGroup* RadioGroup2; ///< "方向"
    QSpinBox* SpinEdit1;      ///< "起始节拍"
    TRadioGroup* RadioGroup3; ///< "相同间隔", "不同间隔"
    QSpinBox* SpinEdit2;      ///< "节拍间隔"
    QPlainTextEdit* Memo1;    ///< one interval per line for "不同间隔"
    QPushButton* OkButton;
    QPushButton* CancelButton;

    /// The opener resets the interval mode to "相同间隔".
    void Prepare();
    void ModeChange();
    void IntervalModeChange();
    void OkButtonClick();

private:
    IBeatDialogHost* Host;
};

} // namespace forge
