#pragma once

#include <QApplication>
#include <QPointer>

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

} // namespace forge
