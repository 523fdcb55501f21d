/*
 * Pastes the host's wiring block several times along a stepped line of positions. Five boxes hold
 * a 1-based start row and column, their increments and a repeat count; "确定" pastes then steps each
 * time, "增加" only steps. The boxes keep their values, so a later run continues where the last
 * stopped.
 */
#include "editors/LineBlockpaste.h"

#include <algorithm>
#include <climits>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editors/WiringHost.h"
#include "studio/grid/LineWiring.h"

TLineBlockPasteFrm::TLineBlockPasteFrm(IWiringHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(QStringLiteral("线路块粘贴"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    QSpinBox** spins[5] = {&SpinEdit1, &SpinEdit2, &SpinEdit3, &SpinEdit4, &SpinEdit5};
    const char* labels[5] = {"开始的行数", "开始的列数", "行数增量", "列数增量", "重复次数"};
    for (int i = 0; i < 5; ++i) {
        auto* s = new QSpinBox(this);
        s->setRange(INT_MIN / 2, INT_MAX / 2);
        s->setValue(1);
        form->addRow(QString::fromUtf8(labels[i]), s);
        *spins[i] = s;
    }
    main->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* add = new QPushButton(QStringLiteral("增加"), this);
    for (QPushButton* b : {ok, cancel, add}) {
        // With no button auto-default, Enter in a spin box triggers none of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(ok, &QPushButton::clicked, this, &TLineBlockPasteFrm::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &TLineBlockPasteFrm::Button3Click);
    main->addLayout(buttons);
}

void TLineBlockPasteFrm::Button1Click() {
    // The repeat count is typed freely; it is bounded so that a slip cannot hang the program.
    const int times = std::min(SpinEdit5->value(), LineWiring::MaxPasteRepeats);
    // A zero or negative count pastes nothing.
    for (int i = 0; i < times; ++i) {
        // Boxes are 1-based, the host is 0-based; e.g. start 1,1, increments 2,0 and three repeats
        // paste at (0,0), (2,0), (4,0) and leave the row box at 7.
        if (Host) Host->PasteLineBlock(SpinEdit1->value() - 1, SpinEdit2->value() - 1);
        Button3Click();
    }
}

void TLineBlockPasteFrm::Button3Click() {
    // The boxes hold half the integer range, so a sum never overflows; it is kept inside.
    SpinEdit1->setValue(SpinEdit1->value() + SpinEdit3->value());
    SpinEdit2->setValue(SpinEdit2->value() + SpinEdit4->value());
}
