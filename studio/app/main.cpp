// VexoStudio: the designer window (the main form), the grid-program editor and the play window,
// made in that order before the message loop; closing the designer ends the program. A movie
// (.ctl) named on the command line opens in the designer, any other file in the grid editor. An
// error that escapes any event is shown in a box over the designer, and the program goes on.
#include "platform/ui/Translations.h"
#include "platform/ui/VexoApplication.h"
#include "platform/ui/WhenShown.h"
#include "studio/app/MainUnit.h"
#include "studio/app/PlayUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/app/PropertyUnit.h"
#include "studio/vector/ProgramCursors.h"

int main(int argc, char** argv) {
    TVexoApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VexoStudio"));
    QApplication::setOrganizationName(QStringLiteral("VexoShow"));
    InstallQtChineseTexts();
    UseChineseLocale();
    // Every program cursor exists before the first window.
    InitProgramCursors();

    // The designer reads the skin settings when it is made, before any other window exists.
    TMainFrm mainFrm;
    TProgramFrm program;
    // The wiring, palette and wiring block-paste windows are made by the grid editor when first
    // opened. F6 in either main window plays the document in the play window, kept to the end.
    TPlayFrm play;
    play.BindProgramFrm(program);
    mainFrm.BindProgramFrm(program);
    mainFrm.BindPlayFrm(play);
    // The property sheet, made once and filled anew for every showing.
    TPropertyFrm property(&mainFrm);
    mainFrm.BindPropertyFrm(property);
    app.SetErrorHandler(ErrorBoxHandler(mainFrm, *mainFrm.Ui()));
    mainFrm.showMaximized();

    // The file is opened once the window is up, so that a box saying why it cannot be is centred
    // on the window.
    RunWhenShown(&mainFrm, [&mainFrm] { mainFrm.OpenCommandLine(QApplication::arguments()); });
    return QApplication::exec();
}
