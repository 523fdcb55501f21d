// The grid editor's block copy against the commands that free or replace the grid layers it reads:
// the designer's "打开动画", "打开输出动画", "新建" and close, the grid editor's "新建", "打开文件"
// and the beat-layer window's "删除"; and against everything that paints, adds or removes beats
// while it reads them: commands, dialogs, the automatic patterns window, the tool bar's beat
// buttons and the mouse. Each either waits for the copy (with the busy cursor; the designer's
// commands before they ask whether to save) or leaves the layers alone, and the clipboard then
// holds the beats as they were when copied.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "editors/AutoFrmunit.h"
#include "editors/FireUnit.h"
#include "editors/NewUnit.h"
#include "platform/ScriptedHostUi.h"
#include "platform/ui/ImgView.h"
#include "studio/app/BianXingUnit.h"
#include "studio/app/BlockPasteUnit.h"
#include "studio/app/ChangeColorUnit.h"
#include "studio/app/FrameFontUnit.h"
#include "studio/app/FrameLayerUnit.h"
#include "studio/app/FramesUnit.h"
#include "studio/app/duijiMuUnit.h"
#include "studio/app/MainUnit.h"
#include "studio/app/NewMovieUnit.h"
#include "studio/app/PlayUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDesign.h"
#include "studio/vector/Design.h"
#include "studio/vector/MovieFile.h"
#include "studio/vector/SelfPlaying.h"
#include "tests/app/StudioWindows.h"

