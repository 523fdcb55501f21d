#pragma once
// The main window of the window tests, shown with a program made through "网格规格".
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "editors/NewUnit.h"
#include "forge/app/MainUnit.h"

namespace ForgeWindowTestUtil {

/// Shows the window at 900 x 700 and makes a new program with the fields `fill` sets ("网格规格"'s
/// own defaults elsewhere).
inline void ShowWithNewProgram(forge::TMainFrm& frm, const std::function<void(TNewFrm& form)>& fill) {
    frm.resize(900, 700);
    frm.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frm));
    TNewFrm* n = frm.NewForm();
    fill(*n);
    n->OkButtonClick();
    QApplication::processEvents();
}

/// A program of `rows` x `cols` cells of `cellWidth` x `cellHeight` pixels and `baseColors` base colours.
inline void ShowWithNewProgram(forge::TMainFrm& frm, int rows, int cols, int cellWidth = 10,
                               int cellHeight = 10, int baseColors = 3) {
    ShowWithNewProgram(frm, [&](TNewFrm& n) {
        n.RowSpinEdit->setValue(rows);
        n.ColSpinEdit->setValue(cols);
        n.CelWSpinEdit->setValue(cellWidth);
        n.CelHSpinEdit->setValue(cellHeight);
        n.ColorsSpinEdit->setValue(baseColors);
    });
}

} // namespace ForgeWindowTestUtil
