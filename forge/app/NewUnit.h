#pragma once

#include <QDialog>

#include "forge/FrameDataUnit.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace forge {

class TMainFrm;

/// "网格规格": rows, columns, cell size, base colours, grid-line colour and scan type of a new
/// program. "确定" makes the program in the main window.
class TNewFrm : public QDialog {
    Q_OBJECT
public:
    explicit TNewFrm(TMainFrm* main);

    QSpinBox* RowSpinEdit;
    QSpinBox* ColSpinEdit;
    QSpinBox* CelWSpinEdit;
    QSpinBox* CelHSpinEdit;
    QSpinBox* ColorsSpinEdit;
    QComboBox* ComboBox1;
    QLabel* BorderColour;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    /// The colour of the "边框颜色" swatch: the grid lines' colour.
    TColor GridColour() const { return Grid; }
    void SetGridColour(TColor colour);

    void OkButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainFrm* Main;
    TColor Grid = RGB(128, 128, 128);
};

} // namespace forge
