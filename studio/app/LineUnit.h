#pragma once

#include <QDialog>

#include "studio/grid/LineWiring.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSpinBox;
class HostUi;
class TFrameDataLayer;

/// The wiring dialog ("线路定义"): one wiring record per cell of the layer's wiring area, in one
/// of ten cell orders, with the ticked colours' lines numbered on from the layer's next line.
/// VexoForge's `forge::TLineFrm` offers twelve orders and "RGB加倍" (several records per cell) on its main
/// window's wiring rectangle.
class TLineFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLineFrm(QWidget* parent = nullptr);

    /// Sets the three line counts to 1, prepares the dialog for the layer and shows it modally.
    int Execute(TFrameDataLayer* layer);
    /// Ticks and enables the colours by the layer's base-colour count and shows the range.
    void FormShow();
    /// Recomputes "从" and "到" from the layer and the choices.
    void UpdateRange();
    /// The choices as a wiring setup (disabled colours count as unticked).
    LineWiring::TLineSetup Setup() const;
    /// "确定": defines the area and closes with OK; an area whose line numbers would overflow is
    /// refused with a warning and the dialog stays.
    void Button1Click();

    QButtonGroup* RadioGroup1 = nullptr;
    QCheckBox* CheckRed = nullptr;
    QCheckBox* CheckGreen = nullptr;
    QCheckBox* CheckBlue = nullptr;
    QSpinBox* SpinEdit4 = nullptr;
    QSpinBox* SpinEdit5 = nullptr;
    QSpinBox* SpinEdit6 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    /// The layer being wired while the dialog is shown.
    TFrameDataLayer* Layer = nullptr;
    /// Message boxes (none: refusals are silent).
    HostUi* Ui = nullptr;
};