namespace {

constexpr int Rows = 16, Cols = 16, Beats = 40;
/// The copied block: beats 5..34, rows 3..7 and columns 2..9 of each.
constexpr int CopyStart = 5, CopyCount = 30;
constexpr TGridRect CopyRect{2, 3, 9, 7};

/// Holds the copy's worker until the busy cursor reaches `WaitDepth`, which is where the command
/// under test waits for the copy; a command that frees the layers without waiting has freed them
/// before the worker reads a beat.
struct TCopyGate : ScriptedHostUi {
    std::atomic<bool> Release{false};
    int WaitDepth = 0;
    bool ReleasedByWait = false;
    void BeginBusy() override {
        ScriptedHostUi::BeginBusy();
        if (WaitDepth > 0 && BusyDepth == WaitDepth && !Release) {
            ReleasedByWait = true;
            Release = true;
        }
    }
    /// Makes the engine's copy worker wait for `Release` before it reads a beat.
    void HoldCopies(TFrameDesignHelper& engine) {
        engine.CopyHoldHook = [this] {
            // Not for ever: a command that waits without the busy cursor must not hang the test.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!Release && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
};

/// VexoStudio's three windows bound as the program binds them, the grid editor holding a program
/// read from a .tol file (its beats in the reader's blocks), with scripted dialogs.
struct Studio : TStudioWindows<TCopyGate> {
    Studio() {
        Frm->DialogHook = [](QDialog& d) {
            auto* n = qobject_cast<TNewMovieFrm*>(&d);
            if (!n) return int(QDialog::Rejected);
            n->WidthEdit->setText(QStringLiteral("320"));
            n->HeightEdit->setText(QStringLiteral("200"));
            n->BtnOKClick();
            return int(QDialog::Accepted);
        };
        Program.DialogHook = [](QDialog& d) {
            auto* n = qobject_cast<TNewFrm*>(&d);
            if (!n) return int(QDialog::Rejected);
            n->OkButtonClick();
            return int(QDialog::Accepted);
        };
    }
    TSection* Section() const {
        TFrameDataLayer* l = Program.Engine->CurrentLayer();
        return l ? l->CurrentSection() : nullptr;
    }
    void Trigger(TMainCommand id) { Frm->Command(id)->trigger(); }
};

/// Cell (r, c) of beat b.
TCellRGB Cell(int b, int r, int c) {
    return TCellRGB{uint8_t(b), uint8_t(r), uint8_t(c)};
}

/// Appends the beats of the test's program, each cell telling its beat, row and column.
void AddProgramBeats(TSection& section) {
    for (int b = 0; b < Beats; ++b) {
        auto f = TFrameData::Create(Rows, Cols);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                f->SetRaw(r, c, Cell(b, r, c));
        section.Add(std::move(f));
    }
}

/// The program of the test as a .tol file.
void WriteProgram(const QString& path) {
    TFrameDataLayer layer;
    layer.SetRows(Rows);
    layer.SetCols(Cols);
    layer.CellHeight = layer.CellWidth = 8;
    layer.ColorCount = 3;
    auto section = std::make_unique<TSection>();
    AddProgramBeats(*section);
    layer.AddSection(std::move(section));
    layer.ExportToFile(path);
}

/// A movie with one grid layer of 3 x 4 cells and two beats, as a .ctl file and as a self-playing
/// file.
void WriteMovies(const QTemporaryDir& dir, const QString& ctl, const QString& exe) {
    Studio s;
    TFrameDataLayer* layer = s.Program.Engine->NewLayer(3, 4);
    layer->ColorCount = 3;
    for (int b = 0; b < 2; ++b)
        layer->CurrentSection()->Add(TFrameData::Create(3, 4));
    TMovieFile movie;
    movie.GridLayers = &s.Program.Engine->Layers;
    movie.ControlLayer = s.Frm->Design()->GetControlLayer();
    movie.Width = 640;
    movie.Height = 480;
    movie.SaveToFile(ctl);
    const QString stub = dir.filePath("stub");
    QFile out(stub);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(256, '\x5A').replace(252, 4, QByteArray(4, '\0')));
    out.close();
    ASSERT_TRUE(SelfPlaying::Export(stub, exe, movie));
}

} // namespace

TEST(CopyWhileReplacing, CommandsThatFreeTheGridLayersWaitForTheBlockCopy) {
    QTemporaryDir dir;
    const QString tol = dir.filePath("big.tol"), ctl = dir.filePath("small.ctl"),
                  exe = dir.filePath("small.exe");
    WriteProgram(tol);
    WriteMovies(dir, ctl, exe);
    ASSERT_FALSE(HasFatalFailure());

    // What the program holds afterwards: the movie's 3 x 4 layer, one new empty layer, no
    // layer, or the program of the test unchanged.
    enum class After { Movie, NewLayer, NoLayer, Unchanged };
    struct Row {
        const char* Name;
        /// The busy depth at which the command waits for the copy; 0 when it leaves the layers alone.
        int WaitDepth;
        std::function<void(Studio&)> Command;
        After Expected;
        /// The note the command shows (a refusal), or none.
        const char* Note = nullptr;
    };
    const Row rows[] = {
        {"打开动画", 1,
         [&](Studio& s) {
             s.Ui.FileAnswers.push_back({ctl});
             s.Trigger(TMainCommand::Open);
         },
         After::Movie},
        {"打开输出动画", 1,
         [&](Studio& s) {
             s.Ui.FileAnswers.push_back({exe});
             s.Trigger(TMainCommand::OpenExport);
         },
         After::Movie},
        {"新建 (新建动画)", 1, [](Studio& s) { s.Trigger(TMainCommand::New); }, After::Unchanged},
        {"grid editor 新建", 1, [](Studio& s) { s.Program.N2Click(); }, After::NewLayer},
        {"grid editor 打开文件", 0,
         [&](Studio& s) {
             s.Ui.FileAnswers.push_back({tol});
             s.Program.OpenFileClick();
         },
         After::Unchanged, "正在复制节拍,请稍后再试"},
        {"节拍图层 删除", 1,
         [](Studio& s) {
             TFrameLayerFrm dialog(&s.Program);
             dialog.Refresh();
             dialog.ListBox1->item(0)->setSelected(true);
             dialog.DeleteClick();
         },
         After::NoLayer},
        {"close", 1, [](Studio& s) { s.Frm->close(); }, After::Unchanged},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Studio s;
        s.Program.ReplaceLayer = true;
        ASSERT_TRUE(s.Program.OpenGridFiles({tol}));
        s.Program.MarkGridSaved();
        s.Frm->MarkDocumentSaved();
        ASSERT_EQ(s.Section()->Count(), Beats);

        s.Ui.WaitDepth = row.WaitDepth;
        s.Ui.HoldCopies(*s.Program.Engine);
        ASSERT_TRUE(s.Program.Engine->CopyBlock(CopyStart, CopyCount, CopyRect));
        s.Ui.Messages.clear();
        row.Command(s);
        if (row.WaitDepth > 0) {
            EXPECT_TRUE(s.Ui.ReleasedByWait) << "the command did not wait for the copy with the busy cursor";
            EXPECT_FALSE(s.Program.Engine->CopyRunning());
        }
        if (row.Note) {
            EXPECT_EQ(s.Ui.LastText(), QString::fromUtf8(row.Note));
        }
        s.Ui.Release = true;
        s.Program.Engine->WaitForCopy();
        EXPECT_EQ(s.Ui.BusyDepth, 0);

        // The clipboard holds the block as it was when copied.
        ASSERT_EQ(s.Program.Engine->Clipboard->Count(), CopyCount);
        for (int i = 0; i < CopyCount; i += 7) {
            const TFrameData& f = *s.Program.Engine->Clipboard->GetFrame(i);
            ASSERT_EQ(f.Rows(), CopyRect.Height());
            ASSERT_EQ(f.Cols(), CopyRect.Width());
            EXPECT_EQ(f.GetRaw(0, 0), Cell(CopyStart + i, CopyRect.Top, CopyRect.Left)) << i;
            EXPECT_EQ(f.GetRaw(4, 7), Cell(CopyStart + i, CopyRect.Bottom, CopyRect.Right)) << i;
        }

        TFrameDataLayer* layer = s.Program.Engine->CurrentLayer();
        switch (row.Expected) {
        case After::Movie:
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->Rows(), 3);
            EXPECT_EQ(s.Section()->Count(), 2);
            break;
        case After::NewLayer:
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(s.Program.Engine->LayerCount(), 1);
            EXPECT_EQ(s.Section()->Count(), 0);
            break;
        case After::NoLayer:
            EXPECT_EQ(s.Program.Engine->LayerCount(), 0);
            break;
        case After::Unchanged:
            ASSERT_NE(layer, nullptr);
            ASSERT_EQ(s.Section()->Count(), Beats);
            EXPECT_EQ(s.Section()->GetFrame(Beats - 1)->GetRaw(Rows - 1, 0), Cell(Beats - 1, Rows - 1, 0));
            break;
        }
        // A paste of the block works on whatever layer is current.
        if (layer && s.Section()->Count() > 0 && layer->Rows() >= 5 && layer->Cols() >= 8) {
            EXPECT_TRUE(s.Program.Engine->PasteInsert(0, CopyRect, 1, nullptr));
        }
    }
}

