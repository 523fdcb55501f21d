/*
 * Colour-replace dialog: the user picks an original and a new colour from seven named colours, a
 * start beat, and insert or overwrite. BeatTools::ReplaceColours then pastes the clipboard in use
 * with that colour swapped. Which clipboard and rectangle are used is decided at OK time by
 * whether the host has a block in use. Prepare must run before showing to bound and preset the
 * start position.
 */
#include "forge/app/ChangeColorUnit.h"

#include <algorithm>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "forge/BeatEditUnit.h"
#include "forge/BeatToolsUnit.h"
#include "forge/app/MainCommands.h"
#include "forge/app/ForgeDialogHost.h"
#include "forge/app/RadioGroup.h"
#include "platform/HostUi.h"
#include "platform/ui/DialogKit.h"

namespace forge {

namespace {
// The order matches NamedColour's table entry for entry; both combo boxes are filled from this
// list, so a combo index is a table index.
const QStringList ColourNames = {QStringLiteral("红"), QStringLiteral("黄"), QStringLiteral("绿"),
                                 QStringLiteral("青"), QStringLiteral("蓝"), QStringLiteral("紫"),
                                 QStringLiteral("白")};
}

TColor TChangeColorFrm::NamedColour(int index) {
    static const TColor colours[] = {RGB(255, 0, 0), RGB(255, 255, 0), RGB(0, 255, 0),    RGB(0, 255, 255),
                                     RGB(0, 0, 255), RGB(255, 0, 255), RGB(255, 255, 255)};
    // Any index outside 0..6, such as -1 from a combo box with nothing chosen, gives colour 0.
    return index >= 0 && index < 7 ? colours[index] : 0;
}

TChangeColorFrm::TChangeColorFrm(IBeatDialogHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(Caption(ECmd::ColourReplace));
    auto* body = new QVBoxLayout;
    RadioGroup1 = new TRadioGroup(QStringLiteral("插入模式"),
                                  {QStringLiteral("插入"), QStringLiteral("覆盖")}, 0, 2, this);
    body->addWidget(RadioGroup1);
    auto* colours = new QGroupBox(QStringLiteral("颜色选择"), this);
    auto* form = new QFormLayout(colours);
    ComboBox1 = new QComboBox(colours);
    ComboBox1->addItems(ColourNames);
    ComboBox1->setCurrentIndex(0);
    ComboBox2 = new QComboBox(colours);
    ComboBox2->addItems(ColourNames);
    // The defaults are the first and last entries, so OK without changes does not hit the
    // same-colour warning.
    ComboBox2->setCurrentIndex(6);
    form->addRow(QStringLiteral("原来颜色"), ComboBox1);
    form->addRow(QStringLiteral("新的颜色"), ComboBox2);
    body->addWidget(colours);
    auto* start = new QFormLayout;
    start->addRow(QStringLiteral("开始的位置       "), SpinEdit1 = DialogKit::Spin(this, 1, 1, 1));
    body->addLayout(start);
    DialogKit::AddButtons(this, body, OkButton, CancelButton);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TChangeColorFrm::Prepare() {
    const TLayer* layer = Host->CurrentLayer();
    const int count = std::max(layer ? layer->FrameCount() : 1, 1);
    SpinEdit1->setRange(1, count);
    // Preset to the last beat; 12 beats gives start 12.
    SpinEdit1->setValue(count);
}

void TChangeColorFrm::OkButtonClick() {
    HostUi* ui = Host->DialogUi();
    const int from = ComboBox1->currentIndex(), to = ComboBox2->currentIndex();
    // Both checks return without closing, so the choice can be corrected.
    if (from < 0 || to < 0) {
        ui->MessageBox(QStringLiteral("你没有选择颜色"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    if (from == to) {
        ui->MessageBox(QStringLiteral("你选择颜色重复"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    Host->RunCommand([&] {
        // A missing program skips the edit and the redraw, yet the dialog still closes with accept
        // below.
        if (!Host->HasProgram()) return;
        TLayer& layer = *Host->CurrentLayer();
        // A defined (or armed) block: the block clipboard into the block.
        const bool block = Host->BlockInUse();
        const TFrameList& clip = block ? Host->BlockClipboard() : Host->BeatClipboard();
        const QRect rect = block ? Host->BlockRect() : BeatEdit::WholeGrid(layer);
        // Index 0 means insert; the start is made 0-based; only a true result updates the beat
        // range and the modified flag.
        if (BeatTools::ReplaceColours(layer, Host->Undo(), clip, rect, RadioGroup1->ItemIndex() == 0,
                                      SpinEdit1->value() - 1, NamedColour(from), NamedColour(to))) {
            Host->UpdateBeatRange();
            Host->SetModified();
        }
        // The current beat is redrawn whatever the result.
        Host->ShowBeat(Host->Position());
    });
    accept();
}

} // namespace forge
