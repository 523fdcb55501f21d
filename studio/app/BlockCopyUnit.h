#pragma once

#include <QDialog>
#include <QLabel>

#include "studio/grid/FrameDataUnit.h"

class IBlockHost;
class QGridLayout;
class QPushButton;
class QSpinBox;
class TFrameDesignHelper;
class TSection;

/// A label that shows a colour and opens a colour dialog when clicked (the dialogs' "填充色"
/// and "透明色").
class TDialogColorLabel : public QLabel {
    Q_OBJECT
public:
    explicit TDialogColorLabel(QWidget* parent = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TColor FColor = 0;
};

/// The beat-range dialog: the first and last beat (1-based) of a block or beat copy, cut or
/// delete. Its mode 0 to 5 names the operation and the caption.
/// VexoForge's `forge::TBlockCopyFrm` asks for the same range on its own frame model and is the base of one
/// dialog per command, where this one runs the command its mode names.
class TBlockCopyFrm : public QDialog {
    Q_OBJECT
public:
    explicit TBlockCopyFrm(IBlockHost* host, QWidget* parent = nullptr);

    /// Both fields show the current beat + 1, limited to 1 .. beat count; sets mode and caption.
    void SetMode(int mode);
    int Mode() const { return FMode; }

    void FirstClick(); ///< "首拍"
    void LastClick();  ///< "末拍"
    /// "确定": checks the range and runs the mode's operation; stays open after a message.
    virtual void OkClick();

    QSpinBox* StartEdit = nullptr; ///< "起始节拍"
    QSpinBox* EndEdit = nullptr;   ///< "结束节拍"
    QPushButton* FirstButton = nullptr;
    QPushButton* LastButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    /// What the range fields hold.
    enum class TRange {
        Valid,    ///< beats the current section holds
        Reversed, ///< the end before the start: the message was shown, the dialog stays open
        Outside,  ///< beats the current section does not hold (an empty section): nothing to do
    };
    /// Reads s and the count n of the chosen range.
    TRange ReadRange(int& s, int& n);
    /// The current section of the engine's current layer, or null.
    TSection* CurrentSection() const;
    int BeatCount() const;

    IBlockHost* FHost;
    int FMode = 3;
    QGridLayout* Fields = nullptr;
};
