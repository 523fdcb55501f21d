#include "forge/app/ForgeApplication.h"

#include <QFileInfo>
#include <QPointer>

#include "forge/app/MainUnit.h"
#include "platform/Errors.h"
#include "platform/HostUi.h"

namespace forge {

TEscapedErrorHandler EmergencySaveHandler(TMainFrm& frm) {
    return [window = QPointer<TMainFrm>(&frm)](const QString& message) {
        if (window) window->HandleException(message);
    };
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
