/*
 * Builds the range dialog and runs its command. The two spin boxes hold 1-based beats and
 * `Prepare` limits them to the current layer's beat count. `OkButtonClick` turns them into a
 * 0-based range and, unless the range is reversed, hands `RunRange` to the host's `RunCommand`; a
 * true result from `RunRange` marks the program modified. Derived dialogs add controls to `Extra`
 * and override `RunRange` or `ChecksRange`.
 */
#include "forge/app/BlockCopyUnit.h"

#include <algorithm>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "forge/RangeEditUnit.h"
#include "forge/app/ForgeDialogHost.h"
#include "platform/HostUi.h"
#include "platform/ui/DialogKit.h"

namespace forge {

TBlockCopyFrm::TBlockCopyFrm(IBeatDialogHost* host, QWidget* parent, const QString& caption)
    : QDialog(parent), Host(host) {
    setWindowTitle(caption);
    auto* body = new QVBoxLayout;
    auto* grid = new QGridLayout;
    SpinEdit1 = DialogKit::Spin(this, 1, 1, 1);
    SpinEdit2 = DialogKit::Spin(this, 1, 1, 1);
    FirstButton = new QPushButton(QStringLiteral("首拍"), this);
    LastButton = new QPushButton(QStringLiteral("末拍"), this);
    grid->addWidget(new QLabel(QStringLiteral("起始节拍   "), this), 0, 0);
    grid->addWidget(SpinEdit1, 0, 1);
    grid->addWidget(FirstButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("结束节拍   "), this), 1, 0);
    grid->addWidget(SpinEdit2, 1, 1);
    grid->addWidget(LastButton, 1, 2);
    body->addLayout(grid);
    // Derived dialogs place their own controls here, between the range rows and the buttons.
    Extra = new QVBoxLayout;
    body->addLayout(Extra);
    DialogKit::AddButtons(this, body, OkButton, CancelButton);
    connect(FirstButton, &QPushButton::clicked, this, [this] { FirstButtonClick(); });
    connect(LastButton, &QPushButton::clicked, this, [this] { LastButtonClick(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TBlockCopyFrm::Prepare() {
    const TLayer* layer = Host->CurrentLayer();
    // A missing layer, or one with no beats, still gives a range of 1..1.
    const int count = std::max(layer ? layer->FrameCount() : 1, 1);
    const int value = std::clamp(Host->Position() + 1, 1, count);
    for (QSpinBox* s : {SpinEdit1, SpinEdit2}) {
        s->setRange(1, count);
        s->setValue(value);
    }
}

void TBlockCopyFrm::FirstButtonClick() {
    SpinEdit1->setValue(1);
}

void TBlockCopyFrm::LastButtonClick() {
    const TLayer* layer = Host->CurrentLayer();
    const int count = std::max(layer ? layer->FrameCount() : 1, 1);
    // The maximum is raised first when the layer has more beats than at `Prepare`, so `setValue`
    // is not clamped.
    SpinEdit2->setMaximum(std::max(SpinEdit2->maximum(), count));
    SpinEdit2->setValue(count);
}

void TBlockCopyFrm::OkButtonClick() {
    // The spin boxes count from 1; `RunRange` takes beats counted from 0.
    const int first = SpinEdit1->value() - 1, last = SpinEdit2->value() - 1;
    if (ChecksRange() && last < first) {
        Host->DialogUi()->MessageBox(QStringLiteral("起始节拍小于结束节拍,请重新选择"),
                                     QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    Host->RunCommand([this, first, last] {
        // The command runs only when a program is loaded, and the program is marked modified only
        // when `RunRange` reports changed beats.
        if (Host->HasProgram() && RunRange(first, last)) Host->SetModified();
        Host->ShowBeat(Host->Position());
    });
    accept();
}

bool TBlockCopyFrm::RunRange(int first, int last) {
    if (!RangeEdit::CopyBlock(*Host->CurrentLayer(), first, last, Host->BlockRect(), Host->BlockClipboard()))
        return false;
    // Enables pasting only after the copy succeeded.
    Host->EnableBlockPaste(true);
    // Copying changes no beat, so it reports false and the program stays unmodified.
    return false;
}

} // namespace forge
