#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;
class IGridDialogHost;

/// The grid scaling dialog ("网格缩放"): resamples every beat of the current layer to a new
/// number of rows and columns.
class TScaleCelFrm : public QDialog {
    Q_OBJECT
public:
    explicit TScaleCelFrm(IGridDialogHost* editor, QWidget* parent = nullptr);

    /// "确定": resizes the beats (smoothly when "平滑缩放" is ticked); closes with OK either way.
    void Button1Click();

    QSpinBox* SpinRows = nullptr;
    QSpinBox* SpinCols = nullptr;
    QCheckBox* CheckSmooth = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    IGridDialogHost* Editor;
};
