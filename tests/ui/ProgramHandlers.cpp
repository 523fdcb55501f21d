// Each program's window with the handler its main installs on the application: an error that
// escapes a command, a timer or a modal dialog's loop is shown in a box and the window lives on;
// a close that fails, or whose save fails, keeps the window and its document.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include "editors/NewUnit.h"
#include "forge/app/ForgeApplication.h"
#include "forge/app/MainUnit.h"
#include "platform/Errors.h"
#include "platform/ScriptedHostUi.h"
#include "platform/ui/VexoApplication.h"
#include "sampler/Unit1.h"
#include "studio/app/MainUnit.h"
#include "tests/sampler/FakeGrabber.h"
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
    /// `SaveFails` runs once in place of the next save dialog: the save fails as it starts.
    QString ChooseSaveFileName(const QString& title, const QString& filter, const QString& fileName,
                               const QString& defaultExt, int* chosenFilter) override {
        if (auto fail = std::exchange(SaveFails, {})) fail();
        return ScriptedHostUi::ChooseSaveFileName(title, filter, fileName, defaultExt, chosenFilter);
    }
    std::function<void()> WhileShown;
    std::function<void()> SaveFails;
};

/// Fails every close event of the window it watches, after accepting it.
class TFailingClose : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close) return false;
        event->accept();
        throw std::runtime_error("close failed");
    }
};

/// A program's window made as its main makes it, and the handler its main installs. A program
/// with a document also tells how to change it, whether it is changed, and a command that
/// replaces it after the save question.
struct TProgram {
    std::unique_ptr<QWidget> Window;
    TEscapedErrorHandler Handler;
    std::function<void()> Change;
    std::function<bool()> Changed;
    std::function<void()> Replace;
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
    static TFakeGrabber screen;
    const struct {
        const char* Program;
        std::function<TProgram(TBoxUi&)> Make;
    } rows[] = {
        {"VexoStudio",
         [](TBoxUi& ui) {
             auto frm = std::make_unique<TMainFrm>();
             frm->SetHostUi(&ui);
             TMainFrm& f = *frm;
             TEscapedErrorHandler handler = ErrorBoxHandler(*frm, *frm->Ui());
             return TProgram{std::move(frm), std::move(handler), [&f] { f.ResizeCanvas(320, 200); },
                             [&f] { return f.DocumentModified(); }, [&f] { f.OpenMovieClick(); }};
         }},
        {"VexoForge",
         [](TBoxUi& ui) {
             auto frm = std::make_unique<forge::TMainFrm>(&ui);
             forge::TMainFrm& f = *frm;
             TEscapedErrorHandler handler = forge::EmergencySaveHandler(*frm);
             return TProgram{std::move(frm), std::move(handler),
                             [&f] {
                                 // A new program of "网格规格"'s own size, changed.
                                 f.NewForm()->OkButtonClick();
                                 f.SetModified();
                             },
                             [&f] { return f.Files.Modified; },
                             [&f] { f.Action(forge::ECmd::OpenFile)->trigger(); }};
         }},
        {"VexoView",
         [](TBoxUi& ui) {
             // A player: nothing of its own to save.
             auto frm = std::make_unique<view::TMainFrm>(&ui);
             TEscapedErrorHandler handler = ErrorBoxHandler(*frm, ui);
             return TProgram{std::move(frm), std::move(handler), {}, {}, {}};
         }},
        {"VexoSampler",
         [](TBoxUi& ui) {
             auto form = std::make_unique<TForm1>(ui, screen);
             TForm1& f = *form;
             TEscapedErrorHandler handler = ErrorBoxHandler(*form, ui);
             return TProgram{std::move(form), std::move(handler),
                             [&f] {
                                 f.Recorder.Start(1, 2, QSize(4, 4));
                                 f.Recorder.Tick(QPoint(0, 0));
                             },
                             [&f] { return f.Recorder.HasUnsavedFrames(); }, [&f] { f.Button5->click(); }};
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

        // An error escaping a close event leaves the window open, whatever the window's own code
        // did with the event.
        TFailingClose failingClose;
        window.installEventFilter(&failingClose);
        size_t before = ui.Messages.size();
        EXPECT_FALSE(window.close());
        window.removeEventFilter(&failingClose);
        EXPECT_TRUE(window.isVisible());
        shown(before + 1, QStringLiteral("程序内部出错"));

        // A changed document whose save fails, under the close question or before an open, with an
        // error no engine raises: one box says why, and the window and the document stay.
        if (program.Change) {
            program.Change();
            ASSERT_TRUE(program.Changed());
            const struct {
                const char* What;
                std::function<void()> Throw;
                const char* Says;
            } failures[] = {
                {"out of memory", [] { throw std::bad_alloc(); }, "内存不足"},
                {"a library's error", [] { throw std::runtime_error("write failed"); }, "程序内部出错"},
                {"no std::exception", [] { throw 7; }, "未知错误"},
            };
            for (const auto& failure : failures)
                for (bool close : {true, false}) {
                    SCOPED_TRACE(std::string(failure.What) + (close ? ", close" : ", open"));
                    before = ui.Messages.size();
                    const qsizetype dialogs = ui.Filters.size();
                    ui.Answers = {TMsgResult::Yes};
                    ui.SaveFails = failure.Throw;
                    if (close) {
                        EXPECT_FALSE(window.close());
                    } else {
                        QMetaObject::invokeMethod(&window, program.Replace, Qt::QueuedConnection);
                        ASSERT_TRUE(RunEventsUntil([&] { return ui.Messages.size() >= before + 2; }));
                    }
                    EXPECT_FALSE(ui.SaveFails) << "the save ran";
                    shown(before + 2, QString::fromUtf8(failure.Says));
                    ASSERT_GT(ui.Messages.size(), before);
                    EXPECT_EQ(ui.Messages[before].Buttons, TMsgButtons::YesNoCancel) << "the save question";
                    EXPECT_TRUE(window.isVisible());
                    EXPECT_TRUE(program.Changed());
                    EXPECT_EQ(ui.Filters.size(), dialogs) << "a file dialog after the failed save";
                }
        }
        app->SetErrorHandler({});
    }
}
