#pragma once

#include <QDialog>

class IDesignDialogHost;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TDialogColorLabel;

/// The graphic split dialog ("图元分割"): splits the selected outline shapes into light strips
/// ("线段分割"), or maps the selected shapes onto rows or columns of the grid editor's Ctrl
/// selection ("多线段组").
class TDengDaiFrm : public QDialog {
    Q_OBJECT
public:
    explicit TDengDaiFrm(IDesignDialogHost* host, QWidget* parent = nullptr);

    /// "线段分割" "确定": the light-strip split of the selection by spacing or count, then the
    /// canvas repaints and the dialog closes with OK.
    void Button1Click();
    /// "多线段组" "确定": maps the selected shapes in selection order; messages keep the dialog
    /// open, except a selection outside the grid, which closes it with nothing mapped.
    void Button3Click();
    /// The grid layer the last mapping run took (the current grid layer's index).
    int DataLayer() const { return FDataLayer; }

    QTabWidget* PageControl = nullptr;
    // "线段分割"
    TDialogColorLabel* ColorLabel = nullptr; ///< "颜色", yellow at start
    QSpinBox* SizeEdit = nullptr;            ///< "大小"
    QRadioButton* BySpacing = nullptr;       ///< "分割间距"
    QSpinBox* SpacingEdit = nullptr;
    QRadioButton* ByCount = nullptr; ///< "分割数量"
    QSpinBox* CountEdit = nullptr;
    QRadioButton* KindCircle = nullptr; ///< "灯带类形"
    QRadioButton* KindSquare = nullptr;
    QRadioButton* KindSegment = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    // "多线段组"
    QRadioButton* ShapeSegment = nullptr; ///< "图元类型"
    QRadioButton* ShapeRectangle = nullptr;
    QRadioButton* ShapeCircle = nullptr;
    QRadioButton* MapRows = nullptr; ///< "网格分割类型"
    QRadioButton* MapCols = nullptr;
    QRadioButton* MapSingle = nullptr;
    QSpinBox* RepeatEdit = nullptr;    ///< "重复次数"
    QCheckBox* ForwardCheck = nullptr; ///< "正向程序"
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;

private:
    IDesignDialogHost* Host;
    int FDataLayer = 0;
};
