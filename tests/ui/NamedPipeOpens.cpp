// Every program's opens, imports and picture loads given a named pipe (typed into a file dialog,
// which does not list one): each says that the file is no ordinary file and changes nothing, and
// none waits for a writer of the pipe.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/StudioWindows.h"
#include "editors/ChangeUnit.h"
#include "forge/app/MainUnit.h"
#include "forge/app/Unit3.h"
#include "platform/ScriptedHostUi.h"
#include "sampler/ScreenGrabber.h"
#include "sampler/Unit1.h"
#include "studio/app/FrameFontUnit.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/PaletteFile.h"
#include "studio/vector/Design.h"
#include "studio/vector/DocumentFingerprint.h"
#include "support/TestFiles.h"
#include "view/app/Unit1.h"

namespace {

using namespace std::chrono_literals;

/// While an open runs: once it has run for `limit`, the pipe's writing end is opened and closed
/// again and again, so that an open waiting for a writer ends (reading nothing) and the test goes
/// on; `Finish` tells whether that was needed.
class TPipeRescue {
public:
    TPipeRescue(const QString& pipe, std::chrono::milliseconds limit)
        : Path(QFile::encodeName(pipe).toStdString()) {
        Worker = std::thread([this, limit] {
            std::unique_lock lock(Mutex);
            if (Ended.wait_for(lock, limit, [this] { return Finished; })) return;
            while (!Finished) {
                // A writer opens without waiting only while a reader holds the other end.
                const int fd = ::open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    Rescued = true;
                    ::close(fd);
                }
                Ended.wait_for(lock, 20ms, [this] { return Finished; });
            }
        });
    }
    ~TPipeRescue() { Finish(); }
    /// Ends the watch; true when an open had to be released from waiting.
    bool Finish() {
        {
            const std::lock_guard lock(Mutex);
            Finished = true;
        }
        Ended.notify_all();
        if (Worker.joinable()) Worker.join();
        return Rescued;
    }

private:
    std::string Path;
    std::mutex Mutex;
    std::condition_variable Ended;
    bool Finished = false;
    bool Rescued = false;
    std::thread Worker;
};

/// What a row saw: the document before and after the open, the boxes shown, and whether the
/// open waited for a writer.
struct TOutcome {
    QString Before;
    QString After;
    QStringList Messages;
    bool Waited = false;
};

/// Opens the pipe through `open`, with `state` telling what the document holds.
TOutcome Observe(ScriptedHostUi& ui, const QString& pipe, const std::function<QString()>& state,
                 const std::function<void()>& open) {
    TOutcome o;
    o.Before = state();
    const size_t boxes = ui.Messages.size();
    {
        TPipeRescue rescue(pipe, 5s);
        open();
        o.Waited = rescue.Finish();
    }
    o.After = state();
    for (size_t i = boxes; i < ui.Messages.size(); ++i)
        o.Messages << ui.Messages[i].Text;
    return o;
}

QString Fixture() {
    return TestFiles::Fixture("tol/two_beats_1x2.tol");
}

// ---- VexoStudio: the designer's movie and pictures, the grid editor's programs and dialogs

using TStudio = TStudioWindows<>;

QString StudioState(TStudio& w) {
    TControlLayer& control = *w.Frm->Design()->GetControlLayer();
    return QStringList{
        w.Frm->windowTitle(), w.Program.windowTitle(), w.Frm->MusicPath,
        QString::fromLatin1(DocumentFingerprint::Drawing(control, QSize(), w.Frm->MusicPath).toHex()),
        QString::fromLatin1(DocumentFingerprint::Grid(w.Program.Engine->Layers).toHex())}
        .join(u'|');
}

/// A designer or grid editor command answered by `files`.
TOutcome StudioCommand(const QString& pipe, const QStringList& files,
                       const std::function<void(TStudio&)>& run, bool withProgram = false) {
    TStudio w;
    if (withProgram) {
        EXPECT_TRUE(w.Program.OpenGridFiles({Fixture()}));
    }
    return Observe(
        w.Ui, pipe, [&] { return StudioState(w); },
        [&] {
            w.Ui.FileAnswers.push_back(files);
            run(w);
        });
}

TOutcome StudioCommand(const QString& pipe, const std::function<void(TStudio&)>& run,
                       bool withProgram = false) {
    return StudioCommand(pipe, {pipe}, run, withProgram);
}

