#pragma once

#include <cstdint>
#include <functional>

#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;
class QSpinBox;
class TSwatch;

/// The values of "网格规格" for a new grid. Colours are Windows colour values (red in the low byte).
struct TNewGrid {
    int Rows = 0;
    int Cols = 0;
    int CellWidth = 0;
    int CellHeight = 0;
    int ColorCount = 0;     ///< "基色数", 1-3
    int ScanType = 0;       ///< "扫描方式": 0 "普通扫描", 1 "渐变扫描"
    uint32_t GridColor = 0; ///< "边框颜色": the grid lines' colour
};

/// "网格规格": rows, columns, cell size, base colours, grid-line colour and scan type of a new grid,
/// handed to the host's `Make` by "确定" before the dialog closes with OK. VexoStudio's grid editor
/// makes a new grid layer of them (cells 10 × 10 at first); VexoForge's main window makes a new
/// program of them (cells 22 × 35 at first, the fields framed as "定义网格").
class TNewFrm : public QDialog {
    Q_OBJECT
public:
    using TMake = std::function<void(const TNewGrid& grid)>;
    /// A dialog whose cell fields start at `cellWidth` × `cellHeight`; with a `frame` title the
    /// fields sit in a frame of that title.
    TNewFrm(TMake make, QWidget* parent, int cellWidth, int cellHeight, const QString& frame = {});

    /// The fields as they stand.
    TNewGrid Values() const;
    /// "确定": `Make` with the fields, then the dialog closes with OK.
    void OkButtonClick();
    /// The "边框颜色" swatch: a colour dialog (`ChooseColor`).
    void BorderColourClick();
    uint32_t GridColour() const { return Grid; }
    void SetGridColour(uint32_t colour);

    QSpinBox* RowSpinEdit = nullptr;    ///< "行数", 1-3000
    QSpinBox* ColSpinEdit = nullptr;    ///< "列数", 1-3000
    QSpinBox* CelWSpinEdit = nullptr;   ///< "网格宽", 1-150
    QSpinBox* CelHSpinEdit = nullptr;   ///< "网格高", 1-150
    QSpinBox* ColorsSpinEdit = nullptr; ///< "基色数", 1-3
    QComboBox* ComboBox1 = nullptr;     ///< "扫描方式"
    TSwatch* BorderColour = nullptr;    ///< "边框颜色"
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    /// The colour dialog behind the swatch: true with the chosen colour.
    std::function<bool(uint32_t& color)> ChooseColor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMake Make;
    uint32_t Grid = 0x808080; // grey, RGB(128, 128, 128)
};
