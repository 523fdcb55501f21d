#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;
class TProgramFrm;

/// The cell-size dialog ("调整网格大小"): the on-screen width and height of a cell.
class TchangeSizeFrm : public QDialog {
    Q_OBJECT
public:
    explicit TchangeSizeFrm(TProgramFrm* editor, QWidget* parent = nullptr);

    /// "确定": the current layer's cells take the size (within what the canvas allows), the
    /// canvas follows and the dialog closes with OK.
    void Button1Click();

    QSpinBox* SpinWidth = nullptr;
    QSpinBox* SpinHeight = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    TProgramFrm* Editor;
};
