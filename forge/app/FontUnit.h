#pragma once

#include <memory>

#include <QDialog>

#include "forge/FrameDataUnit.h"

class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace forge {

class IBeatDialogHost;
class TRadioGroup;

/// The edit grid of the text dialog, drawn as 10 x 10 squares on 11-pixel steps; the mouse paints
/// cells in the main window's current colour.
class TFontPaintBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    const TFrameData* Grid = nullptr;

signals:
    void MouseDown(QPoint pos);
    void MouseMove(QPoint pos);
    void MouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

/// "字属性": turns a text (or a hand-drawn or loaded picture) into a small grid of cells, which can
/// be edited cell by cell, and appends beats in which the grid scrolls through the current layer
/// from right to left ("水平排列") or from bottom to top ("竖直排列").
/// VexoStudio's `TFrameFontFrm` ("字输入") does the same job on a picture that can be retouched, cropped and
/// moved in pieces.
class TFontFrm : public QDialog {
    Q_OBJECT
public:
    explicit TFontFrm(IBeatDialogHost* host, QWidget* parent = nullptr);
    ~TFontFrm() override;

    QLineEdit* Edit1;                ///< "输入文本"
    QSpinBox* SpinEdit1;             ///< "字间距离", -5..50
    QFontComboBox* ComboBoxFontName; ///< "字体"
    QComboBox* ComboBox1;            ///< "字体类型": "正常", "粗体"
    TRadioGroup* RadioGroup1;        ///< "排列方式"
    QSpinBox* SpinEditW;             ///< "字体宽"
    QSpinBox* SpinEditH;             ///< "字体高"
    QPushButton* EditButton;         ///< "编辑"
    QPushButton* OkButton;           ///< "确定"
    QPushButton* CancelButton;       ///< "取消"
    QPushButton* OpenButton;         ///< "打开文件"
    QPushButton* ClearButton;        ///< "清屏"
    QScrollArea* ScrollBox1;
    TFontPaintBox* PaintBox1;

    const TFrameData& Grid() const { return *EditGrid; }
    /// What the main window does on opening: "确定" off.
    void Prepare();
    void EditButtonClick();
    void OpenButtonClick();
    void ClearButtonClick();
    void OkButtonClick();
    /// Mouse on the paint box (its pixels).
    void PaintDown(const QPoint& pos);
    void PaintMove(const QPoint& pos);
    void PaintUp();

private:
    void SetGrid(std::unique_ptr<TFrameData> grid);
    void ShowGrid();
    bool PaintCell(const QPoint& pos);

    IBeatDialogHost* Host;
    std::unique_ptr<TFrameData> EditGrid;
    bool Painting = false;
    QPoint LastCell{-1, -1};
};

} // namespace forge