TEST(CopyWhileReplacing, ClosingDuringABlockCutAsksAboutAndSavesTheCutProgram) {
    QTemporaryDir dir;
    const QString tol = dir.filePath("big.tol"), saved = dir.filePath("cut.ctl");
    WriteProgram(tol);
    Studio s;
    s.Program.ReplaceLayer = true;
    ASSERT_TRUE(s.Program.OpenGridFiles({tol}));
    s.Program.MarkGridSaved();
    s.Frm->MarkDocumentSaved();

    // The cut paints its block black only when it ends; the close waits for it (busy depth 1),
    // so the program counts as changed, the question comes and the save writes the cut.
    s.Ui.WaitDepth = 1;
    s.Ui.HoldCopies(*s.Program.Engine);
    ASSERT_TRUE(s.Program.Engine->CutBlock(CopyStart, CopyCount, CopyRect));
    s.Ui.Answers.push_back(TMsgResult::Yes);
    s.Ui.FileAnswers.push_back({saved});
    s.Frm->close();
    EXPECT_TRUE(s.Ui.ReleasedByWait) << "the close did not wait for the cut";
    ASSERT_EQ(s.Ui.Messages.size(), 1u);
    EXPECT_EQ(s.Ui.Messages[0].Text, "动画文件已修改,是否保存文件?");

    TFrameDataLayers layers;
    TMovieFile movie;
    movie.GridLayers = &layers;
    movie.ControlLayer = s.Frm->Design()->GetControlLayer();
    ASSERT_TRUE(movie.LoadFromFile(saved, false));
    ASSERT_EQ(layers.Count(), 1);
    const TSection& section = *layers.GetLayer(0)->CurrentSection();
    ASSERT_EQ(section.Count(), Beats);
    EXPECT_EQ(section.GetFrame(CopyStart)->GetRaw(CopyRect.Top, CopyRect.Left), TCellRGB{});
    EXPECT_EQ(section.GetFrame(CopyStart + CopyCount - 1)->GetRaw(CopyRect.Bottom, CopyRect.Right), TCellRGB{});
    EXPECT_EQ(section.GetFrame(0)->GetRaw(CopyRect.Top, CopyRect.Left), Cell(0, CopyRect.Top, CopyRect.Left));
}

