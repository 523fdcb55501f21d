// VexoForge: the stand-alone grid-program editor. Creates the main window (which creates its
// dialogs), runs the event loop until it closes, and opens a program named on the command line
// once the window is shown.
#include "forge/app/ForgeApplication.h"
#include "forge/app/MainUnit.h"
#include "platform/ui/Translations.h"
#include "platform/ui/WhenShown.h"

int main(int argc, char** argv) {
    forge::TForgeApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VexoShow"));
    QCoreApplication::setApplicationName(QStringLiteral("VexoForge"));
    InstallQtChineseTexts();
    UseChineseLocale();
    forge::TMainFrm window;
    app.MainForm = &window;
    window.showMaximized();
    // The program is opened once the window is up, so that a box saying why it cannot be is
    // centred on the window.
    RunWhenShown(&window, [&window] { OpenCommandLine(window, QCoreApplication::arguments()); });
    return app.exec();
}
