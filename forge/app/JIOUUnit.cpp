#include "forge/app/JIOUUnit.h"

#include <QVBoxLayout>

#include "forge/RangeEditUnit.h"
#include "forge/app/MainUnit.h"
#include "forge/app/RadioGroup.h"

namespace forge {

TJIouFrm::TJIouFrm(TMainFrm* main) : TBlockCopyFrm(main, QStringLiteral("删除奇偶节拍")) {
    RadioGroup1 = new TRadioGroup(QStringLiteral("奇偶节拍"),
                                  {QStringLiteral("奇节拍"), QStringLiteral("偶节拍")}, 0, 2, this);
    Extra->addWidget(RadioGroup1);
}

bool TJIouFrm::RunRange(int first, int last) {
    if (!RangeEdit::DeleteOddEven(*Main->CurrentLayer(), *Main->Journals.Undo, first, last,
                                  RadioGroup1->ItemIndex() == 0))
        return false;
    Main->UpdateBeatRange();
    return true;
}

} // namespace forge
