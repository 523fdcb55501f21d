// VexoStudio: the grid-program editor window, opening a .tol file named on the command line.
#include <QApplication>
#include <QFileInfo>

#include "platform/ui/SkinData.h"
#include "studio/app/PlayUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/app/SkinSetupUnit.h"
#include "studio/vector/ProgramCursors.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VexoStudio"));
    QApplication::setOrganizationName(QStringLiteral("VexoShow"));
    // Every program cursor exists before the first window.
    InitProgramCursors();
    // The skin chosen last time draws the windows from the start.
    TSkinData skin;
    LoadSkinSettings(*OpenSkinSettings(), skin);

    TProgramFrm program;
    program.showMaximized();
    // F6 plays the document in the play window, made at start-up and kept to the end.
    TPlayFrm play;
    play.BindProgramFrm(program);
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        program.ReplaceLayer = true;
        if (program.OpenGridFiles({args[1]}))
            program.setWindowTitle(QStringLiteral("网格编程[%1]").arg(QFileInfo(args[1]).fileName()));
    }
    return QApplication::exec();
}
