#include "forge/app/FramesUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "forge/RangeEditUnit.h"
#include "forge/app/MainUnit.h"
#include "platform/HostUi.h"
#include "platform/ui/DialogKit.h"

namespace forge {

TFramesFrm::TFramesFrm(TMainFrm* main) : TBlockCopyFrm(main, QStringLiteral("节拍加倍")) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("加   "), this));
    row->addWidget(SpinEdit3 = DialogKit::Spin(this, 1, 200, 1));
    row->addWidget(new QLabel(QStringLiteral("倍   "), this));
    row->addStretch(1);
    Extra->addLayout(row);
}

bool TFramesFrm::RunRange(int first, int last) {
    const int64_t beats = Main->CurrentLayer()->FrameCount() + int64_t(last - first + 1) * SpinEdit3->value();
    if (!RangeEdit::FitsInMemory(*Main->CurrentLayer(), beats)) {
        Main->DialogUi()->MessageBox(QString::fromUtf8(RangeEdit::TooManyBeatsText), QStringLiteral("警告"),
                                     TMsgIcon::Warning);
        return false;
    }
    if (!RangeEdit::DoubleBeats(*Main->CurrentLayer(), *Main->Journals.Undo, first, last, SpinEdit3->value()))
        return false;
    Main->UpdateBeatRange();
    return true;
}

} // namespace forge
