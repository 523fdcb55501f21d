// VexoForge main window: the beat range dialogs, small commands and other windows.
#include "forge/app/MainDialogs.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>
#include <QPushButton>
#include <QScreen>

#include "forge/CodeListUnit.h"
#include "forge/app/BlockClearUnit.h"
#include "forge/app/BlockCopyUnit.h"
#include "forge/app/BlockCutUnit.h"
#include "forge/app/BlockPasteUnit.h"
#include "forge/app/CaoZuoUnit.h"
#include "forge/app/ChangeColorUnit.h"
#include "forge/app/CodeUnit.h"
#include "forge/app/CuoWeiPaste.h"
#include "forge/app/DesignerWindow.h"
#include "forge/app/FontUnit.h"
#include "platform/HostUi.h"
#include "forge/app/OptionUnit.h"
#include "forge/app/Unit1.h"
#include "forge/app/FrameCopyUnit.h"
#include "forge/app/FrameCutUnit.h"
#include "forge/app/FrameDeleteUnit.h"
#include "forge/app/FramePasteUnit.h"
#include "forge/app/FramesUnit.h"
#include "forge/app/JIOUUnit.h"
#include "forge/app/MainUnit.h"
#include "forge/app/QuColorUnit.h"
#include "forge/app/ColorUnit.h"
#include "forge/app/ForgeHosts.h"
#include "editors/HBlockActionUnit.h"

namespace forge {

// The members are built in their declared order, so each host exists before the dialogs that are
// handed its raw pointer. BeatHost comes first and serves most dialogs. BlockHost and PaletteHost
// are declared after the beat dialogs but before BlockAction, HBlockAction and Color, which use
// them. Every dialog is also handed the main window.
TMainDialogs::TMainDialogs(TMainFrm* main)
    : QObject(main), BeatHost(std::make_unique<TForgeBeatHost>(main)),
      RepeatHost(std::make_unique<TForgeRepeatHost>(main)),
      OptionsHost(std::make_unique<TForgeOptionsHost>(main)),
      BlockCopy(new TBlockCopyFrm(BeatHost.get(), main)), BlockCut(new TBlockCutFrm(BeatHost.get(), main)),
      BlockClear(new TBlockClearFrm(BeatHost.get(), main)),
      FrameCopy(new TFrameCopyFrm(BeatHost.get(), main)), FrameCut(new TFrameCutFrm(BeatHost.get(), main)),
      FrameDelete(new TFrameDeleteFrm(BeatHost.get(), main)), Frames(new TFramesFrm(BeatHost.get(), main)),
      QuColor(new TQuColorFrm(BeatHost.get(), main)), JIou(new TJIouFrm(BeatHost.get(), main)),
      BlockPaste(new TBlockPasteFrm(BeatHost.get(), main)),
      FramePaste(new TFramePasteFrm(BeatHost.get(), main)),
      BlockHost(std::make_unique<TForgeBlockHost>(main)),
      PaletteHost(std::make_unique<TForgePaletteHost>(main)),
      BlockAction(new ::TBlockActionFrm(BlockHost.get(), main)),
      HBlockAction(new ::THBlockActionFrm(BlockHost.get(), main)),
      Color(new TColorFrm(PaletteHost.get(), main->DialogUi(), main)),
      ChangeColor(new TChangeColorFrm(BeatHost.get(), main)),
      CuoWeiPaste(new TCuoWeiPasteFrm(BeatHost.get(), main)), Caozuo(new TCaozuoFrm(RepeatHost.get(), main)),
      Option(new TOptionFrm(OptionsHost.get(), main)), Brightness(new TForm1(BeatHost.get(), main)),
      Code(new TCodeFrm(main)), Font(new TFontFrm(BeatHost.get(), main)) {
    // The three launchers are public std::function members, so a caller can replace them. By
    // default they bring the designer forward, start a detached process, and open a file through
    // the desktop.
    RaiseDesigner = [] { return RaiseDesignerWindow(); };
    // The bool that startDetached returns is dropped, so a program that fails to start goes
    // unnoticed.
    StartProgram = [](const QString& program) { QProcess::startDetached(program, {}); };
    OpenDocument = [](const QString& document) { QDesktopServices::openUrl(QUrl::fromLocalFile(document)); };
    // Both layouts live as long as the main window; closing one only hides it.
    for (QWidget* w : {static_cast<QWidget*>(BlockAction), static_cast<QWidget*>(HBlockAction)})
        w->setAttribute(Qt::WA_DeleteOnClose, false);
    // "块扩张", "块收缩", "块移动" and "横列" are rounded, framed buttons.
    for (::TBlockActionFrm* f : {BlockAction, static_cast<::TBlockActionFrm*>(HBlockAction)})
        for (QWidget* b :
             {static_cast<QWidget*>(f->GrowGroupButton), static_cast<QWidget*>(f->ShrinkGroupButton),
              static_cast<QWidget*>(f->MoveGroupButton), static_cast<QWidget*>(f->LayoutButton)})
            b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #606060; border-radius: 6px; "
                                            "padding: 3px 8px; }"));
    // Non-modal, so the palette window can stay open while the main window is used;
    // ShowPaletteWindow only shows and raises it.
    Color->setModal(false);
}

