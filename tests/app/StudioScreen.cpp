// Under a real X server: the grid editor opens a .tol file and its first cell shows on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <QLineEdit>

#include "platform/ScriptedHostUi.h"
#include "platform/ui/ImgView.h"
#include "studio/app/ProgramUnit.h"
#include "support/TestFiles.h"

TEST(StudioScreen, OpenedProgramShowsItsCellColours) {
    ScriptedHostUi ui;
    TProgramFrm frm;
    frm.SetHostUi(&ui);
    frm.resize(1000, 700);
    frm.show();
    frm.ReplaceLayer = true;
    ASSERT_TRUE(frm.OpenGridFiles({TestFiles::Fixture("tol/two_beats_1x2.tol")}));
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
    // Beat 0 is (127,0,0) then (0,127,0); cells are 2048 pixels wide after opening.
    const QPoint red = frm.ImgView->viewport()->mapToGlobal(frm.ImgView->BitmapToViewPoint({100, 100}));
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixelColor(red), QColor(254, 0, 0));
    EXPECT_EQ(frm.windowTitle(), "网格程序");
    EXPECT_EQ(frm.Edit1->text(), "1");
}
