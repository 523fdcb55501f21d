// No unsaved work goes without a question: the designer's close, "新建" and "打开动画" and the grid
// editor's open and new ask whether to save a drawing or grid program changed since it was opened,
// saved or made; yes saves, no drops the changes, cancel keeps everything.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include "platform/ScriptedHostUi.h"
#include "editors/NewUnit.h"
#include "studio/app/MainUnit.h"
#include "studio/app/NewMovieUnit.h"
#include "studio/app/PlayUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/PaletteFile.h"
#include "studio/vector/Design.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"

namespace {

constexpr TFixed One = 65536;
const QString DesignerQuestion = QStringLiteral("动画文件已修改,是否保存文件?");
const QString GridQuestion = QStringLiteral("程序文件已修改,是否保存文件?");

// The designer and the grid editor bound as VexoStudio binds them, with scripted dialogs.
struct Studio {
    QTemporaryDir Dir;
    ScriptedHostUi Ui;
    TProgramFrm Program;
    TPlayFrm Play;
    std::unique_ptr<TMainFrm> Frm = std::make_unique<TMainFrm>();
    int NewDialogs = 0;
    int NewGridDialogs = 0;

    Studio() {
        Frm->OpenSettings = [this] {
            return std::make_unique<QSettings>(Dir.filePath("VexoShow.conf"), QSettings::IniFormat);
        };
        Program.SetHostUi(&Ui);
        Frm->SetHostUi(&Ui);
        Play.SetHostUi(&Ui);
        Play.BindProgramFrm(Program);
        Frm->BindProgramFrm(Program);
        Frm->BindPlayFrm(Play);
        Frm->DialogHook = [this](QDialog& d) {
            if (qobject_cast<TNewMovieFrm*>(&d)) ++NewDialogs;
            return int(QDialog::Rejected);
        };
        Program.DialogHook = [this](QDialog& d) {
            if (auto* f = qobject_cast<TNewFrm*>(&d)) {
                ++NewGridDialogs;
                f->OkButtonClick();
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        Frm->resize(900, 700);
        Frm->show();
        // A grid program of one layer with one beat, as if just opened.
        TFrameDataLayer* layer = Program.Engine->NewLayer(2, 3);
        layer->ColorCount = 3;
        layer->CurrentSection()->Add(TFrameData::Create(2, 3));
        Program.LayerGeometryChanged();
        Program.UpdateBeatRange();
        Frm->MarkDocumentSaved();
    }

    QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }
    TLayer* Layer() const { return Frm->Design()->GetCurrentLayer(); }
    void AddShape() {
        auto r = std::make_unique<TRectangle>(Frm->Design()->GetControlLayer()->LayerCollection);
        r->SetBounds(TFixedRect{10 * One, 10 * One, 50 * One, 50 * One});
        r->UpdateTransformation();
        Layer()->Add(std::move(r));
    }
    void PaintGridCell() {
        Program.CurrentLayer()->CurrentSection()->GetFrame(0)->SetRaw(1, 2, TCellRGB{127, 0, 0});
    }
    int Questions(const QString& text) const {
        int n = 0;
        for (const auto& m : Ui.Messages)
            if (m.Text == text) ++n;
        return n;
    }
};

enum class Change { None, Drawing, Grid };
enum class Answer { Save, DontSave, Cancel, SaveCancelled };

const char* Name(Change c) {
    return c == Change::None ? "unchanged" : c == Change::Drawing ? "drawing changed" : "grid changed";
}
const char* Name(Answer a) {
    switch (a) {
    case Answer::Save:
        return "save";
    case Answer::DontSave:
        return "don't save";
    case Answer::Cancel:
        return "cancel";
    default:
        return "save, dialog cancelled";
    }
}

// Queues the answer to the question (and the save dialog's file when it saves).
void Script(ScriptedHostUi& ui, Answer a, const QString& saveAs) {
    switch (a) {
    case Answer::Save:
        ui.Answers.push_back(TMsgResult::Yes);
        ui.FileAnswers.push_back({saveAs});
        break;
    case Answer::DontSave:
        ui.Answers.push_back(TMsgResult::No);
        break;
    case Answer::Cancel:
        ui.Answers.push_back(TMsgResult::Cancel);
        break;
    case Answer::SaveCancelled:
        ui.Answers.push_back(TMsgResult::Yes);
        ui.FileAnswers.push_back({});
        break;
    }
}

} // namespace

TEST(UnsavedWork, TheDesignerAsksBeforeItClosesMakesNewOrOpens) {
    enum class Command { Close, New, Open };
    // A movie of one shape on a canvas of its own to open.
    QTemporaryDir fixtures;
    const QString other = fixtures.filePath("other.ctl");
    {
        Studio s;
        s.Frm->NewCanvas(320, 200, clBlack32);
        s.AddShape();
        s.AddShape();
        s.Ui.FileAnswers.push_back({other});
        ASSERT_TRUE(s.Frm->SaveMovieClick());
    }
    for (Command command : {Command::Close, Command::New, Command::Open})
        for (Change change : {Change::None, Change::Drawing, Change::Grid})
            for (Answer answer : {Answer::Save, Answer::DontSave, Answer::Cancel, Answer::SaveCancelled}) {
                if (change == Change::None && answer != Answer::Save) continue;
                const char* commands[] = {"close", "new", "open"};
                SCOPED_TRACE(std::string(commands[int(command)]) + ", " + Name(change) + ", " + Name(answer));
                Studio s;
                if (change == Change::Drawing) s.AddShape();
                if (change == Change::Grid) s.PaintGridCell();
                EXPECT_EQ(s.Frm->DocumentModified(), change != Change::None);
                const QString saved = s.Path("saved.ctl");
                if (change != Change::None) Script(s.Ui, answer, saved);
                if (command == Command::Open) s.Ui.FileAnswers.push_back({other});

                bool went = false;
                switch (command) {
                case Command::Close:
                    went = s.Frm->close();
                    EXPECT_EQ(s.Frm->isVisible(), !went);
                    break;
                case Command::New:
                    s.Frm->ActionByCaption(QStringLiteral("新建"))->trigger();
                    went = s.NewDialogs == 1;
                    break;
                case Command::Open:
                    s.Frm->ActionByCaption(QStringLiteral("打开动画"))->trigger();
                    went = s.Frm->CanvasSize() == QSize(320, 200);
                    if (went) {
                        EXPECT_EQ(s.Layer()->GetCount(), 2);
                        EXPECT_FALSE(s.Frm->DocumentModified()) << "an opened movie has nothing to save";
                    }
                    break;
                }
                const bool asked = change != Change::None;
                EXPECT_EQ(s.Questions(DesignerQuestion), asked ? 1 : 0);
                const bool keeps = asked && (answer == Answer::Cancel || answer == Answer::SaveCancelled);
                EXPECT_EQ(went, !keeps);
                EXPECT_EQ(QFileInfo::exists(saved), asked && answer == Answer::Save);
                if (keeps) {
                    // Everything stays as it was, changes included.
                    EXPECT_TRUE(s.Frm->DocumentModified());
                    EXPECT_EQ(s.Layer()->GetCount(), change == Change::Drawing ? 1 : 0);
                    EXPECT_EQ(s.Program.CurrentLayer()->CurrentSection()->GetFrame(0)->GetRaw(1, 2).R,
                              change == Change::Grid ? 127 : 0);
                }
                if (asked && answer == Answer::Save && command == Command::Close) {
                    // The saved movie holds the change.
                    Studio check;
                    check.Ui.FileAnswers.push_back({saved});
                    check.Frm->OpenMovieClick();
                    EXPECT_EQ(check.Layer()->GetCount(), change == Change::Drawing ? 1 : 0);
                    EXPECT_EQ(check.Program.CurrentLayer()->CurrentSection()->GetFrame(0)->GetRaw(1, 2).R,
                              change == Change::Grid ? 127 : 0);
                }
            }
}

TEST(UnsavedWork, TheGridEditorAsksBeforeItOpensOrMakesANewProgram) {
    enum class Command { Open, New };
    QTemporaryDir fixtures;
    const QString other = fixtures.filePath("other.tol");
    {
        Studio s;
        TFrameDataLayer* layer = s.Program.CurrentLayer();
        layer->CurrentSection()->Add(TFrameData::Create(2, 3));
        s.Ui.FileAnswers.push_back({other});
        ASSERT_TRUE(s.Program.ActionSaveFrameExecute());
    }
    for (Command command : {Command::Open, Command::New})
        for (bool changed : {false, true})
            for (Answer answer : {Answer::Save, Answer::DontSave, Answer::Cancel, Answer::SaveCancelled}) {
                if (!changed && answer != Answer::Save) continue;
                SCOPED_TRACE(std::string(command == Command::Open ? "open" : "new") + ", " +
                             (changed ? "changed" : "unchanged") + ", " + Name(answer));
                Studio s;
                if (changed) s.PaintGridCell();
                EXPECT_EQ(s.Program.GridModified(), changed);
                const QString saved = s.Path("saved.tol");
                if (changed) Script(s.Ui, answer, saved);
                if (command == Command::Open) s.Ui.FileAnswers.push_back({other});

                bool went = false;
                if (command == Command::Open) {
                    s.Program.ActionByCaption(QStringLiteral("打开文件(&O)"))->trigger();
                    went = s.Program.CurrentLayer()->CurrentSection()->Count() == 2;
                } else {
                    s.Program.ActionByCaption(QStringLiteral("新建动画层"))->trigger();
                    went = s.NewGridDialogs == 1;
                }
                EXPECT_EQ(s.Questions(GridQuestion), changed ? 1 : 0);
                const bool keeps = changed && (answer == Answer::Cancel || answer == Answer::SaveCancelled);
                EXPECT_EQ(went, !keeps);
                EXPECT_EQ(QFileInfo::exists(saved), changed && answer == Answer::Save);
                if (went)
                    EXPECT_FALSE(s.Program.GridModified()) << "an opened or new program has nothing to save";
                if (keeps) {
                    EXPECT_TRUE(s.Program.GridModified());
                    EXPECT_EQ(s.Program.CurrentLayer()->CurrentSection()->GetFrame(0)->GetRaw(1, 2).R, 127);
                }
            }
}

TEST(UnsavedWork, TheChangedFlagFollowsEditsUndoRedoAndSavesButNotTheView) {
    Studio s;
    TMainFrm& f = *s.Frm;
    f.ActiveForm = [&f]() -> QWidget* { return &f; };
    s.AddShape();
    f.MarkDocumentSaved();
    EXPECT_FALSE(f.DocumentModified());

    // Window state is not the document: zoom, selection, tool, current beat.
    f.SetViewScale(2.0);
    EXPECT_FALSE(f.DocumentModified());
    f.ActionSelectAll->trigger();
    EXPECT_FALSE(f.DocumentModified());
    f.SBEllipse->click();
    f.SetViewScale(1.0);
    s.Program.ScrollBar1->setValue(0);
    EXPECT_FALSE(f.DocumentModified());

    // A move with its undo record; undo brings back the saved state, redo the change.
    f.SBPointer->click();
    f.ActionSelectAll->trigger();
    f.SpinEditMoveH->setValue(7);
    f.findChild<QPushButton*>(QStringLiteral("MoveApply"))->click();
    EXPECT_TRUE(f.DocumentModified());
    ASSERT_TRUE(f.ActionUndo->isEnabled());
    f.ActionUndo->trigger();
    EXPECT_FALSE(f.DocumentModified());
    f.ActionRedo->trigger();
    EXPECT_TRUE(f.DocumentModified());
    // Saving clears it; so do a new drawing (the grid unchanged) and the music path's return.
    s.Ui.FileAnswers.push_back({s.Path("a.ctl")});
    ASSERT_TRUE(f.SaveMovieClick());
    EXPECT_FALSE(f.DocumentModified());
    f.MusicPath = s.Path("song.mp3");
    EXPECT_TRUE(f.DocumentModified());
    f.MusicPath.clear();
    EXPECT_FALSE(f.DocumentModified());

    // The grid program: a painted cell with its undo record, undone and redone.
    s.Program.SetCurrentColor(RGBColor(255, 255, 255));
    s.Program.CellRow = 0;
    s.Program.CellCol = 1;
    s.Program.PaintCellInGrid(0, 0, RGBColor(255, 255, 255));
    EXPECT_TRUE(s.Program.GridModified());
    EXPECT_TRUE(f.DocumentModified());
    s.Program.ActionUndoExecute();
    EXPECT_FALSE(s.Program.GridModified());
    s.Program.ActionRedoExecute();
    EXPECT_TRUE(s.Program.GridModified());
    // A new drawing leaves the grid program and its change as they were.
    f.NewCanvas(400, 300, clBlack32);
    EXPECT_TRUE(f.DocumentModified());
    s.Ui.FileAnswers.push_back({s.Path("b.ctl")});
    ASSERT_TRUE(f.SaveMovieClick());
    EXPECT_FALSE(s.Program.GridModified());
}

TEST(UnsavedWork, ASaveThatFailsKeepsTheDocumentOpen) {
    Studio s;
    s.AddShape();
    s.PaintGridCell();
    // The folder of the chosen file does not exist: the save reports its failure.
    const QString nowhere = s.Path("missing/folder/show.ctl");
    s.Ui.Answers.push_back(TMsgResult::Yes);
    s.Ui.FileAnswers.push_back({nowhere});
    EXPECT_FALSE(s.Frm->close());
    EXPECT_TRUE(s.Frm->isVisible());
    EXPECT_EQ(s.Questions(DesignerQuestion), 1);
    EXPECT_GE(s.Ui.Messages.size(), 2u) << "the failed save is reported";
    EXPECT_TRUE(s.Frm->DocumentModified());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    // The grid editor likewise.
    s.Ui.Answers.push_back(TMsgResult::Yes);
    s.Ui.FileAnswers.push_back({s.Path("missing/folder/show.tol")});
    s.Program.OpenFileClick();
    EXPECT_EQ(s.Questions(GridQuestion), 1);
    EXPECT_TRUE(s.Program.GridModified());
    EXPECT_EQ(s.Program.CurrentLayer()->CurrentSection()->GetFrame(0)->GetRaw(1, 2).R, 127);
}
