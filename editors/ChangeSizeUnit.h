#pragma once

#include <functional>

#include <QDialog>

class QPushButton;
class QSpinBox;

/// "调整网格大小": the on-screen width ("网格宽") and height ("网格高") of a cell, handed to the
/// host's `Apply` by "确定" before the dialog closes with OK. VexoStudio's grid editor gives the
/// current layer's cells that size, made smaller where the canvas could not hold them; VexoForge's
/// main window runs its cell-size command, which also resizes its canvas.
class TchangeSizeFrm : public QDialog {
    Q_OBJECT
public:
    using TApply = std::function<void(int cellWidth, int cellHeight)>;
    TchangeSizeFrm(TApply apply, QWidget* parent);

    /// "确定": `Apply` with the two sizes, then the dialog closes with OK.
    void OkButtonClick();

    QSpinBox* celw = nullptr; ///< "网格宽", 1-150
    QSpinBox* celh = nullptr; ///< "网格高", 1-150
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    TApply Apply;
};
