/*
 * Builds the "去掉颜色" dialog on top of the `TBlockCopyFrm` base. Two group boxes, old colour and new
 * colour, each get red, green and blue rows; each row is a scroll bar and a spin box from 0 to 15.
 * The rows go into the base's `Extra` layout. `RunRange` reads the six spin boxes into two level
 * triples and hands them to `RangeEdit::RemoveColour` over the range on the current layer,
 * recording undo.
 */
#include "forge/app/QuColorUnit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "forge/RangeEditUnit.h"
#include "forge/app/ForgeDialogHost.h"
#include "platform/ui/DialogKit.h"

namespace forge {

TQuColorFrm::TQuColorFrm(IBeatDialogHost* host, QWidget* parent)
    : TBlockCopyFrm(host, parent, QStringLiteral("去掉颜色")) {
    auto* row = new QHBoxLayout;
    for (int g = 0; g < 2; ++g) {
        auto* box = new QGroupBox(g == 0 ? QStringLiteral("原来的颜色") : QStringLiteral("新的颜色"), this);
        auto* grid = new QGridLayout(box);
        static const char* const names[3] = {"红", "绿", "蓝"};
        for (int c = 0; c < 3; ++c) {
            // Slot index: old red, green, blue are 0 to 2, new ones are 3 to 5. For example g=1,
            // c=2 gives 5, the new blue.
            const int i = g * 3 + c;
            Bars[i] = new QScrollBar(Qt::Horizontal, box);
            Bars[i]->setRange(0, 15);
            Bars[i]->setMinimumWidth(100);
            Spins[i] = DialogKit::Spin(box, 0, 15, 0);
            grid->addWidget(new QLabel(QString::fromUtf8(names[c]), box), c, 0);
            grid->addWidget(Bars[i], c, 1);
            grid->addWidget(Spins[i], c, 2);
            // This pair keeps the bar and the spin box equal. It does not loop, because setValue
            // emits valueChanged only when the value actually changes.
            connect(Bars[i], &QScrollBar::valueChanged, Spins[i], &QSpinBox::setValue);
            connect(Spins[i], &QSpinBox::valueChanged, Bars[i], &QScrollBar::setValue);
        }
        row->addWidget(box);
    }
    Extra->addLayout(row);
}

bool TQuColorFrm::RunRange(int first, int last) {
    // Only the spin boxes are read, since the links keep each bar equal to its box.
    const RangeEdit::TLevels from{Spins[0]->value(), Spins[1]->value(), Spins[2]->value()};
    const RangeEdit::TLevels to{Spins[3]->value(), Spins[4]->value(), Spins[5]->value()};
    return RangeEdit::RemoveColour(*Host->CurrentLayer(), Host->Undo(), first, last, from, to);
}

} // namespace forge
