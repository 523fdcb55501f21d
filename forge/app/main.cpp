// VexoForge: the stand-alone grid-program editor. Creates the main window (which creates its
// dialogs), runs the event loop until it closes, and opens a program named on the command line
// once the window is shown. An error that escapes any event ends in the window's emergency save.
#include "forge/app/ForgeApplication.h"
#include "forge/app/MainUnit.h"
#include "platform/ui/Translations.h"
#include "platform/ui/WhenShown.h"

int main(int argc, char** argv) {
    TVexoApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VexoShow"));
    QCoreApplication::setApplicationName(QStringLiteral("VexoForge"));
    InstallQtChineseTexts();
    UseChineseLocale();
    forge::TMainFrm window;
    app.SetErrorHandler(forge::EmergencySaveHandler(window));
    window.showMaximized();
    // The program is opened once the window is up, so that a box saying why it cannot be is
    // centred on the window.
    RunWhenShown(&window, [&window] { OpenCommandLine(window, QCoreApplication::arguments()); });
    return app.exec();
}
