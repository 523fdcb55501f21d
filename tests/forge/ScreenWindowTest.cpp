// VexoForge's main window on a real X server: a program opened from a .tol file shows its
// cells at their places on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "forge/app/MainUnit.h"
#include "platform/ScriptedHostUi.h"
#include "platform/ui/ImgView.h"
#include "support/TestFiles.h"

using namespace forge;

namespace {

// The main window, shown, with a program of one beat of 2 rows x 3 columns of 20 x 30-pixel
// cells, three base colours, gradient scan: cell (0, 0) full red, cell (1, 2) full blue, (0, 1)
// level 64 green, the rest black.
void OpenSmallProgram(TMainFrm& frm, const QTemporaryDir& dir) {
    const QString name = dir.filePath("screen.tol");
    std::vector<uint8_t> bytes = {0, 0, 0, 1, 0, 2, 0, 3, 0, 20, 0, 30, 3, 1};
    const uint8_t cells[6][3] = {{127, 0, 0}, {0, 64, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 127}};
    for (const auto& c : cells)
        bytes.insert(bytes.end(), {c[0], c[1], c[2]});
    TestFiles::WriteAll(name, bytes);
    frm.resize(900, 700);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    ASSERT_TRUE(frm.OpenProgram(name));
    QTest::qWait(200);
    QApplication::processEvents();
}

} // namespace

TEST(ForgeScreen, OpenedProgramShowsItsCellColours) {
    QTemporaryDir dir;
    ScriptedHostUi ui;
    TMainFrm frm(&ui);
    OpenSmallProgram(frm, dir);

    QScreen* screen = frm.screen();
    ASSERT_NE(screen, nullptr);
    const QImage shot = screen->grabWindow(0).toImage();
    auto at = [&](int row, int col) {
        const QPoint global = frm.View()->viewport()->mapToGlobal(frm.CellCentre(row, col));
        return shot.pixelColor(global - screen->geometry().topLeft());
    };
    EXPECT_EQ(at(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(at(1, 2), QColor(0, 0, 255));
    EXPECT_EQ(at(0, 1), QColor(0, 128, 0));
    EXPECT_EQ(at(1, 0), QColor(0, 0, 0));
}

TEST(ForgeScreen, TheGridStaysDrawnWhileAMenuOrADropDownIsOpen) {
    QTemporaryDir dir;
    ScriptedHostUi ui;
    TMainFrm frm(&ui);
    OpenSmallProgram(frm, dir);

    QScreen* screen = frm.screen();
    auto cell = [&] {
        const QImage shot = screen->grabWindow(0).toImage();
        const QPoint global = frm.View()->viewport()->mapToGlobal(frm.CellCentre(1, 2));
        return shot.pixelColor(global - screen->geometry().topLeft());
    };
    ASSERT_EQ(cell(), QColor(0, 0, 255));

    // The first menu of the menu bar, open beside the grid.
    QMenu* menu = frm.menuBar()->actions().first()->menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(frm.mapToGlobal(QPoint(0, frm.menuBar()->height())));
    QTest::qWait(300);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(cell(), QColor(0, 0, 255)) << "menu open";
    menu->hide();
    QTest::qWait(100);

    frm.EffectSelector()->showPopup();
    QTest::qWait(300);
    EXPECT_EQ(cell(), QColor(0, 0, 255)) << "drop-down open";
    frm.EffectSelector()->hidePopup();
}
