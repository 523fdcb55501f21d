#include "platform/ui/VexoApplication.h"

#include <cstdio>
#include <exception>

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "platform/Errors.h"
#include "platform/HostUi.h"

TVexoApplication::TVexoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TVexoApplication::SetErrorHandler(TEscapedErrorHandler handler) {
    Handler = std::move(handler);
}

bool TVexoApplication::notify(QObject* receiver, QEvent* event) {
    if (!Handler) return QApplication::notify(receiver, event);
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        message = CaughtErrorMessage();
    }
    // A close that failed did not finish, whatever the window did with the event before: Qt
    // would take the event as accepted and close the window, and with it the document that the
    // close may have been about to save.
    if (event->type() == QEvent::Close) event->ignore();
    // Handled once the exception is gone: the handler's box runs an event loop of its own.
    HandleEscapedError(message);
    return false;
}

void TVexoApplication::HandleEscapedError(const QString& message) {
    std::fprintf(stderr, "%s: error escaped an event: %s\n", qPrintable(applicationName()),
                 qPrintable(message));
    if (Handling || !Handler) return;
    Handling = true;
    // A copy: the handler may install another one while it runs.
    const TEscapedErrorHandler handler = Handler;
    try {
        handler(message);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: the error handler failed: %s\n", qPrintable(applicationName()), e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: the error handler failed\n", qPrintable(applicationName()));
    }
    Handling = false;
}

TEscapedErrorHandler ErrorBoxHandler(QWidget& window, HostUi& ui) {
    return [owner = QPointer<QWidget>(&window), &ui](const QString& message) {
        if (owner) ui.Error(message);
    };
}
