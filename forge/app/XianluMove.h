#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace forge {

class IWiringDialogHost;

/// "线路移动": moves the wiring and its display frame down and right; the boxes count from 1,
/// so 1 and 1 leave the wiring where it is.
class TXianLuMoveFrm : public QDialog {
    Q_OBJECT
public:
    explicit TXianLuMoveFrm(IWiringDialogHost* host, QWidget* parent = nullptr);

    QSpinBox* SpinEdit1; ///< "行数"
    QSpinBox* SpinEdit2; ///< "列数"
    QPushButton* OkButton;
    QPushButton* CancelButton;

    /// "确定": the main window's wiring move by (rows - 1, columns - 1), then the dialog closes.
    void OkButtonClick();

private:
    IWiringDialogHost* Host;
};

} // namespace forge
