#include "forge/app/ForgeApplication.h"

#include <cstdio>

#include <QFileInfo>

#include "forge/app/MainUnit.h"
#include "platform/Errors.h"
#include "platform/HostUi.h"

namespace forge {

TForgeApplication::TForgeApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TForgeApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (MainForm)
            MainForm->HandleException(UserMessage(e));
        else
            std::fprintf(stderr, "VexoForge: %s\n", e.what());
    } catch (...) {
        if (MainForm) MainForm->HandleException(QStringLiteral("未知错误"));
    }
    return false;
}

bool OpenCommandLine(TMainFrm& frm, const QStringList& arguments) {
    if (arguments.size() < 2 || arguments[1].isEmpty()) return false;
    const QString name = arguments[1];
    const QFileInfo info(name);
    // What is wrong with the file is said in its own words; a program that cannot be read says
    // "文件格式错误" through the open itself.
    if (const QString problem = CommandLineFileProblem(name); !problem.isEmpty()) {
        frm.DialogUi()->MessageBox(problem, QStringLiteral("警告"), TMsgIcon::Warning);
        return false;
    }
    if (!frm.OpenProgram(info.absoluteFilePath())) return false;
    frm.UpdateRecentFiles();
    return true;
}

} // namespace forge
