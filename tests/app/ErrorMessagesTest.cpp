// What the user reads when a file cannot be read or written: damaged and cut-off files, files
// that cannot be opened and folders that cannot be written, in both of VexoStudio's main windows.
// Every message is Chinese; only the file names it quotes may hold Latin letters.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

#include "platform/ScriptedHostUi.h"
#include "studio/app/MainUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/PaletteFile.h"
#include "studio/vector/Design.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"
#include "support/MessageCheck.h"

namespace {

// Permissions do not stop the superuser: the cases that rely on them are left out then.
bool PermissionsHold() {
    return ::geteuid() != 0;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct TCase {
    const char* Name;
    QString Path;
    bool NeedsPermissions = false;
    /// Words of the reason a message must give, when the case names one.
    const char* Reason = nullptr;
};

// Runs `command` on every case's path and checks that it said why in Chinese.
void ExpectChineseMessages(ScriptedHostUi& ui, const std::vector<TCase>& cases,
                           const std::function<void(const QString&)>& command) {
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + ": " + c.Path.toStdString());
        if (c.NeedsPermissions && !PermissionsHold()) continue;
        ui.Messages.clear();
        command(c.Path);
        ASSERT_FALSE(ui.Messages.empty()) << "the user hears of it";
        for (const auto& m : ui.Messages) {
            EXPECT_EQ(EnglishWords(m.Text, {c.Path}), QStringList()) << m.Text.toStdString();
            EXPECT_EQ(EnglishWords(m.Caption), QStringList()) << m.Caption.toStdString();
        }
        if (c.Reason) {
            EXPECT_TRUE(ui.Messages.back().Text.contains(QString::fromUtf8(c.Reason)))
                << ui.Messages.back().Text.toStdString();
        }
    }
}

// A folder nobody may write to, and a file nobody may read, beside the good files.
struct TFolders {
    QTemporaryDir Dir;
    QString ReadOnly = Dir.filePath("locked");
    QString Unreadable = Dir.filePath("unreadable");
    TFolders() {
        QDir().mkpath(ReadOnly);
        QFile::setPermissions(ReadOnly, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~TFolders() { QFile::setPermissions(ReadOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    /// `good` cut to `lengths` bytes, each its own file, plus an unreadable copy.
    std::vector<TCase> ReadCases(const QString& good, const QString& ext) {
        const QByteArray bytes = ReadBytes(good);
        std::vector<TCase> cases;
        for (qsizetype keep : {qsizetype(7), qsizetype(16), bytes.size() / 2}) {
            const QString path = Dir.filePath(QStringLiteral("cut%1.%2").arg(keep).arg(ext));
            WriteBytes(path, bytes.left(keep));
            cases.push_back({"a file cut short", path});
        }
        const QString locked = Unreadable + "." + ext;
        WriteBytes(locked, bytes);
        QFile::setPermissions(locked, QFileDevice::Permissions());
        cases.push_back({"a file nobody may read", locked, true});
        cases.push_back({"a directory given as the file", Dir.path()});
        return cases;
    }
    std::vector<TCase> WriteCases(const QString& ext) {
        return {{"a folder that does not exist", Dir.filePath("missing/show." + ext)},
                {"a folder nobody may write to", ReadOnly + "/show." + ext, true}};
    }
};

} // namespace

TEST(ErrorMessages, TheDesignerSaysInChineseWhyAMovieCannotBeReadOrWritten) {
    TFolders folders;
    ScriptedHostUi ui;
    TMainFrm frm;
    frm.OpenSettings = [&] {
        return std::make_unique<QSettings>(folders.Dir.filePath("VexoShow.conf"), QSettings::IniFormat);
    };
    frm.SetHostUi(&ui);
    frm.ActiveForm = [&]() -> QWidget* { return &frm; };
    auto rect = std::make_unique<TRectangle>(frm.Design()->GetControlLayer()->LayerCollection);
    rect->SetBounds(TFixedRect{10 * 65536, 10 * 65536, 50 * 65536, 50 * 65536});
    rect->UpdateTransformation();
    frm.Design()->GetCurrentLayer()->Add(std::move(rect));
    const QString good = folders.Dir.filePath("good.ctl");
    ui.FileAnswers.push_back({good});
    frm.Command(TMainCommand::SaveAs)->trigger();
    ASSERT_GT(ReadBytes(good).size(), 20) << "the good movie is saved";

    ExpectChineseMessages(ui, folders.ReadCases(good, "ctl"), [&](const QString& path) {
        ui.FileAnswers.push_back({path});
        frm.Command(TMainCommand::Open)->trigger();
    });
    ExpectChineseMessages(ui, folders.WriteCases("ctl"), [&](const QString& path) {
        ui.FileAnswers.push_back({path});
        frm.Command(TMainCommand::SaveAs)->trigger();
    });
}

TEST(ErrorMessages, TheGridEditorSaysInChineseWhyAProgramCannotBeReadOrWritten) {
    TFolders folders;
    ScriptedHostUi ui;
    TProgramFrm editor;
    editor.SetHostUi(&ui);
    editor.Engine->NewLayer(8, 32)->ColorCount = 3;
    editor.LayerGeometryChanged();
    const TColor white = RGBColor(254, 254, 254);
    editor.AddFrames(std::vector<std::vector<std::vector<TColor>>>(3, {{white, 0}, {0, white}}), TGridRect{0, 0, 2, 2});
    const QString good = folders.Dir.filePath("good.tol");
    ui.FileAnswers.push_back({good});
    editor.ActionSaveFrameExecute();
    ASSERT_GT(ReadBytes(good).size(), 20) << "the good program is saved";

    ExpectChineseMessages(ui, folders.ReadCases(good, "tol"), [&](const QString& path) {
        ui.FileAnswers.push_back({path});
        editor.OpenFileClick();
    });
    ExpectChineseMessages(ui, folders.WriteCases("tol"), [&](const QString& path) {
        ui.FileAnswers.push_back({path});
        editor.ActionSaveFrameExecute();
    });

    // The block copy's work file, which lives in the work folder, where it cannot be made.
    ExpectChineseMessages(
        ui,
        {{"a work folder that does not exist", folders.Dir.filePath("missing/FrameCopyFile.Dat"), false,
          "文件或文件夹不存在"},
         {"a work folder nobody may write to", folders.ReadOnly + "/FrameCopyFile.Dat", true, "没有权限"}},
        [&](const QString& path) {
            editor.Engine->ClipMap.reset();
            editor.Engine->ClipFileName = path;
            ASSERT_TRUE(editor.Engine->CopyFrames(0, 2));
            editor.Engine->WaitForCopy();
        });

    // Chip images go to a folder of the chosen name (without ".obj"), which cannot always be made.
    auto line = std::make_unique<TLineData>();
    line->Flags = 1;
    line->ColorOrder = 1;
    line->RedCount = 1;
    editor.CurrentLayer()->Wiring.Add(std::move(line));
    ExpectChineseMessages(
        ui,
        {{"a folder nobody may write to", folders.ReadOnly + "/chip", true, "没有权限"},
         {"a file where a folder of the path must be", good + "/chip", false, "路径中的文件夹不存在"}},
        [&](const QString& path) {
            ui.FileAnswers.push_back({path});
            editor.CompileToChip(2);
        });
}
