#pragma once

#include <functional>

#include <QDialog>

#include "studio/grid/FrameDataUnit.h"

class QComboBox;
class QPushButton;
class QSpinBox;
class TColorLabel;
class TProgramFrm;

/// The new-grid dialog ("网格规格"): the size, cells, base colours, grid colour and scan type of
/// a new grid layer, made on "确定".
class TNewFrm : public QDialog {
    Q_OBJECT
public:
    explicit TNewFrm(TProgramFrm* editor, QWidget* parent = nullptr);

    /// "确定": makes the layer (replacing every layer when the editor's `ReplaceLayer` is set)
    /// and closes the dialog with OK.
    void Button1Click();
    /// The grid-colour label: a colour dialog (`ChooseColor`).
    void LabBorderClick();

    QSpinBox* SpinRows = nullptr;
    QSpinBox* SpinCols = nullptr;
    QSpinBox* SpinCellWidth = nullptr;
    QSpinBox* SpinCellHeight = nullptr;
    QSpinBox* SpinColorCount = nullptr;
    TColorLabel* LabBorder = nullptr;
    QComboBox* ComboScan = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    /// The colour dialog behind the grid-colour label: true with the chosen colour.
    std::function<bool(TColor& color)> ChooseColor;

private:
    TProgramFrm* Editor;
};
