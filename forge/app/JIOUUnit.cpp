/*
 * The odd/even delete dialog. A two-choice radio group under the shared range dialog picks which
 * beats of the range are deleted, and the deletion is journalled.
 */
#include "forge/app/JIOUUnit.h"

#include <QVBoxLayout>

#include "forge/RangeEditUnit.h"
#include "forge/app/ForgeDialogHost.h"
#include "forge/app/RadioGroup.h"

namespace forge {

TJIouFrm::TJIouFrm(IBeatDialogHost* host, QWidget* parent)
    : TBlockCopyFrm(host, parent, Caption(ECmd::DeleteOddEven)) {
    RadioGroup1 = new TRadioGroup(QStringLiteral("奇偶节拍"),
                                  {QStringLiteral("奇节拍"), QStringLiteral("偶节拍")}, 0, 2, this);
    Extra->addWidget(RadioGroup1);
}

bool TJIouFrm::RunRange(int first, int last) {
    // Index 0, "奇节拍", passes true.
    if (!RangeEdit::DeleteOddEven(*Host->CurrentLayer(), Host->Undo(), first, last,
                                  RadioGroup1->ItemIndex() == 0))
        return false;
    Host->UpdateBeatRange();
    return true;
}

} // namespace forge
