#pragma once

#include <QDialog>

#include "studio/grid/FrameDataUnit.h"
#include "studio/vector/TileLayout.h"

class IDesignDialogHost;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

/// The LED tiling dialog ("平铺"): rows and columns of rectangles, circles or one LED-dot panel
/// mapped cell by cell to the grid editor's selection, criss-cross line strips, fans and
/// triangles of segments, all made in the designer's current drawing layer.
///
/// The designer window keeps one instance, calls `SetSelection` with the grid editor's Ctrl
/// selection and current grid layer before each showing, and repaints the grid view afterwards.
class TPingPuFrm : public QDialog {
    Q_OBJECT
public:
    explicit TPingPuFrm(IDesignDialogHost* host, QWidget* parent = nullptr);

    /// The read-only "行" and "列" fields of the first three pages take the selection's row and
    /// column counts; the shapes take their colours from grid layer `layerIndex`.
    void SetSelection(const TGridRect& selection, int layerIndex);
    TGridRect Selection() const { return FSelection; }
    int DataLayer() const { return FDataLayer; }

    /// "水平平铺" "确定".
    void Button1Click();
    /// "竖直平铺" "确定".
    void Button5Click();
    /// "交叉平铺" "确定".
    void Button3Click();
    /// "扇形排列" "确定".
    void Button7Click();
    /// "三角水平排布" "确定".
    void Button9Click();

    QTabWidget* PageControl = nullptr;
    // "水平平铺"
    QLineEdit* HWidth = nullptr;
    QLineEdit* HHeight = nullptr;
    QLineEdit* HHGap = nullptr;
    QLineEdit* HVGap = nullptr;
    QLineEdit* HRows = nullptr;
    QLineEdit* HCols = nullptr;
    QRadioButton* HDoubleRows = nullptr;
    QRadioButton* HDoubleCols = nullptr;
    QSpinBox* HCount = nullptr;
    QCheckBox* HReverse = nullptr;
    QRadioButton* HRectangle = nullptr;
    QRadioButton* HCircle = nullptr;
    QRadioButton* HLed = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    // "竖直平铺"
    QLineEdit* VWidth = nullptr;
    QLineEdit* VHeight = nullptr;
    QLineEdit* VHGap = nullptr;
    QLineEdit* VVGap = nullptr;
    QLineEdit* VRows = nullptr;
    QLineEdit* VCols = nullptr;
    QRadioButton* VDoubleRows = nullptr;
    QRadioButton* VDoubleCols = nullptr;
    QSpinBox* VCount = nullptr;
    QCheckBox* VReverse = nullptr;
    QRadioButton* VRectangle = nullptr;
    QRadioButton* VCircle = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    // "交叉平铺"
    QLineEdit* CWidth = nullptr;
    QLineEdit* CHeight = nullptr;
    QLineEdit* CRows = nullptr;
    QLineEdit* CCols = nullptr;
    QSpinBox* CCount = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    // "扇形排列"
    QSpinBox* FStart = nullptr;
    QSpinBox* FEnd = nullptr;
    QSpinBox* FInner = nullptr;
    QSpinBox* FSize = nullptr;
    QSpinBox* FCount = nullptr;
    QRadioButton* FSegment = nullptr;
    QRadioButton* FSquare = nullptr;
    QRadioButton* FCircle = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    // "三角水平排布"
    QSpinBox* TStart = nullptr;
    QSpinBox* TGap = nullptr;
    QSpinBox* TSpacing = nullptr;
    QSpinBox* TCount = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* Button10 = nullptr;

private:
    /// The horizontal (true) or vertical page's fields; false after the message.
    bool ReadBlock(bool horizontal, TileLayout::TBlockParams& out);
    void BlockClick(bool horizontal);
    /// Shows the message of a layout that would leave the reach of a drawing; true when it fits.
    bool CheckReach(const std::vector<TTilePiece>& pieces);

    IDesignDialogHost* Host;
    TGridRect FSelection{0, 0, 0, 0};
    int FDataLayer = 0;
};
