#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class IGridDialogHost;

/// The deformation dialog ("变形"): one of nine picture transforms over a range of beats.
class TBianXingFrm : public QDialog {
    Q_OBJECT
public:
    explicit TBianXingFrm(IGridDialogHost* editor, QWidget* parent = nullptr);

    /// Both beat fields run from 1 to the beat count.
    void SetBeatCount(int beats);
    /// "确定": refuses an end before the start (the dialog stays open), else transforms the beats
    /// and closes with OK.
    void Button1Click();
    /// "首拍": the start becomes its minimum.
    void FirstClick();
    /// "末拍": the end becomes its maximum.
    void LastClick();

    QComboBox* ComboKind = nullptr;
    QSpinBox* SpinStart = nullptr;
    QSpinBox* SpinEnd = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* LabAmount = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    IGridDialogHost* Editor;
};
