/*
 * Builds a non-modal brightness dialog with one percentage per channel for red, green and blue.
 * Each bar runs 0 to 200 and each spin box 1 to 200, both starting at 100, and links keep them
 * equal. "确定" scales the current layer with `BeatTools::Brightness`, marks the program modified
 * and redraws the beat at the current position, all inside the host's `RunCommand`, then accepts.
 */
#include "forge/app/Unit1.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

#include "forge/BeatToolsUnit.h"
#include "forge/app/ForgeDialogHost.h"
#include "platform/ui/DialogKit.h"

namespace forge {

TForm1::TForm1(IBeatDialogHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(QStringLiteral("Form1"));
    setModal(false);
    auto* group = new QGroupBox(QStringLiteral("三基色调色"), this);
    auto* grid = new QGridLayout(group);
    static const char* const names[3] = {"红色", "绿色", "蓝色"};
    for (int i = 0; i < 3; ++i) {
        Bars[i] = new QScrollBar(Qt::Horizontal, group);
        Bars[i]->setRange(0, 200);
        Bars[i]->setValue(100);
        Bars[i]->setMinimumWidth(160);
        // The spin box's minimum is 1 while the bar's is 0. Dragging the bar to 0 sets the box to
        // 1, and the box then moves the bar back to 1.
        Spins[i] = DialogKit::Spin(group, 1, 200, 100);
        grid->addWidget(new QLabel(QString::fromUtf8(names[i]), group), i, 0);
        grid->addWidget(Bars[i], i, 1);
        grid->addWidget(Spins[i], i, 2);
        connect(Bars[i], &QScrollBar::valueChanged, Spins[i], &QSpinBox::setValue);
        connect(Spins[i], &QSpinBox::valueChanged, Bars[i], &QScrollBar::setValue);
    }
    auto* body = new QVBoxLayout;
    body->addWidget(group);
    DialogKit::AddButtons(this, body, OkButton, CloseButton, QStringLiteral("关闭"));
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm1::OkButtonClick() {
    Host->RunCommand([this] {
        // With no program nothing is changed, but the dialog still closes after the command.
        if (!Host->HasProgram()) return;
        BeatTools::Brightness(*Host->CurrentLayer(), Spins[0]->value(), Spins[1]->value(), Spins[2]->value());
        Host->SetModified();
        // The beat at the current position is redrawn so the new brightness shows.
        Host->ShowBeat(Host->Position());
    });
    accept();
}

} // namespace forge