/// A designer command answered by the pipe.
std::function<TOutcome(const QString&)> Designer(TMainCommand id) {
    return [id](const QString& p) {
        return StudioCommand(p, [id](TStudio& w) { w.Frm->Command(id)->trigger(); });
    };
}

/// A grid editor command answered by the pipe, over a program or none.
std::function<TOutcome(const QString&)> GridEditor(TProgramCommand id, bool withProgram = false) {
    return [id, withProgram](const QString& p) {
        return StudioCommand(
            p, [id](TStudio& w) { w.Program.RunCommand(id); }, withProgram);
    };
}

// ---- VexoForge

struct TForge {
    ScriptedHostUi Ui;
    forge::TMainFrm Frm{&Ui};
    explicit TForge(bool withProgram) {
        if (withProgram) {
            EXPECT_TRUE(Frm.OpenProgram(Fixture()));
        }
    }
    QString State() const {
        return QStringLiteral("%1|%2|%3")
            .arg(Frm.windowTitle())
            .arg(Frm.CurrentLayer()->FrameCount())
            .arg(Frm.Wiring.Lines.size());
    }
};

TOutcome ForgeCommand(const QString& pipe, const std::function<void(TForge&)>& run,
                      bool withProgram = false) {
    TForge f(withProgram);
    return Observe(
        f.Ui, pipe, [&] { return f.State(); },
        [&] {
            f.Ui.FileAnswers.push_back({pipe});
            run(f);
        });
}

/// VexoView's "打开" answered by the pipe.
TOutcome ViewOpen(const QString& pipe) {
    ScriptedHostUi ui;
    view::TMainFrm frm(&ui);
    return Observe(
        ui, pipe,
        [&] {
            return QStringLiteral("%1|%2|%3")
                .arg(frm.windowTitle())
                .arg(frm.Document() != nullptr)
                .arg(frm.IsAviMode());
        },
        [&] {
            ui.FileAnswers.push_back({pipe});
            frm.openClick();
        });
}

class TNoScreen : public sampler::TScreenGrabber {
public:
    QImage GrabScreen(const QRect&) override { return {}; }
};

} // namespace

