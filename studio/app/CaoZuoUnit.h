#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;
class IGridDialogHost;

/// The repeat dialog ("重复操作"): repeats the editor's last effect step a number of times.
/// VexoForge's `forge::TCaozuoFrm` checks for the last beat before each step, and only while not inserting,
/// where this one steps first.
class TCaozuoFrm : public QDialog {
    Q_OBJECT
public:
    explicit TCaozuoFrm(IGridDialogHost* editor, QWidget* parent = nullptr);

    /// "确定": the steps, stopping early at the last beat in overwrite mode; closes with OK.
    void Button1Click();

    QSpinBox* SpinCount = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    IGridDialogHost* Editor;
};