namespace {

/// The grid editor alone over the program of the test, its palette three colours and the shown
/// beat one the copy reads.
struct Editor {
    TCopyGate Ui;
    TProgramFrm Frm;
    Editor() {
        Frm.SetHostUi(&Ui);
        TFrameDataLayer* layer = Frm.Engine->NewLayer(Rows, Cols);
        layer->CellWidth = layer->CellHeight = 10;
        layer->ColorCount = 3;
        AddProgramBeats(*layer->CurrentSection());
        layer->RebuildFrameList();
        Frm.LayerGeometryChanged();
        Frm.ImgView->SetScale(1.0);
        Frm.UpdateBeatRange();
        Frm.SetCurrentBeat(CopyStart + 2);
        Frm.SetPalette({0x0000FE, 0x00FE00, 0xFE0000});
    }
    ~Editor() {
        if (AutoFrm) AutoFrm->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TSection& Section() { return *Frm.Engine->CurrentLayer()->CurrentSection(); }
    void Trigger(TProgramCommand id) { Frm.Command(id)->trigger(); }
    /// Answers the dialog of type T that the editor shows next.
    template <class T> void Answer(std::function<void(T&)> answer) {
        Frm.DialogHook = [answer](QDialog& d) {
            auto* t = dynamic_cast<T*>(&d);
            EXPECT_NE(t, nullptr);
            if (t) answer(*t);
            return d.result();
        };
    }
    void Click(const char* text) {
        for (QToolButton* b : Frm.ToolBar2->findChildren<QToolButton*>())
            if (b->text() == QString::fromUtf8(text)) return b->click();
        ADD_FAILURE() << "no button " << text;
    }
};

} // namespace

TEST(CopyWhileReplacing, EditsOfTheBeatsWaitForTheBlockCopy) {
    using C = TProgramCommand;
    struct Row {
        const char* Name;
        /// The edit, while the copy runs.
        std::function<void(Editor&)> Edit;
        /// What comes before the copy starts.
        std::function<void(Editor&)> Prepare = nullptr;
    };
    const Row rows[] = {
        {"effect step", [](Editor& e) { e.Trigger(C::EffectRight); }},
        {"撤消", [](Editor& e) { e.Trigger(C::Undo); },
         [](Editor& e) {
             ASSERT_TRUE(e.Frm.Engine->BeginBeatEdit(CopyStart));
             e.Section().GetFrame(CopyStart)->SetRaw(0, 0, TCellRGB{1, 1, 1});
             e.Frm.ApplicationEvents1Idle();
         }},
        {"节拍自动生成", [](Editor& e) { e.Trigger(C::PaletteBeats); }},
        {"跳动块",
         [](Editor& e) {
             e.Frm.InputHook = [](const QString&, const QString&, QString& value) {
                 value = QStringLiteral("3");
                 return true;
             };
             e.Trigger(C::JumpAllColumns);
         }},
        {"跳动火焰自动生成",
         [](Editor& e) {
             e.Answer<TFireFrm>([](TFireFrm& d) {
                 d.SpinEdit1->setValue(3);
                 d.BtnOK->click();
             });
             e.Trigger(C::Flames);
         }},
        {"调色板堆积木",
         [](Editor& e) {
             e.Answer<TDuijiMUFrm>([](TDuijiMUFrm& d) {
                 d.ListBox1->setCurrentRow(0);
                 d.Button1->click();
             });
             e.Trigger(C::PaletteStack);
         }},
        {"字",
         [](Editor& e) {
             e.Answer<TFrameFontFrm>([](TFrameFontFrm& d) {
                 d.Edit1->setText(QStringLiteral("I"));
                 d.Button3Click();
                 d.Button1Click();
             });
             e.Trigger(C::Text);
         }},
        {"自动花样 v型花样", [](Editor&) { AutoFrm->BtnVType->click(); },
         [](Editor& e) { e.Trigger(C::AutoPatterns); }},
        {"自动花样 随机块",
         [](Editor&) {
             AutoFrm->RanBeats->setValue(2);
             AutoFrm->RanCount->setValue(1);
             AutoFrm->BtnRanBlock->click();
         },
         [](Editor& e) { e.Trigger(C::AutoPatterns); }},
        {"颜色替换",
         [](Editor& e) {
             e.Answer<TChangeColorFrm>([](TChangeColorFrm& d) {
                 d.ComboOld->setCurrentIndex(0);
                 d.ComboNew->setCurrentIndex(1);
                 d.Button1Click();
             });
             e.Trigger(C::ChangeColor);
         },
         [](Editor& e) {
             // A block of the clipboard's size is defined.
             e.Frm.BlockRect = CopyRect;
             e.Frm.BlockSetAction->setEnabled(false);
         }},
        {"块粘贴",
         [](Editor& e) {
             QTimer::singleShot(0, [] {
                 if (auto* d = qobject_cast<TBlockPasteFrm*>(QApplication::activeModalWidget()))
                     d->OkButton->click();
             });
             e.Trigger(C::BlockPaste);
         },
         [](Editor& e) {
             e.Frm.BlockRect = CopyRect;
             e.Frm.SetBlockActive(true);
         }},
        {"变形",
         [](Editor& e) {
             e.Answer<TBianXingFrm>([](TBianXingFrm& d) {
                 d.ComboKind->setCurrentIndex(1); // "倾斜45度"
                 d.SpinStart->setValue(CopyStart + 1);
                 d.SpinEnd->setValue(CopyStart + 3);
                 d.Button1Click();
             });
             e.Trigger(C::Deform);
         }},
        {"节拍加倍",
         [](Editor& e) {
             e.Answer<TFramesFrm>([](TFramesFrm& d) {
                 d.SpinStart->setValue(1);
                 d.SpinEnd->setValue(2);
                 d.Button1Click();
             });
             e.Trigger(C::Doubling);
         }},
        {"行列互换", [](Editor& e) { e.Trigger(C::Transpose); }},
        {"全亮", [](Editor& e) { e.Click("全亮"); }},
        {"保存 (覆盖)", [](Editor& e) { e.Click("保存(&Q)"); },
         [](Editor& e) { e.Frm.SpeedBoverwrite->setChecked(true); }},
        {"删除", [](Editor& e) { e.Click("删除"); }},
        {"painting a cell with the mouse",
         [](Editor& e) {
             const QPoint p = e.Frm.ImgView->BitmapToViewPoint(QPointF(4 * 10 + 5, 4 * 10 + 5));
             QMouseEvent press(QEvent::MouseButtonPress, p, e.Frm.ImgView->viewport()->mapToGlobal(p),
                               Qt::LeftButton, Qt::LeftButton, {});
             e.Frm.ImgViewMouseDown(&press);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Editor e;
        if (row.Prepare) row.Prepare(e);
        ASSERT_FALSE(HasFatalFailure());
        e.Frm.MarkGridSaved();

        e.Ui.WaitDepth = 1;
        e.Ui.HoldCopies(*e.Frm.Engine);
        ASSERT_TRUE(e.Frm.Engine->CopyBlock(CopyStart, CopyCount, CopyRect));
        e.Ui.Messages.clear();
        row.Edit(e);
        EXPECT_TRUE(e.Ui.ReleasedByWait) << "the edit did not wait for the copy with the busy cursor";
        EXPECT_FALSE(e.Frm.Engine->CopyRunning());
        e.Ui.Release = true;
        e.Frm.Engine->WaitForCopy();
        EXPECT_TRUE(e.Frm.GridModified()) << "the edit changed nothing";
        EXPECT_EQ(e.Ui.BusyDepth, 0);

        // The clipboard holds the block as it was when copied.
        ASSERT_EQ(e.Frm.Engine->Clipboard->Count(), CopyCount);
        for (int i = 0; i < CopyCount; ++i) {
            const TFrameData& f = *e.Frm.Engine->Clipboard->GetFrame(i);
            for (int r = 0; r < CopyRect.Height(); ++r)
                for (int c = 0; c < CopyRect.Width(); ++c)
                    ASSERT_EQ(f.GetRaw(r, c), Cell(CopyStart + i, CopyRect.Top + r, CopyRect.Left + c))
                        << i << ", " << r << ", " << c;
        }
    }
}