TEST(NamedPipeOpens, EveryOpenSaysTheFileIsNoOrdinaryFileAndChangesNothingWithoutWaiting) {
    QTemporaryDir dir;
    const struct {
        const char* What;
        const char* Name; // the pipe's name, with the suffix the command's dialog asks for
        std::function<TOutcome(const QString& pipe)> Open;
    } rows[] = {
        // VexoStudio's designer.
        {"VexoStudio 打开动画", "movie.ctl", Designer(TMainCommand::Open)},
        {"VexoStudio 打开输出动画", "export.exe", Designer(TMainCommand::OpenExport)},
        {"VexoStudio 输入图片", "picture.bmp",
         [](const QString& p) { return StudioCommand(p, [](TStudio& w) { w.Frm->SBImage->click(); }); }},
        {"VexoStudio 加载空中玫瑰", "rose.bmp", Designer(TMainCommand::SkyRose)},
        {"VexoStudio 加入音乐", "music.mp3", Designer(TMainCommand::AddMusic)},
        // VexoStudio's grid editor.
        {"VexoStudio 网格 打开", "program.tol", GridEditor(TProgramCommand::OpenFile)},
        {"VexoStudio 网格 打开 several files", "second.tol",
         [](const QString& p) {
             return StudioCommand(p, {Fixture(), p},
                                  [](TStudio& w) { w.Program.RunCommand(TProgramCommand::OpenFile); });
         }},
        {"VexoStudio 网格 打开 as a layer", "layer.tol", GridEditor(TProgramCommand::OpenAddLayer, true)},
        {"VexoStudio 网格 线路加载", "wiring.lnf", GridEditor(TProgramCommand::LineLoad, true)},
        {"VexoStudio 网格 等级表 打开", "levels",
         [](const QString& p) {
             return StudioCommand(
                 p,
                 [](TStudio& w) {
                     TChangeFrm levels(w.Program.WiringHost.get(), &w.Program);
                     levels.OpenClick();
                 },
                 true);
         }},
        {"VexoStudio 网格 字输入 加载图片", "text.png",
         [](const QString& p) {
             TStudio w;
             TFrameFontFrm* font = nullptr;
             w.Program.DialogHook = [&font](QDialog& d) {
                 if (auto* f = qobject_cast<TFrameFontFrm*>(&d)) font = f;
                 return d.result();
             };
             w.Program.Engine->NewLayer(8, 8);
             w.Program.LayerGeometryChanged();
             w.Program.N3Click();
             EXPECT_NE(font, nullptr);
             return Observe(
                 w.Ui, p, [&] { return StudioState(w) + (font && font->Picture.Piece() ? "|piece" : ""); },
                 [&] {
                     w.Ui.FileAnswers.push_back({p});
                     if (font) font->Button4Click();
                 });
         }},
        // The palette chooser of both grid editors (it lists no pipe, but a listed file may be
        // replaced by one): its message is shown as the chooser shows it.
        {"palette file .col", "palette.col",
         [](const QString& p) {
             ScriptedHostUi ui;
             return Observe(
                 ui, p, [] { return QString(); },
                 [&] { ui.Warning(PaletteFile::LoadColFile(p, false).Error); });
         }},
        {"palette file .txt", "palette.txt",
         [](const QString& p) {
             ScriptedHostUi ui;
             return Observe(
                 ui, p, [] { return QString(); }, [&] { ui.Warning(PaletteFile::LoadTextFile(p).Error); });
         }},
        // VexoForge.
        {"VexoForge 打开文件", "program.tol",
         [](const QString& p) {
             return ForgeCommand(p, [](TForge& f) { f.Frm.Action(forge::ECmd::OpenFile)->trigger(); });
         }},
        {"VexoForge 历史纪录", "recent.tol",
         [](const QString& p) {
             return ForgeCommand(
                 p, [&p](TForge& f) { f.Frm.OpenRecentFile(p); }, true);
         }},
        {"VexoForge 线路加载", "wiring.lnf",
         [](const QString& p) {
             return ForgeCommand(
                 p, [](TForge& f) { f.Frm.LineLoadCommand(); }, true);
         }},
        {"VexoForge 线路多文件加载", "wirings.lnf",
         [](const QString& p) {
             return ForgeCommand(
                 p, [](TForge& f) { f.Frm.LineMultiLoadCommand(); }, true);
         }},
        {"VexoForge 芯片文件转成程序, its wiring", "chips.lnf",
         [](const QString& p) {
             return ForgeCommand(
                 p,
                 [&p](TForge& f) {
                     auto* form = static_cast<forge::TForm3*>(f.Frm.ChipImportForm());
                     form->Edit1->setText(p);
                     form->ChipFiles = {Fixture()};
                     form->OkClick();
                 },
                 true);
         }},
        {"VexoForge 芯片文件转成程序, a chip file", "chip_001.bin",
         [](const QString& p) {
             return ForgeCommand(
                 p,
                 [&p](TForge& f) {
                     auto* form = static_cast<forge::TForm3*>(f.Frm.ChipImportForm());
                     form->Edit1->setText(Fixture());
                     form->ChipFiles = {p};
                     form->OkClick();
                 },
                 true);
         }},
        // VexoView: movies, grid programs and videos.
        {"VexoView 打开 a movie", "movie.ctl", ViewOpen},
        {"VexoView 打开 a program", "program.tol", ViewOpen},
        {"VexoView 打开 a video", "video.avi", ViewOpen},
        // VexoSampler.
        {"VexoSampler 加载图片", "picture.bmp",
         [](const QString& p) {
             ScriptedHostUi ui;
             TNoScreen screen;
             TForm1 form(ui, screen);
             return Observe(
                 ui, p,
                 [&] {
                     return QStringLiteral("%1|%2")
                         .arg(form.Recorder.Frames.size())
                         .arg(form.Recorder.Counter);
                 },
                 [&] {
                     ui.FileAnswers.push_back({p});
                     form.Button5Click();
                 });
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        const QString pipe = dir.filePath(QString::fromUtf8(row.Name));
        QFile::remove(pipe);
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const TOutcome o = row.Open(pipe);
        EXPECT_FALSE(o.Waited) << "the open waited for a writer of the pipe";
        EXPECT_EQ(o.After, o.Before);
        EXPECT_EQ(o.Messages.size(), 1) << o.Messages.join(u'\n').toStdString();
        if (o.Messages.isEmpty()) continue;
        // The box names the file and says what it is.
        EXPECT_TRUE(o.Messages[0].contains(QStringLiteral("这是一个管道，不是普通文件")))
            << o.Messages[0].toStdString();
        EXPECT_TRUE(o.Messages[0].contains(QString::fromUtf8(row.Name))) << o.Messages[0].toStdString();
    }
}
