#pragma once

#include <cstdlib>

#include <QGuiApplication>

#include "platform/Polygons.h"

/// Fuzz targets that draw text or decode pictures need the font and image machinery of a GUI
/// application. It is made on first use, offscreen, and never destroyed: it lives until the
/// process ends, after libFuzzer's own exit handlers. The targets draw many times slower than a
/// release build: each drawing pass gets a sixty-fourth of its work, so that a drawing the budget
/// bounds stays well within their time limit and work it does not count stands out.
inline void EnsureFuzzGuiApplication() {
    static QGuiApplication* app = nullptr;
    if (app) return;
    TRasterBudget::SetWorkDivisor(64);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    app = new QGuiApplication(argc, argv);
}
