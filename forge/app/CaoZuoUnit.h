#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace forge {

class IRepeatStepHost;

/// "重复操作": repeats the effect press of the last direction a number of times.
/// VexoStudio's `TCaozuoFrm` steps first and then stops at the last beat while overwriting.
class TCaozuoFrm : public QDialog {
    Q_OBJECT
public:
    explicit TCaozuoFrm(IRepeatStepHost* host, QWidget* parent = nullptr);

    QSpinBox* SpinEdit1; ///< "重复操作次数", 1-1000
    QPushButton* OkButton;
    QPushButton* CancelButton;

    /// Runs the presses, stopping early in overwrite mode once the last beat is reached; every
    /// press journals what it changes.
    void OkButtonClick();

private:
    IRepeatStepHost* Host;
};

} // namespace forge
