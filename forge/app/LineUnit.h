#pragma once

#include <cstdint>

#include <QDialog>

#include "forge/WiringUnit.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace forge {

class IWiringDialogHost;

/// The wiring definition dialog ("线路定义"): numbers the cells of the main window's wiring
/// rectangle in one of twelve orders, one record per cell (or several while "RGB加倍" is
/// checked), the checked colours taking consecutive lines from "从" (the next line number) on.
/// VexoStudio's `TLineFrm` offers ten of these orders and one record per cell.
class TLineFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLineFrm(IWiringDialogHost* host, QWidget* parent = nullptr);

    /// Captions of the twelve orders, in the order of their numbers.
    static const QStringList& OrderCaptions();

    /// Prepares the dialog (`FormShow`) and shows it modally.
    int Execute();
    /// Colours checked and enabled by the layer's base-colour count, "从" and "到".
    void FormShow();
    /// "从" back to the main window's next line number (also its minimum), then "到".
    void ResetFrom();
    /// "到" = cells x lines per cell x doubling + "从" - 1.
    void UpdateTo();
    /// The choices; a disabled colour counts as unchecked.
    TLineSetup Setup() const;
    /// "确定": one wiring step from "从" on, then the dialog closes; a step that would pass the
    /// line or record limits is refused with a warning and the dialog stays.
    void Button1Click();

    QButtonGroup* RadioGroup1 = nullptr;
    QCheckBox* CheckRed = nullptr;
    QCheckBox* CheckGreen = nullptr;
    QCheckBox* CheckBlue = nullptr;
    QSpinBox* SpinEdit4 = nullptr;    ///< red "乘以"
    QSpinBox* SpinEdit5 = nullptr;    ///< green "乘以"
    QSpinBox* SpinEdit6 = nullptr;    ///< blue "乘以"
    QComboBox* ComboBox1 = nullptr;   ///< "红绿蓝顺序"
    QCheckBox* CheckDouble = nullptr; ///< "RGB加倍"
    QLabel* DoubleLabel = nullptr;
    QSpinBox* SpinEdit3 = nullptr; ///< "RGB加倍次数"
    QSpinBox* SpinEdit1 = nullptr; ///< "从" (read only)
    QSpinBox* SpinEdit2 = nullptr; ///< "到" (read only)

private:
    IWiringDialogHost* Host;
};

} // namespace forge
