#pragma once

#include <cstdlib>

#include <QGuiApplication>

/// Fuzz targets that draw text or decode pictures need the font and image machinery of a GUI
/// application. It is made on first use, offscreen, and never destroyed: it lives until the
/// process ends, after libFuzzer's own exit handlers.
inline void EnsureFuzzGuiApplication() {
    static QGuiApplication* app = nullptr;
    if (app) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    app = new QGuiApplication(argc, argv);
}
