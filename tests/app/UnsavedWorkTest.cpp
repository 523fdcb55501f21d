// No unsaved work goes without a question: the designer's close, "新建" and "打开动画" and the grid
// editor's open and new ask whether to save a drawing or grid program changed since it was opened,
// saved or made; yes saves, no drops the changes, cancel keeps everything. A .tol save keeps only
// the beats of one layer: a movie stays changed until the movie itself is saved.
#include <gtest/gtest.h>

#include <new>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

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
#include "studio/vector/MovieFile.h"
#include "studio/vector/SelfPlaying.h"
#include "support/SequenceCheck.h"
#include "support/TestFiles.h"
#include "tests/app/StudioWindows.h"

namespace {

constexpr TFixed One = 65536;
const QString DesignerQuestion = QStringLiteral("动画文件已修改,是否保存文件?");
const QString GridQuestion = QStringLiteral("程序文件已修改,是否保存文件?");

// The designer and the grid editor bound as VexoStudio binds them, with scripted dialogs.
struct Studio : TStudioWindows<> {
    int NewDialogs = 0;
    int NewGridDialogs = 0;

    // With `movie`, the document is a movie saved once ("start.ctl"), as if just opened; without,
    // a new document that never was a movie.
    explicit Studio(bool movie = true) {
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
        if (movie) {
            Ui.FileAnswers.push_back({Path("start.ctl")});
            EXPECT_TRUE(Frm->SaveMovieClick());
        } else {
            Frm->MarkDocumentSaved();
        }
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
    // One wiring record, for cell (1, 2): what a .tol cannot hold.
    void AddWiring() {
        auto line = std::make_unique<TLineData>();
        line->Row = 1;
        line->Col = 2;
        line->ColorCount = 3;
        line->RedFirst = line->RedLast = 5;
        line->RedCount = 1;
        line->Flags = 1;
        Program.CurrentLayer()->Wiring.Add(std::move(line));
    }
    // "保存(&Q)" of the grid editor (Ctrl+S): the current layer as a .tol file.
    void SaveGridFile(const char* name) {
        Ui.FileAnswers.push_back({Path(name)});
        Program.Command(TProgramCommand::SaveProgram)->trigger();
        EXPECT_TRUE(QFileInfo::exists(Path(name)));
    }
    int Painted() const { return Program.CurrentLayer()->CurrentSection()->GetFrame(0)->GetRaw(1, 2).R; }
    int Wires() const { return Program.CurrentLayer()->Wiring.Count(); }
    int Questions(const QString& text) const {
        int n = 0;
        for (const auto& m : Ui.Messages)
            if (m.Text == text) ++n;
        return n;
    }
};

// What changed since the movie was saved; the last two were then saved as a .tol by the grid
// editor, which holds the painted cell but not the wiring and settles neither for the movie.
enum class Change { None, Drawing, Grid, GridFileSaved, WiringFileSaved };
enum class Answer { Save, DontSave, Cancel, SaveCancelled };

const char* Name(Change c) {
    const char* names[] = {"unchanged", "drawing changed", "grid changed", "cell painted, .tol saved",
                           "wiring added, .tol saved"};
    return names[int(c)];
}
bool Paints(Change c) {
    return c == Change::Grid || c == Change::GridFileSaved;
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
        for (Change change :
             {Change::None, Change::Drawing, Change::Grid, Change::GridFileSaved, Change::WiringFileSaved})
            for (Answer answer : {Answer::Save, Answer::DontSave, Answer::Cancel, Answer::SaveCancelled}) {
                if (change == Change::None && answer != Answer::Save) continue;
                const char* commands[] = {"close", "new", "open"};
                SCOPED_TRACE(std::string(commands[int(command)]) + ", " + Name(change) + ", " + Name(answer));
                Studio s;
                if (change == Change::Drawing) s.AddShape();
                if (Paints(change)) s.PaintGridCell();
                if (change == Change::WiringFileSaved) s.AddWiring();
                if (change == Change::GridFileSaved || change == Change::WiringFileSaved)
                    s.SaveGridFile("g1.tol");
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
                    s.Frm->Command(TMainCommand::New)->trigger();
                    went = s.NewDialogs == 1;
                    break;
                case Command::Open:
                    s.Frm->Command(TMainCommand::Open)->trigger();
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
                    EXPECT_EQ(s.Painted(), Paints(change) ? 127 : 0);
                    EXPECT_EQ(s.Wires(), change == Change::WiringFileSaved ? 1 : 0);
                }
                if (asked && answer == Answer::Save && command == Command::Close) {
                    // The saved movie holds the change.
                    Studio check;
                    check.Ui.FileAnswers.push_back({saved});
                    check.Frm->OpenMovieClick();
                    EXPECT_EQ(check.Layer()->GetCount(), change == Change::Drawing ? 1 : 0);
                    EXPECT_EQ(check.Painted(), Paints(change) ? 127 : 0);
                    EXPECT_EQ(check.Wires(), change == Change::WiringFileSaved ? 1 : 0);
                }
            }
}

// The designer closed by the window system (title-bar close, Alt+F4) while the play window draws a
// beat: the question waits for the end of the beat, so that it is not asked where no box can be
// answered, and is then asked once and followed as ever; nothing of the document is lost.
TEST(UnsavedWork, ClosingTheDesignerWhileABeatIsDrawnAsksAfterTheBeat) {
    for (Answer answer : {Answer::Save, Answer::DontSave, Answer::Cancel, Answer::SaveCancelled}) {
        SCOPED_TRACE(Name(answer));
        Studio s;
        // Two beats, so that a tick draws one; the drawing changed since it was saved.
        s.Program.CurrentLayer()->CurrentSection()->Add(TFrameData::Create(2, 3));
        s.Program.UpdateBeatRange();
        s.Frm->MarkDocumentSaved();
        s.AddShape();
        s.AddShape();
        s.Frm->PlayExecute();
        ASSERT_TRUE(s.Play.Frames.Playing);
        // The beats follow the ticks of the test alone; every shape drawn lets the events through.
        s.Play.Timer1->setInterval(24 * 3600 * 1000);
        s.Play.PumpEveryMs = 0;
        const QString saved = s.Path("saved.ctl");
        Script(s.Ui, answer, saved);

        QCoreApplication::postEvent(s.Frm->windowHandle(), new QCloseEvent);
        s.Play.Timer1Timer();
        EXPECT_EQ(s.Questions(DesignerQuestion), 0) << "asked in the middle of the beat";
        EXPECT_TRUE(s.Frm->isVisible());
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(s.Questions(DesignerQuestion), 1);
        const bool keeps = answer == Answer::Cancel || answer == Answer::SaveCancelled;
        EXPECT_EQ(s.Frm->isVisible(), keeps);
        EXPECT_EQ(QFileInfo::exists(saved), answer == Answer::Save);
        EXPECT_EQ(s.Play.Frames.Playing, keeps);
        if (keeps) {
            // Everything stays, the change and the playback included.
            EXPECT_TRUE(s.Frm->DocumentModified());
            EXPECT_EQ(s.Layer()->GetCount(), 2);
            EXPECT_TRUE(s.Play.Timer1->isActive());
            s.Play.Timer1Timer();
            EXPECT_EQ(s.Play.ScrollBar1->value(), 2);
            s.Play.StopPlayback();
        } else {
            // The shapes are given back their drawing for the designer.
            for (int i = 0; i < s.Layer()->GetCount(); ++i)
                EXPECT_TRUE(s.Layer()->GetItem(i)->ViewMapped) << i;
        }
        if (answer == Answer::Save) {
            Studio check;
            check.Ui.FileAnswers.push_back({saved});
            check.Frm->OpenMovieClick();
            EXPECT_EQ(check.Layer()->GetCount(), 2);
            EXPECT_EQ(check.Program.CurrentLayer()->CurrentSection()->Count(), 2);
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
                    s.Program.Command(TProgramCommand::OpenFile)->trigger();
                    went = s.Program.CurrentLayer()->CurrentSection()->Count() == 2;
                } else {
                    s.Program.Command(TProgramCommand::NewProgramLayer)->trigger();
                    went = s.NewGridDialogs == 1;
                }
                EXPECT_EQ(s.Questions(GridQuestion), changed ? 1 : 0);
                const bool keeps = changed && (answer == Answer::Cancel || answer == Answer::SaveCancelled);
                EXPECT_EQ(went, !keeps);
                EXPECT_EQ(QFileInfo::exists(saved), changed && answer == Answer::Save);
                if (went) {
                    EXPECT_FALSE(s.Program.GridModified()) << "an opened or new program has nothing to save";
                }
                if (keeps) {
                    EXPECT_TRUE(s.Program.GridModified());
                    EXPECT_EQ(s.Program.CurrentLayer()->CurrentSection()->GetFrame(0)->GetRaw(1, 2).R, 127);
                }
            }
}

TEST(UnsavedWork, AGridFileSettlesOnlyWhatItHoldsAndNeverTheMovie) {
    enum class Edit { None, Cell, Beat, Wiring, CellInOtherLayer };
    enum class Then {
        Nothing,
        SaveTol,
        OpenTol,
        OpenJoined,
        OpenJoinedSaveTol,
        OpenWithOtherSize,
        YesToGridQuestion
    };
    QTemporaryDir fixtures;
    const QString other = fixtures.filePath("other.tol"), otherSize = fixtures.filePath("small.tol");
    {
        // A program of two beats, told from the document's one.
        Studio s(false);
        s.Program.CurrentLayer()->CurrentSection()->Add(TFrameData::Create(2, 3));
        s.Ui.FileAnswers.push_back({other});
        ASSERT_TRUE(s.Program.ActionSaveFrameExecute());
        // One beat of another grid size, which a join leaves out.
        TFrameDataLayer small;
        small.SetRows(1);
        small.SetCols(1);
        small.AddSection(std::make_unique<TSection>());
        small.CurrentSection()->Add(TFrameData::Create(1, 1));
        small.ExportToFile(otherSize);
    }
    const struct {
        const char* what;
        bool movie;
        Edit edit;
        Then then;
        bool closeAsks;    // the designer's close asks "动画文件已修改,是否保存文件?"
        bool gridModified; // the grid editor's open or new would ask "程序文件已修改,是否保存文件?"
    } rows[] = {
        {"movie, nothing", true, Edit::None, Then::Nothing, false, false},
        {"movie, cell painted, .tol saved", true, Edit::Cell, Then::SaveTol, true, false},
        {"movie, wiring added, .tol saved", true, Edit::Wiring, Then::SaveTol, true, true},
        {"movie, cell painted, yes to the grid editor's question", true, Edit::Cell, Then::YesToGridQuestion,
         true, false},
        {"movie, a .tol opened in the grid editor", true, Edit::None, Then::OpenTol, true, false},
        {"new document, cell painted", false, Edit::Cell, Then::Nothing, true, true},
        {"new document, cell painted, .tol saved", false, Edit::Cell, Then::SaveTol, false, false},
        {"new document, beat added, .tol saved", false, Edit::Beat, Then::SaveTol, false, false},
        {"movie, beat added, .tol saved", true, Edit::Beat, Then::SaveTol, true, false},
        {"new document, wiring added, .tol saved", false, Edit::Wiring, Then::SaveTol, true, true},
        {"new document, a .tol opened in the grid editor", false, Edit::None, Then::OpenTol, false, false},
        // Several files joined by one "打开" make a program none of them holds.
        {"new document, two .tol joined in the grid editor", false, Edit::None, Then::OpenJoined, true, true},
        {"movie, two .tol joined in the grid editor", true, Edit::None, Then::OpenJoined, true, true},
        {"new document, two .tol joined, then saved as one", false, Edit::None, Then::OpenJoinedSaveTol,
         false, false},
        {"new document, a .tol opened with one of another grid size", false, Edit::None,
         Then::OpenWithOtherSize, false, false},
        {"new document, cell painted, yes to the grid editor's question", false, Edit::Cell,
         Then::YesToGridQuestion, false, false},
        {"new document, other layer painted, this layer saved", false, Edit::CellInOtherLayer, Then::SaveTol,
         true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Studio s(row.movie);
        if (row.edit == Edit::CellInOtherLayer) {
            // A second layer becomes current; the first one is painted.
            TFrameData* firstBeat = s.Program.CurrentLayer()->CurrentSection()->GetFrame(0);
            s.Program.Engine->DeselectLayers();
            s.Program.Engine->NewLayer(2, 3)->ColorCount = 3;
            s.Program.MarkGridSaved();
            if (row.movie) s.Frm->MarkDocumentSaved();
            firstBeat->SetRaw(0, 0, TCellRGB{10, 0, 0});
        }
        if (row.edit == Edit::Cell) s.PaintGridCell();
        if (row.edit == Edit::Beat) s.Program.CurrentLayer()->CurrentSection()->Add(TFrameData::Create(2, 3));
        if (row.edit == Edit::Wiring) s.AddWiring();
        switch (row.then) {
        case Then::Nothing:
            break;
        case Then::SaveTol:
            s.SaveGridFile("g1.tol");
            break;
        case Then::OpenTol:
            s.Ui.FileAnswers.push_back({other});
            s.Program.Command(TProgramCommand::OpenFile)->trigger();
            ASSERT_EQ(s.Program.CurrentLayer()->CurrentSection()->Count(), 2);
            break;
        case Then::OpenJoined:
        case Then::OpenJoinedSaveTol:
            s.Ui.FileAnswers.push_back({other, other});
            s.Program.Command(TProgramCommand::OpenFile)->trigger();
            ASSERT_EQ(s.Program.CurrentLayer()->CurrentSection()->Count(), 4);
            if (row.then == Then::OpenJoinedSaveTol) s.SaveGridFile("joined.tol");
            break;
        case Then::OpenWithOtherSize:
            // The second file is left out with a warning: the program is the first file's.
            s.Ui.FileAnswers.push_back({other, otherSize});
            s.Program.Command(TProgramCommand::OpenFile)->trigger();
            ASSERT_EQ(s.Program.CurrentLayer()->CurrentSection()->Count(), 2);
            EXPECT_EQ(s.Program.windowTitle(), QStringLiteral("网格编程[other.tol]"));
            break;
        case Then::YesToGridQuestion:
            s.Ui.Answers.push_back(TMsgResult::Yes);
            s.Ui.FileAnswers.push_back({s.Path("g1.tol")});
            s.Ui.FileAnswers.push_back({other});
            s.Program.Command(TProgramCommand::OpenFile)->trigger();
            EXPECT_EQ(s.Questions(GridQuestion), 1);
            EXPECT_TRUE(QFileInfo::exists(s.Path("g1.tol")));
            ASSERT_EQ(s.Program.CurrentLayer()->CurrentSection()->Count(), 2);
            break;
        }
        EXPECT_EQ(s.Program.GridModified(), row.gridModified);
        EXPECT_EQ(s.Frm->DocumentModified(), row.closeAsks);
        // F12, then the close: asked exactly when the movie (or a grid program standing alone) is
        // changed; cancelled, everything stays.
        s.Program.Command(TProgramCommand::Designer)->trigger();
        s.Ui.Answers.push_back(TMsgResult::Cancel);
        EXPECT_EQ(s.Frm->close(), !row.closeAsks);
        EXPECT_EQ(s.Questions(DesignerQuestion), row.closeAsks ? 1 : 0);
        if (row.edit == Edit::Wiring) {
            EXPECT_EQ(s.Wires(), 1);
        }
    }
}

TEST(UnsavedWork, TheDesignersTitleAndSaveDialogFollowTheFileSavedOrOpened) {
    Studio s(false);
    TMainFrm& f = *s.Frm;
    EXPECT_EQ(f.windowTitle(), "MainFrm");
    const struct {
        const char* what;
        TMainCommand command;
        const char* file; // the file chosen in the dialog
        QString offered;  // the file the dialog offered
        const char* title;
    } steps[] = {
        {"first save of a new document", TMainCommand::Save, "first.ctl", QString(), "动画设计[first.ctl]"},
        {"the next save offers it", TMainCommand::Save, "first.ctl", s.Path("first.ctl"),
         "动画设计[first.ctl]"},
        {"save as another file", TMainCommand::SaveAs, "second.ctl", s.Path("first.ctl"),
         "动画设计[second.ctl]"},
        {"after save as", TMainCommand::Save, "second.ctl", s.Path("second.ctl"), "动画设计[second.ctl]"},
        {"open", TMainCommand::Open, "first.ctl", QString(), "动画设计[first.ctl]"},
        {"after open", TMainCommand::SaveAs, "third.ctl", s.Path("first.ctl"), "动画设计[third.ctl]"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        s.AddShape();
        s.Ui.Places.clear();
        s.Ui.FileAnswers.push_back({s.Path(step.file)});
        s.Ui.Answers.push_back(step.command == TMainCommand::Open ? TMsgResult::No : TMsgResult::Yes);
        f.Command(step.command)->trigger();
        s.Ui.Answers.clear();
        if (step.command != TMainCommand::Open) {
            ASSERT_FALSE(s.Ui.Places.isEmpty());
            EXPECT_EQ(s.Ui.Places.front(), step.offered);
        }
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(step.title));
        EXPECT_FALSE(f.DocumentModified());
    }
    // A new document has no file: the title and the save dialog forget the last one.
    f.NewCanvas(400, 300, clBlack32);
    EXPECT_EQ(f.windowTitle(), "MainFrm");
    s.Ui.Places.clear();
    s.Ui.FileAnswers.push_back({});
    f.Command(TMainCommand::Save)->trigger();
    ASSERT_FALSE(s.Ui.Places.isEmpty());
    EXPECT_EQ(s.Ui.Places.front(), QString());
}

// The two titles name only a file that holds the document: the designer's the movie file, which
// its save offers too, and the grid editor's the grid file last opened or saved. A self-playing
// import is held by no movie file, and a movie's program by no grid file: a save after it never
// offers to replace a file with what that file does not hold.
TEST(UnsavedWork, TheTitlesNameOnlyAFileThatHoldsTheDocument) {
    Studio s(false);
    s.AddShape();
    // A self-playing export of the document, through a player stub with no movie of its own.
    const QString stub = s.Path("player"), exe = s.Path("show.exe");
    std::vector<uint8_t> player(256, 0x5A);
    std::fill(player.begin() + 252, player.end(), 0);
    TestFiles::WriteAll(stub, player);
    {
        TMovieFile movie;
        s.Frm->PrepareMovieSave(movie);
        ASSERT_TRUE(SelfPlaying::Export(stub, exe, movie));
    }
    enum class Step { SaveMovie, OpenMovie, OpenExport, SaveGrid, OpenGrid, JoinGrids, NewGrid };
    const struct {
        const char* what;
        Step step;
        const char* file;     // the file chosen in the dialog
        const char* designer; // the designer's title; its save offers the file named there
        const char* grid;     // the grid editor's title
    } steps[] = {
        {"grid saved", Step::SaveGrid, "a.tol", "MainFrm", "网格编程[a.tol]"},
        {"movie saved", Step::SaveMovie, "m.ctl", "动画设计[m.ctl]", "网格编程[a.tol]"},
        {"grid saved under another name", Step::SaveGrid, "b.tol", "动画设计[m.ctl]", "网格编程[b.tol]"},
        {"movie opened", Step::OpenMovie, "m.ctl", "动画设计[m.ctl]", "网格程序"},
        {"grid opened", Step::OpenGrid, "a.tol", "动画设计[m.ctl]", "网格编程[a.tol]"},
        {"export opened", Step::OpenExport, "show.exe", "MainFrm", "网格程序"},
        {"grid opened again", Step::OpenGrid, "b.tol", "MainFrm", "网格编程[b.tol]"},
        {"two grid files joined", Step::JoinGrids, "b.tol", "MainFrm", "网格程序"},
        {"new grid program", Step::NewGrid, "", "MainFrm", "网格程序"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // A question about unsaved work is answered "否"; the file dialog picks the step's file.
        s.Ui.Answers = {TMsgResult::No};
        s.Ui.FileAnswers.clear();
        if (*step.file) s.Ui.FileAnswers.push_back({s.Path(step.file)});
        if (step.step == Step::JoinGrids) s.Ui.FileAnswers.back().push_back(s.Path("a.tol"));
        // A movie or export replaces the program the grid editor may be playing.
        const bool replacesProgram = step.step == Step::OpenMovie || step.step == Step::OpenExport;
        if (replacesProgram) s.Program.ToolButton5Click();
        switch (step.step) {
        case Step::SaveMovie:
            s.Frm->Command(TMainCommand::Save)->trigger();
            break;
        case Step::OpenMovie:
            s.Frm->Command(TMainCommand::Open)->trigger();
            break;
        case Step::OpenExport:
            s.Frm->Command(TMainCommand::OpenExport)->trigger();
            break;
        case Step::SaveGrid:
            s.Program.Command(TProgramCommand::SaveProgram)->trigger();
            break;
        case Step::OpenGrid:
        case Step::JoinGrids:
            s.Program.Command(TProgramCommand::OpenFile)->trigger();
            break;
        case Step::NewGrid:
            s.Program.Command(TProgramCommand::NewProgramLayer)->trigger();
            break;
        }
        EXPECT_TRUE(s.Ui.FileAnswers.empty()) << "the step's dialog was shown";
        EXPECT_EQ(s.Frm->windowTitle(), QString::fromUtf8(step.designer));
        EXPECT_EQ(s.Program.windowTitle(), QString::fromUtf8(step.grid));
        if (replacesProgram) {
            EXPECT_FALSE(s.Program.Timer1->isActive()) << "the editor's playback stops";
        }
        // The designer's save offers the movie file its title names, or none.
        s.Ui.Answers.clear();
        s.Ui.Places.clear();
        s.Ui.FileAnswers = {{}};
        s.Frm->Command(TMainCommand::Save)->trigger();
        ASSERT_EQ(s.Ui.Places.size(), 1);
        EXPECT_EQ(s.Ui.Places.front(), s.Frm->windowTitle() == "MainFrm" ? QString() : s.Path("m.ctl"));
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

TEST(UnsavedWork, ASaveOverAnExistingFileAsksOnce) {
    // The designer's movie save asks its own question; the grid editor's "保存" has none, and the
    // host asks the same words. "否" to the host shows the dialog again (here cancelled).
    const QString question = QStringLiteral("文件已存在是否覆盖此文件?");
    enum class Save { Movie, Grid };
    for (Save save : {Save::Movie, Save::Grid})
        for (TMsgResult answer : {TMsgResult::Yes, TMsgResult::No}) {
            SCOPED_TRACE(std::string(save == Save::Movie ? "movie" : "grid") +
                         (answer == TMsgResult::Yes ? ", yes" : ", no"));
            Studio s;
            const QString name = s.Path(save == Save::Movie ? "old.ctl" : "old.tol");
            TestFiles::WriteAll(name, {'o', 'l', 'd'});
            s.Ui.Places.clear();
            s.Ui.Messages.clear();
            s.Ui.FileAnswers = {{name}};
            s.Ui.Answers = {answer};
            const bool saved =
                save == Save::Movie ? s.Frm->SaveMovieClick() : s.Program.ActionSaveFrameExecute();
            EXPECT_EQ(saved, answer == TMsgResult::Yes);
            ASSERT_EQ(s.Ui.Messages.size(), 1u);
            EXPECT_EQ(s.Ui.Messages[0].Text, question);
            EXPECT_EQ(s.Ui.Messages[0].Buttons, TMsgButtons::YesNo);
            EXPECT_EQ(TestFiles::ReadAll(name).size() > 3, answer == TMsgResult::Yes);
            // The movie's own question ends the save; the host's shows the dialog again.
            const int dialogs = save == Save::Grid && answer == TMsgResult::No ? 2 : 1;
            EXPECT_EQ(s.Ui.Places.size(), dialogs);
            if (dialogs == 2) {
                EXPECT_EQ(s.Ui.Places.last(), name);
            }
        }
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

    // A .tol save that fails with an error no engine raises (out of memory as it starts writing):
    // one box says why, the program stays changed and the save's progress hook is gone.
    struct TFailingBusyUi : ScriptedHostUi {
        bool Fails = false;
        void BeginBusy() override {
            if (std::exchange(Fails, false)) throw std::bad_alloc();
            ScriptedHostUi::BeginBusy();
        }
    } failing;
    s.Program.SetHostUi(&failing);
    failing.Answers.push_back(TMsgResult::Yes);
    failing.FileAnswers.push_back({s.Path("show.tol")});
    failing.Fails = true;
    s.Program.OpenFileClick();
    EXPECT_FALSE(failing.Fails) << "the save began";
    ASSERT_EQ(failing.Messages.size(), 2u);
    EXPECT_EQ(failing.Messages[0].Text, GridQuestion);
    EXPECT_EQ(failing.LastText(), QStringLiteral("内存不足，操作未能完成"));
    EXPECT_EQ(failing.Filters.size(), 1) << "no open dialog after the failed save";
    EXPECT_TRUE(s.Program.GridModified());
    EXPECT_EQ(s.Program.CurrentLayer()->CurrentSection()->GetFrame(0)->GetRaw(1, 2).R, 127);
    EXPECT_FALSE(s.Program.CurrentLayer()->OnProgress);
    s.Program.SetHostUi(&s.Ui);
}

// ---- the changed flag over seeded random sequences of real edits, checked after every step
// against a plain model: the document's content read through its shapes and cells (positions,
// sizes, colours, shape count, every cell of every beat), compared with that content at the last
// movie save. The flag must say "changed" exactly when that content differs; the grid editor's
// .tol saves in between change nothing of it.
namespace {

using SequenceCheck::TFailure;
using SequenceCheck::TStep;

enum {
    opAddShape,
    opMoveApply,
    opKeyMove,
    opDelete,
    opUndo,
    opRedo,
    opPaintCell,
    opGridUndo,
    opGridRedo,
    opSave,
    opZoom,
    opSelect,
    opTolSave,
    opCount
};
const std::vector<const char*> FlagOpNames = {
    "opAddShape", "opMoveApply", "opKeyMove", "opDelete", "opUndo",   "opRedo",   "opPaintCell",
    "opGridUndo", "opGridRedo",  "opSave",    "opZoom",   "opSelect", "opTolSave"};
const std::vector<int> FlagOpWeights = {4, 3, 3, 2, 4, 3, 4, 3, 2, 1, 1, 2, 2};

struct TFlagRun {
    Studio S;
    QString File = S.Path("flag.ctl");
    std::vector<double> Saved;

    TFlagRun() {
        S.Frm->ActiveForm = [this]() -> QWidget* { return S.Frm.get(); };
        S.Frm->MarkDocumentSaved();
        Saved = Content();
    }
    // The content as plain numbers: every shape's place, size and colour, then every cell.
    std::vector<double> Content() const {
        std::vector<double> c;
        TControlLayer* control = S.Frm->Design()->GetControlLayer();
        for (int l = 0; l < control->GetCount(); ++l) {
            TLayer* layer = control->GetLayer(l);
            c.push_back(-1000 - layer->GetCount());
            for (int i = 0; i < layer->GetCount(); ++i) {
                const TGraphicBase* g = layer->GetItem(i);
                for (double v : {double(g->Position.X), double(g->Position.Y), double(g->Width),
                                 double(g->Height), double(g->Scale.X), double(g->Scale.Y),
                                 double(g->GetPenColor()), double(g->GetBrushColor())})
                    c.push_back(v);
            }
        }
        TSection* section = S.Program.CurrentLayer()->CurrentSection();
        for (int b = 0; b < section->Count(); ++b)
            for (int r = 0; r < 2; ++r)
                for (int col = 0; col < 3; ++col) {
                    const TCellRGB cell = section->GetFrame(b)->GetRaw(r, col);
                    c.push_back(cell.R * 65536 + cell.G * 256 + cell.B);
                }
        return c;
    }
    void Step(const TStep& s) {
        TMainFrm& f = *S.Frm;
        TDesign& d = *f.Design();
        switch (s.Op) {
        case opAddShape:
            d.SaveUndo();
            S.AddShape();
            S.Layer()->GetItem(S.Layer()->GetCount() - 1)->SetPosition({float(s.A % 300), float(s.B % 200)});
            break;
        case opMoveApply:
            f.ActionSelectAll->trigger();
            f.SpinEditMoveH->setValue(int(s.A % 21) - 10);
            f.SpinEditMoveV->setValue(int(s.B % 21) - 10);
            f.findChild<QPushButton*>(QStringLiteral("MoveApply"))->click();
            break;
        case opKeyMove:
            if (S.Layer()->GetCount() == 0) break;
            d.SelectOnly(S.Layer()->GetItem(int(s.A % uint32_t(S.Layer()->GetCount()))));
            f.KeyMove(s.B % 2 ? 1 : -10, 0);
            break;
        case opDelete:
            if (S.Layer()->GetCount() == 0) break;
            d.SelectOnly(S.Layer()->GetItem(int(s.A % uint32_t(S.Layer()->GetCount()))));
            f.Command(TMainCommand::Delete)->trigger();
            break;
        case opUndo:
            if (f.ActionUndo->isEnabled()) f.ActionUndo->trigger();
            break;
        case opRedo:
            if (f.ActionRedo->isEnabled()) f.ActionRedo->trigger();
            break;
        case opPaintCell:
            S.Program.CellRow = int(s.A % 2);
            S.Program.CellCol = int(s.B % 3);
            S.Program.PaintCellInGrid(0, 0, RGBColor(int(s.C % 256), int(s.D % 256), 255));
            break;
        case opGridUndo:
            S.Program.ActionUndoExecute();
            break;
        case opGridRedo:
            S.Program.ActionRedoExecute();
            break;
        case opSave:
            S.Ui.Answers.push_back(TMsgResult::Yes); // overwrite
            S.Ui.FileAnswers.push_back({File});
            if (f.SaveMovieClick()) Saved = Content();
            S.Ui.Answers.clear();
            break;
        case opZoom:
            f.SetViewScale(std::vector<double>{0.5, 1.0, 2.0, 3.0}[s.A % 4]);
            break;
        case opSelect:
            if (s.A % 2)
                f.ActionSelectAll->trigger();
            else
                d.ClearSelection();
            break;
        case opTolSave:
            S.Ui.Answers.push_back(TMsgResult::Yes); // overwrite, should it be asked
            S.Ui.FileAnswers.push_back({S.Path("flag.tol")});
            S.Program.ActionSaveFrameExecute();
            S.Ui.Answers.clear();
            break;
        }
    }
    TFailure Run(const std::vector<TStep>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            Step(steps[i]);
            const bool changed = Content() != Saved;
            if (S.Frm->DocumentModified() != changed)
                return {true, i,
                        std::string("the flag says ") + (changed ? "unchanged" : "changed") + " after " +
                            FlagOpNames[size_t(steps[i].Op)]};
        }
        return {};
    }
};

} // namespace

TEST(UnsavedWork, TheChangedFlagAgreesWithTheContentOverRandomEdits) {
    const SequenceCheck::TPlan plan = SequenceCheck::Plan({11, 12, 13}, 60);
    EXPECT_EQ(SequenceCheck::RunPlan(plan, FlagOpWeights, SequenceCheck::RunFresh<TFlagRun>, FlagOpNames), "");
}
