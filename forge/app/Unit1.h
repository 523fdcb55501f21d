#pragma once

#include <QDialog>

class QPushButton;
class QScrollBar;
class QSpinBox;

namespace forge {

class IBeatDialogHost;

/// The brightness window (caption "Form1", not modal): "三基色调色" scales the red, green and blue
/// of every beat by a percentage; each percentage is a scroll bar and a spin box kept equal.
class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(IBeatDialogHost* host, QWidget* parent = nullptr);

    /// Red, green, blue.
    QScrollBar* Bars[3];
    QSpinBox* Spins[3];
    QPushButton* OkButton;
    QPushButton* CloseButton; ///< "关闭"

    void OkButtonClick();

private:
    IBeatDialogHost* Host;
};

} // namespace forge
