#pragma once

#include <QDialog>

#include "studio/grid/PaletteStack.h"

class QListWidget;
class QPushButton;
class QSpinBox;
class IGridDialogHost;

/// "调色板堆积木": the palette colours flow into the area of the grid editor (its block, or the
/// whole grid) one cell per beat and stack up at the far end, along columns, rows or diagonals
/// in eight directions. The beats are appended at the end of the current section.
class TDuijiMUFrm : public QDialog {
    Q_OBJECT
public:
    explicit TDuijiMUFrm(IGridDialogHost* host, QWidget* parent = nullptr);

    /// "确定": refuses an empty palette (the dialog stays open); otherwise runs the chosen
    /// direction ("从左到右" when the dialog opens) and closes with OK (nothing chosen: closes
    /// without generating).
    void Button1Click();
    /// "取消": closes with Cancel.
    void Button2Click();

    /// The directions, run over the editor's area with the stack count of the dialog.
    void StackHorizontal(bool forward);
    void StackVertical(bool forward);
    void StackMainDiagonal(bool forward);
    void StackAntiDiagonal(bool forward);

    QListWidget* ListBox1 = nullptr; ///< "堆积方式"
    QSpinBox* SpinEdit1 = nullptr;   ///< "堆积个数", 1-500
    QPushButton* Button1 = nullptr;  ///< "确定"
    QPushButton* Button2 = nullptr;  ///< "取消"

private:
    /// Runs one direction: checks that the section can take the beats, appends them and shows
    /// the new beat range.
    void Run(bool diagonal, bool vertical,
             int (TPaletteStack::*stack)(TFrameDataLayer&, const TGridRect&, int, bool), bool forward);

    IGridDialogHost* FHost;
    /// The last run was refused because the section cannot take its beats.
    bool FRefused = false;
};
