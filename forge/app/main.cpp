// VexoForge: the stand-alone grid-program editor. Creates the main window (which creates its
// dialogs), opens a program named on the command line and runs the event loop until it closes.
#include "forge/app/ForgeApplication.h"
#include "forge/app/MainUnit.h"
#include "platform/ui/Translations.h"

int main(int argc, char** argv) {
    forge::TForgeApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VexoShow"));
    QCoreApplication::setApplicationName(QStringLiteral("VexoForge"));
    InstallQtChineseTexts();
    forge::TMainFrm window;
    app.MainForm = &window;
    window.showMaximized();
    OpenCommandLine(window, QCoreApplication::arguments());
    return app.exec();
}
