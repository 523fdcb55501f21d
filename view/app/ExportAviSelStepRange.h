#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/HostUi.h"

namespace view {

class TForm6;

/// The range dialog of the AVI export: first and last frame, quality and splitting.
class TExportAviSelStepRangeDlg : public QDialog {
    Q_OBJECT
public:
    TExportAviSelStepRangeDlg(HostUi* ui, QWidget* parent = nullptr);

    /// Fills the edits for a movie of `frameCount` frames and shows the dialog modally.
    void ShowFor(int frameCount);
    /// "确认": checks the range; on success shows the output dialog and closes.
    void OKBtnClick();
    /// Reads the two edits as integers; false (with the message shown) when one is not a number.
    bool ReadRange(int& start, int& end);
    /// 0: 256 colours, 1: 24-bit colour.
    /// The warning for a range of `frameCount` frames, or an empty text when it is fine.
    static QString RangeMessage(int start, int end, int frameCount);
    int Quality() const { return RadioGroup1Item1->isChecked() ? 1 : 0; }
    bool Split() const { return CheckBox1->isChecked(); }

    TForm6* Output = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label4 = nullptr;
    QRadioButton* RadioGroup1Item0 = nullptr;
    QRadioButton* RadioGroup1Item1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    HostUi* Ui;
    int FrameCount = 0;
};

} // namespace view