// Members are destroyed after this body, in reverse declaration order. Deleting these three here
// makes them go while BlockHost and PaletteHost, which they hold pointers to, still exist.
TMainDialogs::~TMainDialogs() {
    // The windows that reach the hosts go before them.
    delete BlockAction;
    delete HBlockAction;
    delete Color;
}

// `folder` is joined without a separator, so it must end with one. For example, "/opt/vexo/" gives
// "/opt/vexo/VexoStudio". The absolute path comes back only for a regular, executable file.
QString TMainDialogs::DesignerProgram(const QString& folder) {
    const QFileInfo info(folder + QStringLiteral("VexoStudio"));
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

// Only builds the path; whether the file exists is not checked here.
QString TMainDialogs::HelpFile(const QString& folder) {
    return folder + QStringLiteral("Help.chm");
}

// Dialogs is set before the callbacks are attached. The callbacks capture the main window and run
// later, when the code window asks for them.
void TMainFrm::MakeDialogs() {
    Dialogs = new TMainDialogs(this);
    TMainDialogs* d = Dialogs;
    // The code listing of the selected layer for the channels of the confirmed wiring.
    d->CodeChannels = [this](std::vector<TLineData>& channels) { return ExpandChannelList(channels); };
    // The repaint comes first so the window is redrawn before the listing is written.
    // CurrentLayer() is dereferenced without a check.
    d->SaveCode = [this](const QString& name, const std::vector<TLineData>& channels) {
        repaint();
        SaveCodeListing(name, *CurrentLayer(), channels);
    };
}

// Acts only with a program and a defined block (BlockFlag). It always opens the vertical layout,
// sized to its contents, 20 pixels from the screen's right edge and centred vertically. On a
// 1920x1080 screen, a 300x400 frame lands at x 1600, y 340.
void TMainFrm::BlockActionCommand() {
    if (!HasProgram() || !States.BlockFlag) return;
    ::TBlockActionFrm* w = Dialogs->BlockAction;
    ShowBlockActionWindow(false);
    w->adjustSize();
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    // With no screen the window is still shown, just not moved.
    if (!screen) return;
    const QRect area = screen->geometry();
    w->move(area.width() - w->frameGeometry().width() - 20,
            (area.height() - w->frameGeometry().height()) / 2);
}

// Only one of the two layouts is visible at a time: the other is hidden before this one is shown
// and raised.
void TMainFrm::ShowBlockActionWindow(bool horizontal) {
    QWidget* show = horizontal ? static_cast<QWidget*>(Dialogs->HBlockAction) : Dialogs->BlockAction;
    QWidget* hide = horizontal ? static_cast<QWidget*>(Dialogs->BlockAction) : Dialogs->HBlockAction;
    hide->hide();
    show->show();
    show->raise();
}

void TMainFrm::ShowPaletteWindow() {
    Dialogs->Color->show();
    Dialogs->Color->raise();
}

// Dialogs can still be null before MakeDialogs has run. The library is reloaded only while the
// palette window is visible.
void TMainFrm::RefreshPaletteWindow() {
    if (Dialogs && Dialogs->Color->isVisible()) Dialogs->Color->RefreshLibrary();
}

void TMainFrm::SetPaletteColour(TColor colour) {
    SetCurrentColour(colour);
}

} // namespace forge
