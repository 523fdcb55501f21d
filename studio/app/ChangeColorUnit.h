#pragma once

#include <QDialog>

#include "studio/grid/FrameDataUnit.h"

class QComboBox;
class QPushButton;
class QSpinBox;
class IGridDialogHost;

/// The colour change dialog ("颜色替换"): inserts the block clipboard's beats with one colour's
/// channel turned into another colour.
/// VexoForge's `forge::TChangeColorFrm` also pastes the beat clipboard when no block is defined, and over the
/// beats as well as inserted.
class TChangeColorFrm : public QDialog {
    Q_OBJECT
public:
    explicit TChangeColorFrm(IGridDialogHost* editor, QWidget* parent = nullptr);

    /// The colour of a name of the two lists ("红" ... "白"); black for any other text.
    static TColor ColorByName(const QString& name);
    /// "确定": checks the two colours (the dialog stays open on a message), then in insert mode
    /// pastes the clipboard's channel and records the inserted beats; closes with OK.
    void Button1Click();

    QComboBox* ComboMode = nullptr;
    QComboBox* ComboOld = nullptr;
    QComboBox* ComboNew = nullptr;
    QSpinBox* SpinStart = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    IGridDialogHost* Editor;
};
