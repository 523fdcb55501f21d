#include "platform/ui/WhenShown.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

// Runs the work from the event loop when no modal dialog or pop-up menu is open: a command the
// user started at once (a dialog, a menu) finishes before the work begins.
void RunWhenFree(QPointer<QWidget> window, std::function<void()> then, int delay) {
    if (!window) return; // gone: nothing to run for
    QTimer::singleShot(delay, window, [window, then = std::move(then)]() mutable {
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
            RunWhenFree(window, std::move(then), 50);
            return;
        }
        then();
    });
}

// Watches the window's surface for its first exposure, then hands the work to the event loop.
class TExposureWatch : public QObject {
public:
    TExposureWatch(QWidget* window, std::function<void()> then)
        : QObject(window), Window(window), Then(std::move(then)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            const auto* surface = qobject_cast<QWindow*>(watched);
            if (surface && surface->isExposed()) Fire();
        }
        return false;
    }

    void Fire() {
        if (Fired) return;
        Fired = true;
        // Queued behind what the window system has sent already; not run once the window is gone.
        RunWhenFree(Window, std::move(Then), 0);
        deleteLater();
    }

private:
    QPointer<QWidget> Window;
    std::function<void()> Then;
    bool Fired = false;
};

} // namespace

void RunWhenShown(QWidget* window, std::function<void()> then) {
    if (!window || !then) return;
    auto* watch = new TExposureWatch(window, std::move(then));
    window->winId(); // the window's surface exists from here on
    QWindow* surface = window->windowHandle();
    if (!surface || surface->isExposed())
        watch->Fire();
    else
        surface->installEventFilter(watch);
}
