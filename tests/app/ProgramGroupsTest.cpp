#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

#include "platform/ScriptedHostUi.h"
#include "platform/ui/ImgView.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDesign.h"

// The beat group and the block group share Ctrl+C, Ctrl+X and Ctrl+V; exactly one group is
// enabled, and the keys reach that one.
TEST(ProgramGroups, BlockAndBeatCommandsEnableExclusivelyAndCtrlCReachesTheEnabledOne) {
    ScriptedHostUi ui;
    TProgramFrm frm;
    frm.SetHostUi(&ui);
    frm.Engine->NewLayer(4, 5);
    frm.show();
    frm.activateWindow();
    QApplication::processEvents();
    int beatCopies = 0, blockCopies = 0;
    QObject::connect(frm.ActionCopy, &QAction::triggered, [&] { ++beatCopies; });
    QObject::connect(frm.BlockCopyAction, &QAction::triggered, [&] { ++blockCopies; });
    auto ctrlC = [&] {
        // Both commands open a modal dialog: it is cancelled as soon as it shows, and the window
        // is made active again before the next key.
        frm.activateWindow();
        for (int i = 0; i < 100 && QApplication::activeWindow() != &frm; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        closer.start(0);
        frm.ImgView->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
        QApplication::sendEvent(frm.ImgView, &press);
    };

    for (bool active : {false, true, false}) {
        frm.SetBlockActive(active);
        for (QAction* a : {frm.ActionCopy, frm.ActionCut, frm.ActionPaste, frm.ActionDel})
            EXPECT_EQ(a->isEnabled(), !active) << a->text().toStdString();
        for (QAction* a : {frm.BlockCopyAction, frm.BlockCutAction, frm.BlockPasteAction,
                           frm.BlockClearAction, frm.BlockCuoWeiAction})
            EXPECT_EQ(a->isEnabled(), active) << a->text().toStdString();
        const int beats = beatCopies, blocks = blockCopies;
        ctrlC();
        EXPECT_EQ(beatCopies - beats, active ? 0 : 1);
        EXPECT_EQ(blockCopies - blocks, active ? 1 : 0);
    }
}
