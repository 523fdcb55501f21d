#pragma once

#include <QDialog>
#include <QRect>

#include "forge/app/MainCommands.h"
#include "forge/FrameDataUnit.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace forge {

class IBeatDialogHost;
class TRadioGroup;

/// "块粘贴": pastes the block clipboard into the block rectangle from a start beat on, a number
/// of times, inserting new beats ("插入") or over the beats there ("覆盖", with transparency and
/// the combining operation), in one of four directions. `TFramePasteFrm` pastes the beat
/// clipboard over the whole grid with the same controls.
/// VexoStudio's `TBlockPasteFrm` has the same controls and pastes through its grid editor's block host into
/// the sections of a grid layer.
class TBlockPasteFrm : public QDialog {
    Q_OBJECT
public:
    TBlockPasteFrm(IBeatDialogHost* host, QWidget* parent,
                   const QString& caption = Caption(ECmd::BlockPaste));

    TRadioGroup* RadioGroup1; ///< "粘贴模式": "插入", "覆盖"
    TRadioGroup* RadioGroup2; ///< "粘贴方向"
    QSpinBox* SpinEdit1;      ///< "起始节拍"
    QSpinBox* SpinEdit2;      ///< "粘贴次数", 1-500
    QCheckBox* CheckBox1;     ///< "透明粘贴"
    TRadioGroup* RadioGroup3; ///< "正常覆盖", "相加运算", "相减运算", "蒙板运算"
    QPushButton* OkButton;
    QPushButton* CancelButton;

    /// What showing the dialog does: start = current beat + 1, times = 1.
    void Prepare();
    /// Transparency and operation shown only in mode "覆盖".
    void UpdateModeControls();
    void OkButtonClick();

protected:
    virtual TFrameList& Clipboard() const;
    virtual QRect PasteRect() const;
    virtual QString EmptyText() const { return QStringLiteral("块剪贴板为空"); }
    IBeatDialogHost* Host;
};

} // namespace forge
