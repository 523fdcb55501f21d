#pragma once

#include <QDialog>

#include "forge/app/MainCommands.h"

class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace forge {

class IBeatDialogHost;

/// "块复制" and the base of the other range dialogs: the first and last beat of a range of the
/// current layer (numbered from 1), "首拍" / "末拍", and the command that "确定" runs on the range.
/// The derived dialogs keep these controls and replace the caption, add their own controls and
/// change the command.
/// VexoStudio's `TBlockCopyFrm` asks for the same range over the sections of a grid layer and runs the
/// command its mode names instead of being derived.
class TBlockCopyFrm : public QDialog {
    Q_OBJECT
public:
    TBlockCopyFrm(IBeatDialogHost* host, QWidget* parent, const QString& caption = Caption(ECmd::BlockCopy));

    QSpinBox* SpinEdit1;      ///< "起始节拍"
    QSpinBox* SpinEdit2;      ///< "结束节拍"
    QPushButton* FirstButton; ///< "首拍"
    QPushButton* LastButton;  ///< "末拍"
    QPushButton* OkButton;
    QPushButton* CancelButton;

    /// What the main window does before showing the dialog: both values the current beat + 1,
    /// limited to 1 .. beat count.
    void Prepare();
    void FirstButtonClick();
    void LastButtonClick();
    /// "确定": a reversed range shows "起始节拍小于结束节拍,请重新选择" and keeps the dialog open
    /// (where the dialog checks it); otherwise the command runs, the current beat is shown again
    /// and the dialog closes.
    void OkButtonClick();

protected:
    /// Runs the dialog's command on beats first..last (0-based); true when beats changed.
    virtual bool RunRange(int first, int last);
    /// False for the dialogs that simply do nothing with a reversed range.
    virtual bool ChecksRange() const { return true; }
    /// Where derived dialogs put their own controls, above the buttons.
    QVBoxLayout* Extra;
    IBeatDialogHost* Host;
};

} // namespace forge
