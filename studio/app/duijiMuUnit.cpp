/*
 * Picks one of eight stacking directions and a count, then runs the matching TPaletteStack method
 * on the host's current layer over the host's command rectangle. Button1Click maps the chosen text
 * to one of four direction wrappers with a forward flag. Each wrapper hands Run the flags for
 * BeatCount and a member pointer. Run asks the host whether the beats fit before generating, then
 * refreshes the beat range and the grid. FRefused carries a refusal from Run back to Button1Click
 * so that the dialog stays open.
 */
#include "studio/app/duijiMuUnit.h"

#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "platform/ui/DialogKit.h"
#include "platform/HostUi.h"
#include "studio/app/CommandIds.h"
#include "studio/app/GridDialogHost.h"
#include "studio/grid/FrameDataLayer.h"

TDuijiMUFrm::TDuijiMUFrm(IGridDialogHost* host, QWidget* parent) : QDialog(parent), FHost(host) {
    setWindowTitle(Caption(TProgramCommand::PaletteStack));
    auto* form = new QFormLayout;
    ListBox1 = new QListWidget(this);
    ListBox1->addItems({QStringLiteral("从左到右"), QStringLiteral("从右到左"), QStringLiteral("从上到下"),
                        QStringLiteral("从下到上"), QStringLiteral("左上到右下"),
                        QStringLiteral("左下到右上"), QStringLiteral("右上到左下"),
                        QStringLiteral("右下到左上")});
    // The first way is chosen at the start: the list shows its current entry as the one in hand,
    // and "确定" runs what the list shows chosen.
    ListBox1->setCurrentRow(0);
    // The count spans 1 … 500 and starts at 1; Run passes it to TPaletteStack as the stack count.
    SpinEdit1 = DialogKit::Spin(this, 1, 500, 1);
    form->addRow(QStringLiteral("堆积方式"), ListBox1);
    form->addRow(QStringLiteral("堆积个数"), SpinEdit1);
    DialogKit::AddButtons(this, form, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &TDuijiMUFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TDuijiMUFrm::Button2Click);
}

void TDuijiMUFrm::Button1Click() {
    // The palette is checked before the direction, so an empty palette warns even when no
    // direction is chosen.
    if (FHost->Palette().empty()) {
        FHost->Ui()->MessageBox(QStringLiteral("调色板为空,请选择颜色"), QStringLiteral("警告"),
                                TMsgIcon::Warning);
        return;
    }
    const QListWidgetItem* item = ListBox1->currentItem();
    // A current item that is not selected gives an empty kind, which matches no branch and so
    // accepts without generating.
    const QString kind = item && item->isSelected() ? item->text() : QString();
    // Reset before each run so that a refusal from an earlier press does not keep the dialog open.
    FRefused = false;
    // Directions are told apart by their displayed text, so a renamed list entry must be renamed
    // here too; each pair shares one stack method with opposite forward flags.
    if (kind == QStringLiteral("从左到右"))
        StackHorizontal(true);
    else if (kind == QStringLiteral("从右到左"))
        StackHorizontal(false);
    else if (kind == QStringLiteral("从上到下"))
        StackVertical(true);
    else if (kind == QStringLiteral("从下到上"))
        StackVertical(false);
    else if (kind == QStringLiteral("左上到右下"))
        StackMainDiagonal(true);
    else if (kind == QStringLiteral("右下到左上"))
        StackMainDiagonal(false);
    else if (kind == QStringLiteral("右上到左下"))
        StackAntiDiagonal(true);
    else if (kind == QStringLiteral("左下到右上"))
        StackAntiDiagonal(false);
    // A run the section cannot take has shown its warning; the dialog stays open for a smaller one.
    if (!FRefused) accept();
}

void TDuijiMUFrm::Button2Click() {
    reject();
}

// The two flags only feed BeatCount: vertical for the top-bottom pair, diagonal for both diagonal
// pairs.
void TDuijiMUFrm::StackHorizontal(bool forward) {
    Run(false, false, &TPaletteStack::StackHorizontal, forward);
}
void TDuijiMUFrm::StackVertical(bool forward) {
    Run(false, true, &TPaletteStack::StackVertical, forward);
}
void TDuijiMUFrm::StackMainDiagonal(bool forward) {
    Run(true, false, &TPaletteStack::StackMainDiagonal, forward);
}
void TDuijiMUFrm::StackAntiDiagonal(bool forward) {
    Run(true, false, &TPaletteStack::StackAntiDiagonal, forward);
}

void TDuijiMUFrm::Run(bool diagonal, bool vertical,
                      int (TPaletteStack::*stack)(TFrameDataLayer&, const TGridRect&, int, bool),
                      bool forward) {
    TFrameDataLayer* layer = FHost->CurrentLayer();
    // With no layer or no current section nothing is generated and FRefused stays false, so
    // Button1Click still accepts.
    if (!layer || !layer->CurrentSection()) return;
    const TGridRect area = FHost->CommandRect();
    TPaletteStack stacker(FHost->Palette());
    const int s = SpinEdit1->value();
    // A long palette over a large area makes many beats: the section must be able to take them.
    if (!FHost->BeatsFit(stacker.BeatCount(area, s, diagonal, vertical))) {
        FRefused = true;
        return;
    }
    (stacker.*stack)(*layer, area, s, forward);
    // The host then updates the beat range and redraws to show the new beats.
    FHost->UpdateBeatRange();
    FHost->RedrawGrid();
}
