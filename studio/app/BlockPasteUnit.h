#pragma once

#include <QDialog>

#include "studio/grid/FrameDataUnit.h"

class IBlockHost;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TFrameData;

/// The block paste dialog "块粘贴": pastes the block clipboard into `BlockRect` of the beats from
/// "起始节拍" on, "粘贴次数" times, inserting or overwriting, in one of four directions. Made on
/// first use and kept.
/// VexoForge's `forge::TBlockPasteFrm` has the same controls over its own frame model and names its clipboard
/// and rectangle through virtual calls, which its beat paste replaces.
class TBlockPasteFrm : public QDialog {
    Q_OBJECT
public:
    explicit TBlockPasteFrm(IBlockHost* host, QWidget* parent = nullptr);

    /// Before every showing: "起始节拍" := current beat + 1, "粘贴次数" := 1.
    void Prepare();
    /// "透明粘贴" and the combine modes show only while "覆盖" is chosen.
    void UpdateModeControls();
    /// "确定": pastes and closes.
    virtual void OkClick();

    bool InsertChosen() const;
    /// 0 原来方向, 1 相反方向, 2 水平翻转, 3 竖直翻转.
    int Direction() const;
    void SetDirection(int direction);
    /// 0 正常覆盖, 1 相加运算, 2 相减运算, 3 蒙板运算.
    int CombineMode() const;
    void SetCombineMode(int mode);

    QRadioButton* InsertRadio = nullptr;    ///< "插入"
    QRadioButton* OverwriteRadio = nullptr; ///< "覆盖"
    QRadioButton* DirectionRadios[4] = {};
    QSpinBox* StartEdit = nullptr; ///< "起始节拍"
    QSpinBox* TimesEdit = nullptr; ///< "粘贴次数", 1 to 500
    QCheckBox* TransparentCheck = nullptr;
    QGroupBox* CombineGroup = nullptr;
    QRadioButton* CombineRadios[4] = {};
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    /// Beat s of the current section when it exists, else null (the engine makes a black beat).
    const TFrameData* BaseBeat(int s) const;

    IBlockHost* FHost;
    QGridLayout* Fields = nullptr;
};
