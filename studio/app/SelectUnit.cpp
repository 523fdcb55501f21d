/*
 * The run selection dialog: start, run and gap spin boxes feed ShapeMapping::RunIndices, which
 * turns the current layer's shape count into the shapes to select. The OK handler first empties
 * the design's selection and clears every shape's own selected flag. It then either warns and
 * stays open when the numbers do not fit, or selects each index, redraws the canvas and closes.
 */
#include "studio/app/SelectUnit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/HostUi.h"
#include "platform/ui/DialogKit.h"
#include "studio/app/DesignDialogHost.h"
#include "studio/vector/Design.h"
#include "studio/vector/ShapeMapping.h"

TSelectFrm::TSelectFrm(IDesignDialogHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    GroupBox = new QGroupBox(this);
    auto* form = new QFormLayout(GroupBox);
    // Start and run begin at 1 while the gap may be 0; a run with a gap of 0 leaves no shapes
    // skipped between runs.
    StartEdit = DialogKit::Spin(GroupBox, 1, 65536, 1);
    RunEdit = DialogKit::Spin(GroupBox, 1, 65536, 1);
    GapEdit = DialogKit::Spin(GroupBox, 0, 65536, 1);
    RunLabel = new QLabel(GroupBox);
    form->addRow(QStringLiteral("起始位置"), StartEdit);
    form->addRow(RunLabel, RunEdit);
    form->addRow(QStringLiteral("间隔大小"), GapEdit);
    auto* body = new QVBoxLayout;
    body->addWidget(GroupBox);
    DialogKit::AddButtons(this, body, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &TSelectFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The constructor sets the captions itself, so the title and run label are filled even if the
    // window never calls SetMode.
    SetMode(QStringLiteral("连续"));
}

void TSelectFrm::SetMode(const QString& word) {
    setWindowTitle(QStringLiteral("%1选择").arg(word));
    GroupBox->setTitle(QStringLiteral("%1选择").arg(word));
    RunLabel->setText(QStringLiteral("%1数量").arg(word));
}

void TSelectFrm::Button1Click() {
    TDesign* design = Host->Design();
    TLayer* layer = design->GetCurrentLayer();
    if (!layer) return;
    // Both the design's selection and each shape's own flag are cleared before the numbers are
    // checked, so a rejected input leaves nothing selected.
    design->ClearSelection();
    for (int i = 0; i < layer->GetCount(); ++i)
        layer->GetItem(i)->SetSelected(false);
    std::vector<int> indices;
    // On false the warning is shown and the handler returns without accept, keeping the dialog
    // open for new numbers.
    if (!ShapeMapping::RunIndices(layer->GetCount(), StartEdit->value(), RunEdit->value(), GapEdit->value(),
                                  indices)) {
        Host->DialogUi()->Warning(QStringLiteral("数字越界,请重新输入"));
        return;
    }
    for (int index : indices)
        design->SetSelected(layer->GetItem(index), true);
    // The canvas is redrawn before the dialog closes, so the new selection shows at once.
    Host->RedrawCanvas();
    accept();
}
