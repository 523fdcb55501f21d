#pragma once

#include <QDialog>

class IBlockHost;
class QComboBox;
class QPushButton;
class QSpinBox;

/// The staggered paste dialog "错位粘贴": pastes a one-row (one-column) block clipboard into each
/// further row (column) of the block, each "节拍间隔" beats after the one before.
/// VexoForge's `forge::TCuoWeiPasteFrm` stays open after a paste and also takes the intervals typed one per
/// line.
class TCuoWeiPasteFrm : public QDialog {
    Q_OBJECT
public:
    explicit TCuoWeiPasteFrm(IBlockHost* host, QWidget* parent = nullptr);

    /// Refills "方向" for the mode and selects its first item.
    void ModeChange();
    /// "确定": checks the clipboard, pastes and closes; stays open after a message.
    void OkClick();

    QComboBox* ModeBox = nullptr;      ///< "模式": 行模式, 列模式
    QComboBox* DirectionBox = nullptr; ///< "方向"
    QSpinBox* StartEdit = nullptr;     ///< "起始节拍"
    QSpinBox* IntervalEdit = nullptr;  ///< "节拍间隔"
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    IBlockHost* FHost;
};
