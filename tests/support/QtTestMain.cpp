// Test entry point: the programs' application object on the platform the test environment names
// (offscreen by default), so engine and window tests alike can use fonts, images and widgets. No
// error handler is installed: an exception escaping an event ends the test program, unless a test
// installs a program's handler for its own time.
#include <gtest/gtest.h>

#include "platform/ui/VexoApplication.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TVexoApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
