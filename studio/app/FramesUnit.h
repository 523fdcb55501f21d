#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;
class IGridDialogHost;

/// The beat doubling dialog ("节拍加倍"): every beat of a range gets copies right after it.
/// VexoForge's `forge::TFramesFrm` is one of its range dialogs (`forge::TBlockCopyFrm`) with the same copies
/// field added.
class TFramesFrm : public QDialog {
    Q_OBJECT
public:
    explicit TFramesFrm(IGridDialogHost* editor, QWidget* parent = nullptr);

    /// "确定": refuses an end before the start or a range outside the beats (the dialog stays
    /// open), else doubles the beats and closes with OK.
    void Button1Click();
    /// "首拍": the start becomes 1.
    void FirstClick();
    /// "末拍": the end becomes the beat count.
    void LastClick();

    QSpinBox* SpinStart = nullptr;
    QSpinBox* SpinEnd = nullptr;
    QSpinBox* SpinTimes = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    int BeatCount() const;
    IGridDialogHost* Editor;
};
