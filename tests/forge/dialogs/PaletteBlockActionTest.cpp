/*
 * Exercises the palette library's blending arithmetic, the palette window that a right press on
 * the palette strip opens, and the block-action windows. PaletteLibrary::Build is called directly.
 * The window tests drive TColorFrm through its buttons and combo boxes, then read back its own
 * EditPalette and Library and the main form's Palette. Order matters here: edits stay in the
 * window until BtnHideClick hands them back. Another test checks that an open window follows new
 * and opened programs while a hidden one catches up only when shown again. The last test keeps
 * exactly one of the vertical and horizontal block windows visible.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "DialogTestUtil.h"
#include "forge/PaletteLibrary.h"
#include "forge/app/ColorUnit.h"
#include "forge/app/PaletteStrip.h"
#include "editors/HBlockActionUnit.h"
#include "editors/Unit5.h"
#include "studio/grid/PaletteFile.h"

using namespace forge;
using namespace DialogTestUtil;

TEST(PaletteLibrary, BlendsRoundToTheNearestLevelWithHalvesToEven) {
    const std::vector<TColor> pure = {RGB(255, 0, 0), RGB(255, 255, 0), RGB(0, 255, 0)};
    // Row 0 blends from about red (column 0) to yellow (column 15): green 255 - round(a x 17).
    const auto lib = PaletteLibrary::Build(pure, true, 16, true);
    ASSERT_EQ(lib.size(), 3u);
    ASSERT_EQ(lib[0].size(), 16u);
    // Worked through the loop: column 0 has a = 15, so green is 255 - 255 = 0, which is red.
    // Column 15 has a = 0, so green stays 255, which is yellow.
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(lib[0][size_t(j)], RGB(255, 255 - (15 - j) * 17, 0)) << j;
    // The last row goes back from the last colour to the first.
    EXPECT_EQ(lib[2][15], RGB(255, 0, 0));

    // Steps of -0.5: a = 1 gives 2 - 0 (even), a = 3 gives 2 - 2.
    const auto halves = PaletteLibrary::Build({RGB(0, 0, 0), RGB(2, 0, 0)}, true, 5, true);
    EXPECT_EQ(halves[0][3], RGB(2, 0, 0)); // a = 1
    EXPECT_EQ(halves[0][1], RGB(0, 0, 0)); // a = 3
    EXPECT_EQ(halves[0][2], RGB(1, 0, 0)); // a = 2: exactly -1

    // "纯色" at 24 levels: a x (255 div 23) = a x 11.
    const auto pureLib = PaletteLibrary::Build(pure, true, 24, false);
    // In the pure program, column j is (23 - j) x 11. Column 0 gives 23 x 11 = 253, column 22
    // gives 11 and column 23 gives 0, so a full 255 is never reached.
    EXPECT_EQ(pureLib[0][0], RGB(253, 0, 0));
    EXPECT_EQ(pureLib[0][22], RGB(11, 0, 0));
    EXPECT_EQ(pureLib[0][23], RGB(0, 0, 0));
    // A normal program: one row of the pure colours.
    EXPECT_EQ(PaletteLibrary::Build(pure, false, 24, true).size(), 1u);
    // The image width does not grow with the level count. Both 16 levels and 24 levels (24 x 24
    // below) give 576, while 128 gives 512.
    EXPECT_EQ(PaletteLibrary::ImageWidth(16), 576);
    EXPECT_EQ(PaletteLibrary::ImageWidth(128), 512);
}

TEST(PaletteWindow, OpensFromTheStripAndHandsItsPaletteBack) {
    Window w(2, 3);
    w.Frm.SetPalette({RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0), RGB(5, 0, 0)});
    TPaletteStrip* strip = w.Frm.PaletteStrip();
    // A right press on the strip is what opens the palette window. The event is sent straight to
    // the strip widget, so no real mouse is needed.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(2, 2), strip->mapToGlobal(QPointF(2, 2)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &right);
    forge::TColorFrm* c = w.Dialogs().Color;
    ASSERT_TRUE(c->isVisible());
    EXPECT_FALSE(c->isModal());
    EXPECT_EQ(c->windowTitle(), QStringLiteral("调色盘"));
    EXPECT_EQ(c->EditPalette.size(), 5u);
    // The window starts with no level entry selected, yet Levels is already 16, and the start
    // label and radio group stay hidden.
    EXPECT_EQ(c->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(c->Levels, 16);
    EXPECT_EQ(c->ComboBox2->count(), 2);
    EXPECT_TRUE(c->ComboBox2->isEditable());
    EXPECT_FALSE(c->lblStart->isVisible());
    EXPECT_FALSE(c->RadioGroup1->isVisible());
    EXPECT_EQ(c->SpinEditDelCount->maximum(), 10);
    // The gradient program of three base colours: seven rows at 16 levels.
    EXPECT_EQ(c->Library.size(), 7u);
    EXPECT_EQ(c->Image1->Picture.width(), 576);

    // Changing the level text rebuilds the library and its picture at once.
    c->ComboBox1->setCurrentText(QStringLiteral("24"));
    EXPECT_EQ(c->Levels, 24);
    EXPECT_EQ(c->Image1->Picture.width(), 24 * 24);
    EXPECT_EQ(c->Library[0][0], RGB(253, 0, 0));
    // The second program entry makes row 0 end on yellow, like the blended rows in the first test.
    c->ComboBox2->setCurrentIndex(1);
    EXPECT_EQ(c->Library[0][23], RGB(255, 255, 0));

    // Deleting 3 of the five colours drops the last three and leaves the first two. The main form
    // sees the change only after BtnHideClick.
    c->SpinEditDelCount->setValue(3);
    c->BtnDeleteClick();
    EXPECT_EQ(c->EditPalette, (std::vector<::TColor>{RGB(1, 0, 0), RGB(2, 0, 0)}));
    c->BtnHideClick();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(w.Frm.Palette, (std::vector<TColor>{RGB(1, 0, 0), RGB(2, 0, 0)}));

    // An empty palette is drawn on the strip's background colour.
    w.Frm.ShowPaletteWindow();
    c->BtnClearClick();
    EXPECT_EQ(c->ImageColor->Picture.pixelColor(3, 3), QColor(212, 208, 200));

    // Opening a file shows the chooser, and neither window becomes modal.
    c->BtnOpenClick();
    ASSERT_TRUE(c->Chooser()->isVisible());
    EXPECT_FALSE(c->Chooser()->isModal());
}

TEST(PaletteWindow, TextPaletteFromTheChooserMakesItsFirstColourCurrent) {
    Window w(2, 3);
    QTemporaryDir dir;
    QFile f(dir.filePath("p.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("7F0001\n000700\n");
    f.close();
    w.Frm.ShowPaletteWindow();
    forge::TColorFrm* c = w.Dialogs().Color;
    c->BtnOpenClick();
    TForm5* chooser = c->Chooser();
    chooser->SetDirectory(dir.path());
    chooser->FilterComboBox1->setCurrentIndex(1);
    ASSERT_TRUE(chooser->SelectFile(QStringLiteral("p.txt")));
    // Button1Click loads the text palette and closes the chooser. The first line becomes the main
    // form's current colour, and both lines reach EditPalette.
    chooser->Button1Click();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(w.Frm.CurrentColour, RGB(255, 0, 3));
    EXPECT_EQ(c->EditPalette.size(), 2u);
}

TEST(PaletteWindow, AnOpenWindowRebuildsItsLibraryForANewOrOpenedProgram) {
    Window w(2, 3, 3);
    w.Frm.ShowPaletteWindow();
    forge::TColorFrm* c = w.Dialogs().Color;
    ASSERT_EQ(c->Library.size(), 7u); // three base colours: seven rows
    // A new gradient program of one base colour: one row.
    ::TNewFrm* n = w.Frm.NewForm();
    // The new-program form keeps this one-colour setting, and the later OkButtonClick, made while
    // the window is hidden, reuses it.
    n->ColorsSpinEdit->setValue(1);
    n->OkButtonClick();
    EXPECT_EQ(c->Library.size(), 1u);
    EXPECT_EQ(c->Image1->Picture.height(), 129);

    // An opened program of three base colours: 1 x 1 cells, one beat.
    QTemporaryDir dir;
    QFile f(dir.filePath("three.tol"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x00\x00\x00\x01\x00\x01\x00\x01\x00\x0a\x00\x0a\x03\x01\x7f\x00\x00", 17));
    f.close();
    // Opening a program with three base colours brings the still-open window back to seven rows.
    ASSERT_TRUE(w.Frm.OpenProgram(dir.filePath("three.tol")));
    EXPECT_EQ(c->Library.size(), 7u);

    // A closed window is left alone until it is shown again.
    c->BtnHideClick();
    // Accepting the one-colour program again while the window is hidden leaves seven rows. Only
    // ShowPaletteWindow rebuilds the library to one row.
    n->OkButtonClick();
    EXPECT_EQ(c->Library.size(), 7u);
    w.Frm.ShowPaletteWindow();
    EXPECT_EQ(c->Library.size(), 1u);
}

TEST(BlockActionWindow, SwitchingLayoutsAlwaysShowsExactlyOneWindow) {
    Window w(8, 32);
    w.Frm.Action(ECmd::BlockAction)->trigger(); // no block yet: nothing
    EXPECT_FALSE(w.Dialogs().BlockAction->isVisible());

    w.DefineBlock(CellRect(2, 2, 5, 5));
    w.Frm.Action(ECmd::BlockAction)->trigger();
    ::TBlockActionFrm* v = w.Dialogs().BlockAction;
    ::THBlockActionFrm* h = w.Dialogs().HBlockAction;
    ASSERT_TRUE(v->isVisible());
    EXPECT_FALSE(h->isVisible());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("块操作"));

    v->SpinEdit1->setValue(3);
    v->GrowGroupClick();
    v->GrowClick(1);
    // Growing by 3 from 2 stops at 0, not -1, on both leading coordinates. The grow button for
    // that direction is then disabled, while GrowButtons[4] stays enabled.
    EXPECT_EQ(w.Frm.BlockRect, CellRect(0, 0, 5, 5));
    EXPECT_FALSE(v->GrowButtons[1]->isEnabled());
    EXPECT_TRUE(v->GrowButtons[4]->isEnabled());

    // Even passes click the layout button on the vertical window and odd passes on the horizontal
    // one. After each pass the other window is the visible one, and the block and the spin value
    // carry across.
    for (int i = 0; i < 5; ++i) {
        (i % 2 == 0 ? v : static_cast<::TBlockActionFrm*>(h))->LayoutClick();
        EXPECT_NE(v->isVisible(), h->isVisible()) << i;
        EXPECT_EQ(h->isVisible(), i % 2 == 0) << i;
    }
    EXPECT_EQ(w.Frm.BlockRect, CellRect(0, 0, 5, 5));
    EXPECT_EQ(v->SpinEdit1->value(), 3);

    // Closing only hides: the window is there for the next "块动作".
    h->close();
    v->close();
    QApplication::processEvents();
    w.Frm.Action(ECmd::BlockAction)->trigger();
    EXPECT_TRUE(w.Dialogs().BlockAction->isVisible());
    v->MoveGroupClick();
    // Moving by the kept step of 3 shifts the first and third coordinates from 0 and 5 to 3 and 8.
    v->MoveClick(4);
    EXPECT_EQ(w.Frm.BlockRect, CellRect(3, 0, 8, 5));
}
