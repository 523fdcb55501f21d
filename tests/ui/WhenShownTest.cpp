#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "platform/ui/WhenShown.h"

namespace {

void Settle() {
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Lets the event loop run for a while, timers included.
void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST(WhenShown, TheWorkWaitsForTheWindowAndRunsOnceFromTheEventLoop) {
    // A window not yet shown: nothing runs until it is.
    {
        QWidget window;
        int runs = 0;
        RunWhenShown(&window, [&runs] { ++runs; });
        Settle();
        EXPECT_EQ(runs, 0);
        window.show();
        Settle();
        EXPECT_EQ(runs, 1);
        window.hide();
        window.show();
        Settle();
        EXPECT_EQ(runs, 1) << "once only";
    }
    // A window on the screen already: at the next turn of the loop, not inside the call.
    {
        QWidget window;
        window.show();
        Settle();
        int runs = 0;
        RunWhenShown(&window, [&runs] { ++runs; });
        EXPECT_EQ(runs, 0);
        Settle();
        EXPECT_EQ(runs, 1);
    }
    // A dialog the user opened first is finished before the work begins.
    {
        QWidget window;
        window.show();
        Settle();
        int runs = 0, runsWhileOpen = -1;
        QDialog dialog(&window);
        QTimer::singleShot(0, &dialog, [&] {
            RunWhenShown(&window, [&runs] { ++runs; });
            Settle();
            runsWhileOpen = runs;
            dialog.accept();
        });
        dialog.exec();
        EXPECT_EQ(runsWhileOpen, 0);
        for (int i = 0; i < 100 && runs == 0; ++i)
            Wait(10);
        EXPECT_EQ(runs, 1);
    }
    // A window closed for good before it was shown, or just after: the work never runs.
    for (bool shown : {false, true}) {
        int runs = 0;
        auto window = std::make_unique<QWidget>();
        RunWhenShown(window.get(), [&runs] { ++runs; });
        if (shown) window->show();
        window.reset();
        Settle();
        EXPECT_EQ(runs, 0) << shown;
    }
}
