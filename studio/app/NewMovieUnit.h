#pragma once

#include <QDialog>

class IDesignDialogHost;
class QLineEdit;
class QPushButton;

/// The new-animation dialog ("新建动画"): a new, empty drawing on a canvas of the chosen size.
class TNewMovieFrm : public QDialog {
    Q_OBJECT
public:
    explicit TNewMovieFrm(IDesignDialogHost* host, QWidget* parent = nullptr);

    /// "确定": a new black canvas of the size (`NewCanvas`), both undo stacks emptied, the music
    /// file forgotten, closed with OK. A size that is no number, or none a canvas can have, keeps
    /// the dialog open with a message.
    void BtnOKClick();

    QLineEdit* NameEdit = nullptr;   ///< "名称" (not used)
    QLineEdit* WidthEdit = nullptr;  ///< "宽度(W)"
    QLineEdit* HeightEdit = nullptr; ///< "高度(H)"
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

private:
    IDesignDialogHost* Host;
};
