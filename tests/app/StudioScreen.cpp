// Under a real X server: the grid editor opens a .tol file and its first cell shows on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "platform/ScriptedHostUi.h"
#include "editors/AutoFrmunit.h"
#include "platform/ui/ImgView.h"
#include "studio/app/ProgramUnit.h"
#include "support/TestFiles.h"

namespace {

// Lets the X server and the window catch up.
void Settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

// The grid editor, shown, with a program of two beats of 1 x 2 cells opened.
void OpenTwoBeats(TProgramFrm& frm, ScriptedHostUi& ui) {
    frm.SetHostUi(&ui);
    frm.resize(1000, 700);
    frm.show();
    frm.ReplaceLayer = true;
    ASSERT_TRUE(frm.OpenGridFiles({TestFiles::Fixture("tol/two_beats_1x2.tol")}));
    Settle();
}

} // namespace

TEST(StudioScreen, OpenedProgramShowsItsCellColours) {
    ScriptedHostUi ui;
    TProgramFrm frm;
    OpenTwoBeats(frm, ui);
    // Beat 0 is (127,0,0) then (0,127,0); cells are 2048 pixels wide after opening.
    const QPoint red = frm.ImgView->viewport()->mapToGlobal(frm.ImgView->BitmapToViewPoint({100, 100}));
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixelColor(red), QColor(254, 0, 0));
    EXPECT_EQ(frm.windowTitle(), "网格程序");
    EXPECT_EQ(frm.Edit1->text(), "1");
}

TEST(StudioScreen, TheGridStaysDrawnWhileAMenuOrADropDownIsOpen) {
    ScriptedHostUi ui;
    TProgramFrm frm;
    OpenTwoBeats(frm, ui);
    // A point of the first cell far from the menus and drop-downs.
    QWidget* viewport = frm.ImgView->viewport();
    auto shown = [&] {
        const QPoint p = viewport->mapToGlobal(QPoint(viewport->width() - 40, viewport->height() - 40));
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(p);
    };
    ASSERT_EQ(shown(), QColor(254, 0, 0));

    QMenu* menu = frm.menuBar()->actions().first()->menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(frm.mapToGlobal(QPoint(0, frm.menuBar()->height())));
    Settle();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(shown(), QColor(254, 0, 0)) << "menu open";
    menu->hide();
    Settle();

    frm.ScaleCombo->showPopup();
    Settle();
    EXPECT_EQ(shown(), QColor(254, 0, 0)) << "drop-down open";
    frm.ScaleCombo->hidePopup();
}

// The window system gives a tool window no keyboard when it appears: "自动花样" takes it when it
// opens, so that Escape closes it rather than reaching the editor behind it.
TEST(StudioScreen, TheAutomaticPatternsWindowTakesTheKeysWhenItOpens) {
    ScriptedHostUi ui;
    TProgramFrm frm;
    OpenTwoBeats(frm, ui);
    frm.activateWindow();
    Settle();
    ASSERT_EQ(QApplication::activeWindow(), &frm);
    frm.Command(TProgramCommand::AutoPatterns)->trigger();
    Settle();
    ASSERT_NE(AutoFrm, nullptr);
    EXPECT_EQ(QApplication::activeWindow(), AutoFrm);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(focus, &escape);
    Settle();
    EXPECT_TRUE(!AutoFrm || !AutoFrm->isVisible()) << "still open";
    if (AutoFrm) AutoFrm->close();
}
