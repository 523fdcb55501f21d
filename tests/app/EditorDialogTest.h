#pragma once
// The grid editor over one layer, and a dialog command of its menu answered by a test.
#include <functional>

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>

#include "platform/ScriptedHostUi.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"

template <class TDialog> struct EditorDialogTest : ::testing::Test {
    ScriptedHostUi ui;
    TProgramFrm frm;
    TFrameDataLayer* layer = nullptr;
    int shown = 0;

    /// A layer of rows x cols with cells of 10 pixels and three base colours.
    void OpenLayer(int rows, int cols) {
        frm.SetHostUi(&ui);
        layer = frm.Engine->NewLayer(rows, cols);
        layer->CellWidth = layer->CellHeight = 10;
        layer->ColorCount = 3;
        frm.LayerGeometryChanged();
    }
    /// Runs the menu command; the dialog it opens is answered by `answer`, whose result is the
    /// dialog's result.
    void RunCommand(TProgramCommand id, const std::function<int(TDialog&)>& answer) {
        frm.DialogHook = [&](QDialog& dialog) {
            ++shown;
            auto* d = dynamic_cast<TDialog*>(&dialog);
            EXPECT_NE(d, nullptr);
            return d ? answer(*d) : 0;
        };
        frm.Command(id)->trigger();
    }
    TSection& Section() { return *layer->CurrentSection(); }
};
