#pragma once

#include <QDialog>

class IDesignDialogHost;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

/// The options dialog ("选项设定"): the size of the designer canvas ("画布大小").
class TWanggeOptionFrm : public QDialog {
    Q_OBJECT
public:
    explicit TWanggeOptionFrm(IDesignDialogHost* host, QWidget* parent = nullptr);

    /// The "当前大小" labels and both fields take the canvas size; the first page shows.
    void SetCurrentSize(int width, int height);
    /// "确定": the canvas takes the new size, cleared to black; the dialog closes with OK.
    void Button3Click();

    QTabWidget* PageControl = nullptr;
    QLabel* CurrentWidth = nullptr;
    QLabel* CurrentHeight = nullptr;
    QSpinBox* WidthEdit = nullptr;  ///< "宽度(W)", 1 … `MaxCanvasSide` pixels
    QSpinBox* HeightEdit = nullptr; ///< "高度(H)"
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;

private:
    IDesignDialogHost* Host;
};
