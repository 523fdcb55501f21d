#pragma once

#include <QDialog>

class IDesignDialogHost;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

/// The run selection dialog: selects runs of shapes of the current drawing layer by position,
/// `run` shapes every `run + gap` from the 1-based start.
class TSelectFrm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectFrm(IDesignDialogHost* host, QWidget* parent = nullptr);

    /// Caption and group box "<word>选择", run-length label "<word>数量" (the designer window
    /// passes "连续").
    void SetMode(const QString& word);
    /// "确定": selects the runs; a start beyond the shapes or a run longer than them keeps the
    /// dialog open with a message (the selection already emptied).
    void Button1Click();

    QGroupBox* GroupBox = nullptr;
    QSpinBox* StartEdit = nullptr; ///< "起始位置"
    QLabel* RunLabel = nullptr;
    QSpinBox* RunEdit = nullptr;
    QSpinBox* GapEdit = nullptr; ///< "间隔大小"
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    IDesignDialogHost* Host;
};
