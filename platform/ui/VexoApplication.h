#pragma once

#include <functional>

#include <QApplication>
#include <QString>

class HostUi;

/// What a program does with an error that escaped an event handler, given the error's text for
/// the user (`UserMessage`).
using TEscapedErrorHandler = std::function<void(const QString& message)>;

/// The application object of every program. An exception that escapes an event handler (a
/// command, a timer, a paint, an event inside a modal dialog's loop or inside the handler's own
/// box) is logged to stderr and handed to the program's handler, and the program goes on; a close
/// event that an exception escaped is refused, so the window stays open. One error is handled at
/// a time: an error while the handler runs (a timer that fails again while its box is up) is only
/// logged, so boxes never pile up and the handler never recurses.
class TVexoApplication : public QApplication {
public:
    TVexoApplication(int& argc, char** argv);

    /// Installs the program's handler; with none, an exception passes through as it would
    /// without this class (test programs that expect none).
    void SetErrorHandler(TEscapedErrorHandler handler);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void HandleEscapedError(const QString& message);

    TEscapedErrorHandler Handler;
    bool Handling = false;
};

/// The handler of a program that shows an escaped error in a box with the caption "错误" through
/// `ui`, as long as `window` (which owns or outlives `ui`) exists; afterwards the error is only
/// logged.
TEscapedErrorHandler ErrorBoxHandler(QWidget& window, HostUi& ui);
