#include "forge/app/ForgeApplication.h"

#include <cstdio>

#include "forge/app/MainUnit.h"

namespace forge {

TForgeApplication::TForgeApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TForgeApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (MainForm)
            MainForm->HandleException(QString::fromUtf8(e.what()));
        else
            std::fprintf(stderr, "VexoForge: %s\n", e.what());
    } catch (...) {
        if (MainForm) MainForm->HandleException(QStringLiteral("未知错误"));
    }
    return false;
}

} // namespace forge
