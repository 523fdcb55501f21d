// VexoStudio's dialogs and windows, each shown as a user opens it: no control lies outside the
// window or is drawn smaller than it can be (a strip cut off at the bottom, a clipped button).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QDialog>
#include <QToolBar>

#include "platform/ScriptedHostUi.h"
#include "platform/ui/SkinData.h"
#include "editors/AutoFrmunit.h"
#include "studio/app/BianXingUnit.h"
#include "studio/app/CaoZuoUnit.h"
#include "studio/app/ChangeColorUnit.h"
#include "editors/ChangeSizeUnit.h"
#include "editors/ChangeUnit.h"
#include "editors/ColorUnit.h"
#include "studio/app/DengDaiUnit.h"
#include "editors/FireUnit.h"
#include "studio/app/FontUnit.h"
#include "studio/app/FrameFontSize.h"
#include "studio/app/FrameFontUnit.h"
#include "studio/app/FrameLayerUnit.h"
#include "studio/app/FramesUnit.h"
#include "editors/LineBlockpaste.h"
#include "studio/app/LineUnit.h"
#include "studio/app/MainUnit.h"
#include "studio/app/NewMovieUnit.h"
#include "editors/NewUnit.h"
#include "studio/app/ProgramAutoHost.h"
#include "studio/app/PingPuUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/app/PropertyUnit.h"
#include "studio/app/ScaleCelUnit.h"
#include "studio/app/SelectUnit.h"
#include "studio/app/SkinSetupUnit.h"
#include "editors/Unit2.h"
#include "editors/Unit5.h"
#include "studio/app/WangGe.h"
#include "studio/app/duijiMuUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "support/WindowCheck.h"
#include "tests/app/DesignDialogTestHost.h"

namespace {

TEST(DialogLayout, NoControlOfADialogIsCutOff) {
    ScriptedHostUi ui;
    TProgramFrm editor;
    editor.SetHostUi(&ui);
    // A layer of 8 rows by 32 columns with three colours gives the editor-backed dialogs a grid to
    // work on. LayerGeometryChanged must follow so the editor picks up the new layer before any
    // dialog is built.
    editor.Engine->NewLayer(8, 32)->ColorCount = 3;
    editor.LayerGeometryChanged();
    // Designer dialogs take this fake designer host instead of the grid editor.
    TDesignDialogTestHost design;
    TSkinData skin;

    using Make = std::function<std::unique_ptr<QWidget>()>;
    // Each entry pairs a name for the failure message with a factory. Each window is built only
    // when its turn comes and is destroyed at the end of its own iteration.
    const std::pair<const char*, Make> windows[] = {
        {"TAutoFrm",
         [&] {
             // The auto host takes the editor by raw pointer, so the editor, declared above the
             // list, must outlive every window built here.
             return std::make_unique<TAutoFrm>(std::make_unique<TProgramAutoHost>(&editor), &editor,
                                               TAutoFrmOptions{});
         }},
        {"TBianXingFrm", [&] { return std::make_unique<TBianXingFrm>(&editor); }},
        {"TCaozuoFrm", [&] { return std::make_unique<TCaozuoFrm>(&editor); }},
        {"TChangeColorFrm", [&] { return std::make_unique<TChangeColorFrm>(&editor); }},
        {"TchangeSizeFrm", [&] { return std::make_unique<TchangeSizeFrm>(nullptr, nullptr); }},
        {"TChangeFrm", [&] { return std::make_unique<TChangeFrm>(editor.WiringHost.get()); }},
        {"TColorFrm", [&] { return std::make_unique<TColorFrm>(&editor, &ui); }},
        {"TDengDaiFrm", [&] { return std::make_unique<TDengDaiFrm>(&design); }},
        {"TFireFrm",
         [&] { return std::make_unique<TFireFrm>(std::make_unique<TProgramFireHost>(&editor), nullptr); }},
        {"TFontFrm", [&] { return std::make_unique<TFontFrm>(&design); }},
        {"TFrameFontSizeFrm", [&] { return std::make_unique<TFrameFontSizeFrm>(); }},
        {"TFrameFontFrm", [&] { return std::make_unique<TFrameFontFrm>(&editor, &editor); }},
        {"TFrameLayerFrm", [&] { return std::make_unique<TFrameLayerFrm>(&editor); }},
        {"TFramesFrm", [&] { return std::make_unique<TFramesFrm>(&editor); }},
        {"TLineBlockPasteFrm", [&] { return std::make_unique<TLineBlockPasteFrm>(editor.WiringHost.get()); }},
        {"TLineFrm", [&] { return std::make_unique<TLineFrm>(); }},
        {"TNewMovieFrm", [&] { return std::make_unique<TNewMovieFrm>(&design); }},
        {"TNewFrm", [&] { return std::make_unique<TNewFrm>(nullptr, nullptr, 10, 10); }},
        {"TPingPuFrm", [&] { return std::make_unique<TPingPuFrm>(&design); }},
        {"TPropertyFrm", [&] { return std::make_unique<TPropertyFrm>(); }},
        {"TScaleCelFrm", [&] { return std::make_unique<TScaleCelFrm>(&editor); }},
        {"TSelectFrm", [&] { return std::make_unique<TSelectFrm>(&design); }},
        {"TSknSetupFrm", [&] { return std::make_unique<TSknSetupFrm>(skin); }},
        {"TForm2", [&] { return std::make_unique<TForm2>(editor.WiringHost.get()); }},
        {"TWanggeOptionFrm", [&] { return std::make_unique<TWanggeOptionFrm>(&design); }},
        {"TDuijiMUFrm", [&] { return std::make_unique<TDuijiMUFrm>(&editor); }},
    };
    // The structured binding gives the name for the failure message and the factory that builds
    // the window.
    for (const auto& [name, make] : windows) {
        std::unique_ptr<QWidget> window = make();
        // Windows that free themselves on closing are closed by the test instead.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // CutControls returns an empty string when nothing is cut off; otherwise its text appears
        // in the failure, followed by the window's name.
        EXPECT_EQ(WindowCheck::CutControls(*window), "") << name;
        // The window is hidden before its unique_ptr destroys it at the end of the iteration, so
        // only one window is shown at a time.
        window->hide();
    }
    // TForm5 works against a palette window, so it is built outside the list. The palette is
    // declared first, so it is destroyed after the chooser.
    auto palette = std::make_unique<TColorFrm>(&editor, &ui);
    TForm5 chooser(palette.get(), &ui);
    EXPECT_EQ(WindowCheck::CutControls(chooser), "") << "TForm5";
}

TEST(DialogLayout, TheGridEditorAndTheDesignersToolBarCutNothing) {
    // The designer is resized to 1024 x 768 and shown, so its tool bar is laid out at that width
    // before the check.
    TMainFrm designer;
    designer.resize(1024, 768);
    designer.show();
    EXPECT_EQ(WindowCheck::CutControls(*designer.ToolBar1), "") << "designer's tool bar";
    // The grid editor is checked at the same size; unlike the designer, it is only resized, not
    // shown here.
    TProgramFrm editor;
    editor.resize(1024, 768);
    EXPECT_EQ(WindowCheck::CutControls(editor), "") << "grid editor";
}

} // namespace
