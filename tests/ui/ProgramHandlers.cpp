// Each program's window with the handler its main installs on the application: an error that
// escapes a command, a timer or a modal dialog's loop is shown in a box and the window lives on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include "forge/app/ForgeApplication.h"
#include "forge/app/MainUnit.h"
#include "platform/Errors.h"
#include "platform/ScriptedHostUi.h"
#include "platform/ui/VexoApplication.h"
#include "sampler/ScreenGrabber.h"
#include "sampler/Unit1.h"
#include "studio/app/MainUnit.h"
#include "view/app/Unit1.h"

namespace {

/// Answers like `ScriptedHostUi`; `WhileShown` runs once while the next box is up, as the box's
/// own event loop would run events.
class TBoxUi : public ScriptedHostUi {
public:
    TMsgResult MessageBox(const QString& text, const QString& caption, TMsgIcon icon,
                          TMsgButtons buttons) override {
        const TMsgResult result = ScriptedHostUi::MessageBox(text, caption, icon, buttons);
        if (auto whileShown = std::exchange(WhileShown, {})) whileShown();
        return result;
    }
    std::function<void()> WhileShown;
};

class TNoScreen : public sampler::TScreenGrabber {
public:
    QImage GrabScreen(const QRect&) override { return {}; }
};

/// A program's window made as its main makes it, and the handler its main installs.
struct TProgram {
    std::unique_ptr<QWidget> Window;
    TEscapedErrorHandler Handler;
};

/// Runs events until `done` holds, for a few seconds at most.
bool RunEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(ProgramHandlers, AnErrorEscapingAnEventIsShownInABoxAndTheWindowLivesOn) {
    auto* app = dynamic_cast<TVexoApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    static TNoScreen screen;
    const struct {
        const char* Program;
        std::function<TProgram(TBoxUi&)> Make;
    } rows[] = {
        {"VexoStudio",
         [](TBoxUi& ui) {
             auto frm = std::make_unique<TMainFrm>();
             frm->SetHostUi(&ui);
             TEscapedErrorHandler handler = ErrorBoxHandler(*frm, *frm->Ui());
             return TProgram{std::move(frm), std::move(handler)};
         }},
        {"VexoForge",
         [](TBoxUi& ui) {
             auto frm = std::make_unique<forge::TMainFrm>(&ui);
             TEscapedErrorHandler handler = forge::EmergencySaveHandler(*frm);
             return TProgram{std::move(frm), std::move(handler)};
         }},
        {"VexoView",
         [](TBoxUi& ui) {
             auto frm = std::make_unique<view::TMainFrm>(&ui);
             TEscapedErrorHandler handler = ErrorBoxHandler(*frm, ui);
             return TProgram{std::move(frm), std::move(handler)};
         }},
        {"VexoSampler",
         [](TBoxUi& ui) {
             auto form = std::make_unique<TForm1>(ui, screen);
             TEscapedErrorHandler handler = ErrorBoxHandler(*form, ui);
             return TProgram{std::move(form), std::move(handler)};
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Program);
        TBoxUi ui;
        TProgram program = row.Make(ui);
        QWidget& window = *program.Window;
        app->SetErrorHandler(program.Handler);
        window.show();
        QApplication::processEvents();
        // One box per error, with its text and the caption "错误".
        auto shown = [&ui](size_t boxes, const QString& text) {
            EXPECT_EQ(ui.Messages.size(), boxes);
            if (ui.Messages.size() != boxes) return;
            EXPECT_TRUE(ui.LastText().contains(text)) << ui.LastText().toStdString();
            EXPECT_EQ(ui.Messages.back().Caption, QStringLiteral("错误"));
            EXPECT_EQ(ui.Messages.back().Icon, TMsgIcon::Error);
        };

        // A command of the window that throws, triggered by an event.
        auto* command = new QAction(&window);
        window.addAction(command);
        int failed = 0;
        QObject::connect(command, &QAction::triggered, [&failed] {
            ++failed;
            throw EFormatError("节拍数据已损坏");
        });
        QMetaObject::invokeMethod(command, &QAction::trigger, Qt::QueuedConnection);
        ASSERT_TRUE(RunEventsUntil([&] { return !ui.Messages.empty(); }));
        shown(1, QStringLiteral("节拍数据已损坏"));

        // A timer that fails, and commands that fail while its box is up: one box, no recursion.
        auto* timer = new QTimer(&window);
        QObject::connect(timer, &QTimer::timeout, [] { throw ERefused("定时器出错"); });
        ui.WhileShown = [&] {
            timer->stop();
            QMetaObject::invokeMethod(command, &QAction::trigger, Qt::QueuedConnection);
            QMetaObject::invokeMethod(command, &QAction::trigger, Qt::QueuedConnection);
            RunEventsUntil([&] { return failed == 3; });
        };
        timer->start(0);
        ASSERT_TRUE(RunEventsUntil([&] { return failed == 3; }));
        shown(2, QStringLiteral("定时器出错"));

        // An error inside a modal dialog's loop: the box, and the dialog goes on until accepted.
        QDialog dialog(&window);
        QMetaObject::invokeMethod(
            &dialog, [] { throw EReadError("对话框出错"); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(&dialog, &QDialog::accept, Qt::QueuedConnection);
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        shown(3, QStringLiteral("对话框出错"));

        // A handler whose box fails itself is left behind; the next error has its box again.
        ui.WhileShown = [] { throw std::runtime_error("box failed"); };
        QMetaObject::invokeMethod(command, &QAction::trigger, Qt::QueuedConnection);
        ASSERT_TRUE(RunEventsUntil([&] { return !ui.WhileShown; }));
        const size_t boxes = ui.Messages.size();
        QMetaObject::invokeMethod(command, &QAction::trigger, Qt::QueuedConnection);
        ASSERT_TRUE(RunEventsUntil([&] { return ui.Messages.size() > boxes; }));
        EXPECT_TRUE(ui.LastText().contains(QStringLiteral("节拍数据已损坏")));

        // The window lives on and its events are still delivered.
        EXPECT_TRUE(window.isVisible());
        bool delivered = false;
        QMetaObject::invokeMethod(
            &window, [&delivered] { delivered = true; }, Qt::QueuedConnection);
        EXPECT_TRUE(RunEventsUntil([&] { return delivered; }));
        app->SetErrorHandler({});
    }
}
