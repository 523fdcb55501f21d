/*
 * The beat doubling dialog. It adds a copies-per-beat box to the shared range dialog and checks
 * that the grown layer still fits in memory. Only then does it double the range as one journalled
 * change.
 */
#include "forge/app/FramesUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "forge/RangeEditUnit.h"
#include "forge/app/ForgeDialogHost.h"
#include "platform/HostUi.h"
#include "platform/ui/DialogKit.h"

namespace forge {

TFramesFrm::TFramesFrm(IBeatDialogHost* host, QWidget* parent)
    : TBlockCopyFrm(host, parent, Caption(ECmd::BeatDouble)) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("加   "), this));
    row->addWidget(SpinEdit3 = DialogKit::Spin(this, 1, 200, 1));
    row->addWidget(new QLabel(QStringLiteral("倍   "), this));
    row->addStretch(1);
    Extra->addLayout(row);
}

bool TFramesFrm::RunRange(int first, int last) {
    // Counted in 64 bits: 100 beats with range 3..7 and 2 copies gives 100 + 5 × 2 = 110.
    const int64_t beats = Host->CurrentLayer()->FrameCount() + int64_t(last - first + 1) * SpinEdit3->value();
    if (!RangeEdit::FitsInMemory(*Host->CurrentLayer(), beats)) {
        Host->DialogUi()->MessageBox(QString::fromUtf8(RangeEdit::TooManyBeatsText), QStringLiteral("警告"),
                                     TMsgIcon::Warning);
        return false;
    }
    // The size is checked before anything else, so a refused size leaves the layer and the journal
    // untouched.
    if (!RangeEdit::DoubleBeats(*Host->CurrentLayer(), Host->Undo(), first, last, SpinEdit3->value()))
        return false;
    Host->UpdateBeatRange();
    return true;
}

} // namespace forge
