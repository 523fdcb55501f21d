#pragma once

#include <QApplication>
#include <QPointer>
#include <QStringList>

namespace forge {

class TMainFrm;

/// VexoForge's application object: an exception that escapes any event handler ends in the main
/// window's emergency save instead of ending the program.
class TForgeApplication : public QApplication {
public:
    TForgeApplication(int& argc, char** argv);
    QPointer<TMainFrm> MainForm;

    bool notify(QObject* receiver, QEvent* event) override;
};

/// Opens the program named by the first argument after the program's own name, as "打开文件(&O)"
/// does. A file that is missing, cannot be read or is no program is reported and the window
/// stays as it was; false then, or when no file is named.
bool OpenCommandLine(TMainFrm& frm, const QStringList& arguments);

} // namespace forge
