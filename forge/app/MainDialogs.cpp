// VexoForge main window: the beat range dialogs, small commands and other windows.
#include "forge/app/MainDialogs.h"

#include "forge/app/BlockClearUnit.h"
#include "forge/app/BlockCopyUnit.h"
#include "forge/app/BlockCutUnit.h"
#include "forge/app/BlockPasteUnit.h"
#include "forge/app/FrameCopyUnit.h"
#include "forge/app/FrameCutUnit.h"
#include "forge/app/FrameDeleteUnit.h"
#include "forge/app/FramePasteUnit.h"
#include "forge/app/FramesUnit.h"
#include "forge/app/JIOUUnit.h"
#include "forge/app/MainUnit.h"
#include "forge/app/QuColorUnit.h"

namespace forge {

TMainDialogs::TMainDialogs(TMainFrm* main)
    : QObject(main), BlockCopy(new TBlockCopyFrm(main)), BlockCut(new TBlockCutFrm(main)),
      BlockClear(new TBlockClearFrm(main)), FrameCopy(new TFrameCopyFrm(main)),
      FrameCut(new TFrameCutFrm(main)), FrameDelete(new TFrameDeleteFrm(main)), Frames(new TFramesFrm(main)),
      QuColor(new TQuColorFrm(main)), JIou(new TJIouFrm(main)), BlockPaste(new TBlockPasteFrm(main)),
      FramePaste(new TFramePasteFrm(main)) {}

void TMainFrm::BindDialogCommands() {
    Dialogs = new TMainDialogs(this);
    TMainDialogs* d = Dialogs;

    // Range dialogs: prepared for the current beat, then shown modal or not.
    const auto range = [this](const QString& caption, TBlockCopyFrm* dialog, bool modal) {
        BindCommand(caption, [this, dialog, modal] {
            if (!HasProgram()) return;
            dialog->Prepare();
            if (modal) {
                dialog->exec();
            } else {
                dialog->show();
                dialog->raise();
            }
        });
    };
    range(QStringLiteral("块复制"), d->BlockCopy, true);
    range(QStringLiteral("块剪切"), d->BlockCut, true);
    range(QStringLiteral("块清除"), d->BlockClear, true);
    range(QStringLiteral("节拍复制"), d->FrameCopy, true);
    range(QStringLiteral("节拍剪切"), d->FrameCut, true);
    range(QStringLiteral("节拍删除"), d->FrameDelete, true);
    range(QStringLiteral("节拍加倍"), d->Frames, true);
    range(QStringLiteral("颜色去掉"), d->QuColor, false);
    range(QStringLiteral("删除奇偶节拍"), d->JIou, false);

    const auto paste = [this](const QString& caption, TBlockPasteFrm* dialog) {
        BindCommand(caption, [this, dialog] {
            if (!HasProgram()) return;
            dialog->Prepare();
            dialog->exec();
        });
    };
    paste(QStringLiteral("块粘贴"), d->BlockPaste);
    paste(QStringLiteral("节拍粘贴"), d->FramePaste);
}

} // namespace forge
