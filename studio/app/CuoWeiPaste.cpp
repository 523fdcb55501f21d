/*
 * A dialog that repeats a one-row or one-column block clipboard down the rows or across the
 * columns of the host's block area, each line at a later beat. ModeBox chooses rows or columns,
 * and ModeChange refills DirectionBox to match. OkClick checks that a block definition is armed
 * and that the clipboard's first beat is one line thick. It then overwrites each line of the area
 * except the one it starts from, at start plus step times interval. A refused paste ends the run,
 * and the host is told that beats and grid changed.
 */
#include "studio/app/CuoWeiPaste.h"

#include <limits>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/HostUi.h"
#include "editors/BlockHost.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"

namespace {
// Farthest start and interval the fields offer; later starts only append.
constexpr int kMaxField = 1000000;
} // namespace

TCuoWeiPasteFrm::TCuoWeiPasteFrm(IBlockHost* host, QWidget* parent) : QDialog(parent), FHost(host) {
    setWindowTitle(QStringLiteral("错位粘贴"));
    ModeBox = new QComboBox(this);
    ModeBox->addItems({QStringLiteral("行模式"), QStringLiteral("列模式")});
    DirectionBox = new QComboBox(this);
    StartEdit = new QSpinBox(this);
    StartEdit->setRange(1, kMaxField);
    StartEdit->setValue(1);
    IntervalEdit = new QSpinBox(this);
    // An interval of 0 pastes every line at the same start beat.
    IntervalEdit->setRange(0, kMaxField);
    IntervalEdit->setValue(1);
    OkButton = new QPushButton(QStringLiteral("确定"), this);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    OkButton->setDefault(true);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("模式"), this), 0, 0);
    fields->addWidget(ModeBox, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("方向"), this), 1, 0);
    fields->addWidget(DirectionBox, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("起始节拍"), this), 2, 0);
    fields->addWidget(StartEdit, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("节拍间隔"), this), 3, 0);
    fields->addWidget(IntervalEdit, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(fields);
    outer->addLayout(buttons);

    // Each mode change refills the list and resets the direction to its first item.
    connect(ModeBox, &QComboBox::currentIndexChanged, this, [this] { ModeChange(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ModeChange();
}

void TCuoWeiPasteFrm::ModeChange() {
    DirectionBox->clear();
    if (ModeBox->currentIndex() == 1)
        DirectionBox->addItems({QStringLiteral("从左到右"), QStringLiteral("从右到左")});
    else
        DirectionBox->addItems({QStringLiteral("从上到下"), QStringLiteral("从下到上")});
    DirectionBox->setCurrentIndex(0);
}

void TCuoWeiPasteFrm::OkClick() {
    TFrameDesignHelper* engine = FHost ? FHost->BlockEngine() : nullptr;
    // Without an engine or an armed block definition, the dialog just closes.
    if (!engine || !FHost->BlockDefinitionArmed()) {
        accept();
        return;
    }
    const TSection* clip = engine->Clipboard.get();
    HostUi* ui = FHost->BlockUi();
    const QString caption = QStringLiteral("警告");
    if (!clip || clip->Count() == 0) {
        ui->MessageBox(QStringLiteral("块剪贴板为空"), caption, TMsgIcon::None);
        // The warnings return without accept, keeping the dialog open for another choice.
        return;
    }
    const bool rows = ModeBox->currentIndex() == 0;
    // Only the first clipboard beat is measured.
    const TFrameData& first = *clip->GetFrame(0);
    if (rows && first.Rows() != 1) {
        ui->MessageBox(QStringLiteral("块剪贴板的大小必须小于一行"), caption, TMsgIcon::None);
        return;
    }
    if (!rows && first.Cols() != 1) {
        ui->MessageBox(QStringLiteral("块剪贴板的大小必须小于一列"), caption, TMsgIcon::None);
        return;
    }
    // 64-bit, so p plus step times k cannot overflow before the int range check in paste.
    const int64_t p = StartEdit->value() - 1;
    const int64_t k = IntervalEdit->value();
    // Index 0 is top-to-bottom in row mode and left-to-right in column mode.
    const bool forward = DirectionBox->currentIndex() == 0;
    const TGridRect b = FHost->BlockArea();
    // Each further line after the source line, its start k beats after the line before it.
    // A refused paste (a block of another size, a running copy) ends the run after its one message.
    bool refused = false;
    auto paste = [&](int64_t step, const TGridRect& line) {
        const int64_t start = p + step * k;
        if (refused || start < 0 || start > std::numeric_limits<int>::max()) return;
        // Each line is pasted once; after a false result, later calls return at once.
        refused = !engine->PasteOverwriteSimple(int(start), line, 1);
    };
    if (rows) {
        if (forward)
            for (int r = b.Top + 1; r <= b.Bottom; ++r)
                paste(r - b.Top, TGridRect{b.Left, r, b.Right, r});
        else
            for (int r = b.Bottom - 1; r >= b.Top; --r)
                paste(b.Bottom - r, TGridRect{b.Left, r, b.Right, r});
    } else {
        if (forward)
            for (int c = b.Left + 1; c <= b.Right; ++c)
                paste(c - b.Left, TGridRect{c, b.Top, c, b.Bottom});
        else
            for (int c = b.Right - 1; c >= b.Left; --c)
                paste(b.Right - c, TGridRect{c, b.Top, c, b.Bottom});
    }
    // The host is notified even when a paste was refused.
    FHost->BeatsChanged();
    FHost->GridChanged();
    accept();
}
