#pragma once

#include <functional>

#include <QDialog>

class QPushButton;
class QSpinBox;

/// The text size dialog of the text-to-beats window ("FrameFontSizeFrm"): the size of its edit
/// picture.
class TFrameFontSizeFrm : public QDialog {
    Q_OBJECT
public:
    explicit TFrameFontSizeFrm(QWidget* parent = nullptr);

    /// "确定": the picture is resized (`OnResize`) and the dialog closes with OK.
    void Button1Click();

    QSpinBox* SpinWidth = nullptr;
    QSpinBox* SpinHeight = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    /// Resizes the text window's edit picture to width x height.
    std::function<void(int width, int height)> OnResize;
};
