/*
 * Checks the designer window one behaviour at a time through a lightweight Window fixture that
 * gives it scripted dialogs, its own settings file and a counter for context menus. Input reaches
 * the designer as it would from a user: mouse events sent to the view's viewport, key events sent
 * to the image view, and commands fired through their actions; shapes are also added straight to
 * the current layer with AddRect when a test only needs something on the canvas. Tests that need
 * the grid editor, play window or property sheet create and bind them locally. Results are read
 * from the design, the status panel texts, the actions' enabled states and the messages the
 * scripted host recorded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "platform/ScriptedHostUi.h"
#include "platform/ui/ImgView.h"
#include "studio/app/FrameLayerUnit.h"
#include "studio/app/ImgDesignView.h"
#include "studio/app/MainUnit.h"
#include "studio/app/PlayUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/app/PropertyUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/FrameLayer.h"
#include "studio/vector/Design.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/MovieFile.h"
#include "studio/vector/SelfPlaying.h"
#include "support/TestFiles.h"
#include "support/WindowCheck.h"

namespace {

// The fixed-point unit of shape coordinates: canvas x is stored as x * One, so 10 becomes 655360.
constexpr TFixed One = 65536;

// A designer window with scripted dialogs and settings of its own.
struct Window {
    QTemporaryDir Dir;
    ScriptedHostUi Ui;
    std::unique_ptr<TMainFrm> Frm;
    // Counts context menu requests; the hook opens no menu, so a right click never blocks.
    int Popups = 0;

    // Unlike the screen tests' fixture, no grid editor, play window or property sheet is bound
    // here; each test binds those it needs.
    Window() {
        Frm = std::make_unique<TMainFrm>();
        Frm->OpenSettings = [this] {
            return std::make_unique<QSettings>(Dir.filePath("VexoShow.conf"), QSettings::IniFormat);
        };
        Frm->SetHostUi(&Ui);
        Frm->PopupHook = [this](QMenu&, const QPoint&) { ++Popups; };
        Frm->ActiveForm = [this]() -> QWidget* { return Frm.get(); };
        Frm->resize(1000, 800);
        Frm->show();
        QApplication::processEvents();
    }

    QWidget* Viewport() const { return Frm->ImgView->viewport(); }

    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(p), Viewport()->mapToGlobal(QPointF(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseMove ? held : held, mods);
        QApplication::sendEvent(Viewport(), &e);
    }
    // Presses at once without a hover and moves once halfway: from (300,300) to (200,250) the
    // moves land at (250,275) and (200,250).
    void Drag(QPoint from, QPoint to) {
        Mouse(QEvent::MouseButtonPress, from);
        Mouse(QEvent::MouseMove, (from + to) / 2);
        Mouse(QEvent::MouseMove, to);
        Mouse(QEvent::MouseButtonRelease, to);
    }
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(type, key, mods);
        QApplication::sendEvent(Frm->ImgView, &e);
    }
    // Sends only the press, so a key such as space stays held until a test sends its release
    // itself.
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { Key(QEvent::KeyPress, key, mods); }

    TLayer* Layer() const { return Frm->Design()->GetCurrentLayer(); }
    // A view point of a canvas point.
    QPoint View(int x, int y) const { return Frm->ImgView->BitmapToViewPoint(QPointF(x, y)); }

    // A 40 x 40 rectangle at canvas (x, y), optionally mapped to a grid cell.
    TGraphicBase* AddRect(int x, int y, int row = -1, int col = -1, int gridLayer = 0) {
        auto r = std::make_unique<TRectangle>(Frm->Design()->GetControlLayer()->LayerCollection);
        r->SetBounds(TFixedRect{x * One, y * One, (x + 40) * One, (y + 40) * One});
        r->SetFilled(true);
        r->SetGridRow(row);
        r->SetGridCol(col);
        r->SetDataLayer(gridLayer);
        // Recomputed after the bounds change so drawing and hit testing use the new bounds.
        r->UpdateTransformation();
        TLayer* layer = Layer();
        return layer->GetItem(layer->Add(std::move(r)));
    }
};

} // namespace

TEST(MainFrmTest, StartsWithABlackCanvasThePointerToolAndNothingToUndo) {
    Window w;
    TMainFrm& f = *w.Frm;
    EXPECT_EQ(f.CanvasSize(), QSize(800, 600));
    EXPECT_EQ(f.CanvasBitmap.Pixel(0, 0), clBlack32);
    EXPECT_EQ(f.CanvasBitmap.Pixel(799, 599), clBlack32);
    // The mask bitmap holds no pixels until a masked layer is painted.
    EXPECT_TRUE(f.MaskBitmap.Empty());
    EXPECT_DOUBLE_EQ(f.ViewScale(), 1.0);
    EXPECT_EQ(f.ScaleCombo->currentText().trimmed(), "100%");
    EXPECT_TRUE(f.SBPointer->isChecked());
    EXPECT_EQ(f.Design()->GetEditMode(), emPointer);
    EXPECT_FALSE(f.ActionUndo->isEnabled());
    EXPECT_FALSE(f.ActionRedo->isEnabled());
    // The tool panel starts collapsed to its 30-pixel strip.
    EXPECT_EQ(f.Panel3->width(), 30);
    EXPECT_TRUE(f.ToolPanelCollapsed());
    EXPECT_EQ(f.Design()->GetControlLayer()->GetCount(), 1);
    ASSERT_EQ(f.CheckListBox1->count(), 1);
    EXPECT_EQ(f.windowTitle(), "MainFrm");
    // All four status panels start without text.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(f.PanelText(i).isEmpty()) << i;
}

TEST(MainFrmTest, ToolPanelExpandsOnAPageChangeAndCollapsesOnItsButton) {
    Window w;
    TMainFrm& f = *w.Frm;
    // Changing the page expands the tool panel to 205 pixels.
    f.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(f.Panel3->width(), 205);
    EXPECT_FALSE(f.ToolPanelCollapsed());
    f.SpeedButton1->click();
    EXPECT_EQ(f.Panel3->width(), 30);
    // The mirror command expands the panel again and turns both page controls to the pages that
    // hold its settings.
    f.Command(TMainCommand::Mirror)->trigger();
    EXPECT_EQ(f.Panel3->width(), 205);
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    EXPECT_EQ(f.PageControl2->currentIndex(), 2);
}

TEST(MainFrmTest, NewCanvasSizesViewAndMaskAndKeepsAbsurdSizesInBounds) {
    Window w;
    TMainFrm& f = *w.Frm;
    w.AddRect(10, 10);
    f.SetViewScale(2.0);
    // A new canvas also resets the zoom to 1 and drops every shape.
    f.NewCanvas(320, 200, 0xFF102030);
    EXPECT_EQ(f.CanvasSize(), QSize(320, 200));
    EXPECT_EQ(f.ImgView->BitmapSize(), QSize(320, 200));
    EXPECT_EQ(f.CanvasBitmap.Pixel(319, 199), 0xFF102030u);
    EXPECT_TRUE(f.MaskBitmap.Empty());
    EXPECT_DOUBLE_EQ(f.ViewScale(), 1.0);
    EXPECT_EQ(w.Layer()->GetCount(), 0);
    // A canvas of no pixels or of gigabytes is refused by keeping the size in range.
    f.NewCanvas(0, -5, clBlack32);
    EXPECT_EQ(f.CanvasSize(), QSize(1, 1));
    // 1 << 20 is 1048576 pixels wide, which is cut to 8192 while the height of 100 is kept.
    f.NewCanvas(1 << 20, 100, clBlack32);
    EXPECT_EQ(f.CanvasSize(), QSize(8192, 100));
}

TEST(MainFrmTest, SpaceHeldPansTheViewAndNeverReachesTheEngine) {
    Window w;
    TMainFrm& f = *w.Frm;
    f.NewCanvas(4000, 4000, clBlack32);
    f.SBRect->click();
    ASSERT_EQ(f.Design()->GetEditMode(), emDraw);
    QScrollBar* h = f.ImgView->horizontalScrollBar();
    QScrollBar* v = f.ImgView->verticalScrollBar();
    h->setValue(500);
    v->setValue(500);

    // Space is pressed and not released, so pan mode stays on for the drag below.
    w.Press(Qt::Key_Space);
    EXPECT_TRUE(f.PanFlag);
    EXPECT_EQ(f.DesignView->CursorId, 252);
    w.Drag({300, 300}, {200, 250});
    // Dragging the view content by (-100,-50) scrolls each bar the opposite way, from 500 to 600
    // and from 500 to 550.
    EXPECT_EQ(h->value(), 600);
    EXPECT_EQ(v->value(), 550);
    EXPECT_EQ(w.Layer()->GetCount(), 0) << "the drag drew a shape";
    EXPECT_TRUE(f.PanelText(1).isEmpty()) << "moves in pan mode update no status";

    w.Key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_FALSE(f.PanFlag);
    EXPECT_EQ(f.DesignView->CursorId, 0);
    // Released, the same drag reaches the rectangle tool.
    w.Drag({300, 300}, {200, 250});
    EXPECT_EQ(w.Layer()->GetCount(), 1);
}

TEST(MainFrmTest, RightButtonPopsUpTheMenuOnlyWithThePointerTool) {
    Window w;
    TMainFrm& f = *w.Frm;
    const QPoint p = w.View(100, 100);
    w.Mouse(QEvent::MouseButtonPress, p, Qt::RightButton);
    w.Mouse(QEvent::MouseButtonRelease, p, Qt::RightButton);
    // With the pointer tool a right click asks for the menu even with nothing selected; with the
    // line tool no menu is asked for.
    EXPECT_EQ(w.Popups, 1) << "nothing selected still pops up";
    f.SBLine->click();
    w.Mouse(QEvent::MouseButtonPress, p, Qt::RightButton);
    w.Mouse(QEvent::MouseButtonRelease, p, Qt::RightButton);
    EXPECT_EQ(w.Popups, 1);
}

TEST(MainFrmTest, StatusShowsCanvasPointTopmostShapeCellAndSelectionCount) {
    Window w;
    TMainFrm& f = *w.Frm;
    f.SetViewScale(2.0);
    // The status panel counts row, column and grid layer from 1, so the stored 2, 4 and 1 show as
    // 3, 5 and 2.
    w.AddRect(100, 100, 2, 4, 1); // mapped: row 3, column 5, grid layer 2
    w.AddRect(300, 100);          // unmapped
    w.AddRect(110, 110, 6, 7, 0); // mapped, above the first

    struct Case {
        QPoint Canvas;
        QString Cell;
    } cases[] = {
        {{105, 105}, "行数:3,列数:5 层号:2"},
        {{130, 130}, "行数:7,列数:8 层号:1"}, // the topmost of two decides
        {{310, 110}, ""},
        {{600, 500}, ""},
    };
    // Each move is one view pixel past the point, which at scale 2 stays on the same canvas pixel.
    // Point (105,105) lies only in the first rectangle, (130,130) in both the first and the third,
    // where the third, added later, is on top; (310,110) hits an unmapped shape and (600,500) hits
    // nothing, both leaving the cell panel empty.
    for (const Case& c : cases) {
        const QPoint view = w.View(c.Canvas.x(), c.Canvas.y()) + QPoint(1, 1);
        w.Mouse(QEvent::MouseMove, view, Qt::NoButton);
        EXPECT_EQ(f.PanelText(1), QString("X:%1,Y:%2").arg(c.Canvas.x()).arg(c.Canvas.y()));
        EXPECT_EQ(f.PanelText(3), c.Cell) << c.Canvas.x();
    }

    // The selection count panel is only written on idle, so the idle handler is run by hand before
    // and after selecting all three shapes.
    f.ApplicationEvents1Idle();
    EXPECT_TRUE(f.PanelText(2).isEmpty());
    f.Design()->SelectAll();
    f.ApplicationEvents1Idle();
    EXPECT_EQ(f.PanelText(2), "选中3个图元");
    EXPECT_TRUE(f.PanelText(0).isEmpty());
}

TEST(MainFrmTest, SelectAllWorksOnlyWhileTheDesignerIsTheActiveWindow) {
    Window w;
    TMainFrm& f = *w.Frm;
    w.AddRect(10, 10);
    w.AddRect(100, 10);
    QWidget other;
    // While another window counts as active, select all does nothing.
    f.ActiveForm = [&other]() -> QWidget* { return &other; };
    f.ActionSelectAll->trigger();
    EXPECT_TRUE(f.Design()->GetSelectionList().empty());
    f.ActiveForm = [&f]() -> QWidget* { return &f; };
    f.ActionSelectAll->trigger();
    EXPECT_EQ(f.Design()->GetSelectionList().size(), 2u);
    EXPECT_EQ(f.ActionSelectAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(f.ActionSelectAll->shortcutContext(), Qt::WindowShortcut);
}

TEST(MainFrmTest, UndoAndRedoFollowTheirStacks) {
    Window w;
    TMainFrm& f = *w.Frm;
    w.AddRect(10, 10);
    // Only an explicit undo step enables undo; undo then moves the step to the redo stack and redo
    // moves it back.
    f.Design()->SaveUndo();
    EXPECT_TRUE(f.ActionUndo->isEnabled());
    EXPECT_FALSE(f.ActionRedo->isEnabled());
    f.ActionUndo->trigger();
    EXPECT_FALSE(f.ActionUndo->isEnabled());
    EXPECT_TRUE(f.ActionRedo->isEnabled());
    f.ActionRedo->trigger();
    EXPECT_TRUE(f.ActionUndo->isEnabled());
    EXPECT_FALSE(f.ActionRedo->isEnabled());
}

TEST(MainFrmTest, F11ShowsTheGridEditorMaximisedAndF12ComesBack) {
    Window w;
    TMainFrm& f = *w.Frm;
    TProgramFrm program;
    program.SetHostUi(&w.Ui);
    f.BindProgramFrm(program);
    ASSERT_FALSE(program.isVisible());
    EXPECT_EQ(f.ActionWangge->shortcut(), QKeySequence(Qt::Key_F11));
    // F11 shows the grid editor maximised; its ShowDesigner signal shows the designer again.
    f.ActionWangge->trigger();
    EXPECT_TRUE(program.isVisible());
    EXPECT_TRUE(program.windowState() & Qt::WindowMaximized);
    f.hide();
    emit program.ShowDesigner();
    EXPECT_TRUE(f.isVisible());
}

TEST(MainFrmTest, AFileNamedOnTheCommandLineOpensInItsWindowOrSaysWhyNot) {
    // Four files: a readable grid program, a missing grid file, a folder passed as a file, and a
    // missing drawing file.
    const QString fixtures = QStringLiteral(VEXO_FIXTURES_DIR "/tol/");
    QTemporaryDir dir;
    const struct {
        QString file;
        QString message; // empty: the grid editor shows the program
    } cases[] = {
        {fixtures + "two_beats_1x2.tol", {}},
        {dir.filePath("missing.tol"), QStringLiteral("文件%1不存在").arg(dir.filePath("missing.tol"))},
        {dir.path(), QStringLiteral("无法打开文件“%1”：这是一个文件夹，不是文件").arg(dir.path())},
        {dir.filePath("missing.ctl"), QStringLiteral("文件%1不存在").arg(dir.filePath("missing.ctl"))},
    };
    // Each case gets a fresh window and grid editor, so messages and visibility never carry over
    // between cases. OpenCommandLine returns true only when the file opened, in which case no
    // message is shown; a failure shows exactly one message and leaves the grid editor hidden.
    for (const auto& c : cases) {
        Window w;
        TProgramFrm program;
        program.SetHostUi(&w.Ui);
        w.Frm->BindProgramFrm(program);
        EXPECT_EQ(w.Frm->OpenCommandLine({QStringLiteral("VexoStudio"), c.file}), c.message.isEmpty())
            << c.file.toStdString();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(w.Ui.Messages.empty()) << w.Ui.LastText().toStdString();
            EXPECT_TRUE(program.isVisible());
            EXPECT_EQ(program.windowTitle(), QStringLiteral("网格编程[two_beats_1x2.tol]"));
            ASSERT_NE(program.CurrentLayer(), nullptr);
            EXPECT_EQ(program.CurrentLayer()->Cols(), 2);
            EXPECT_EQ(program.CurrentLayer()->CurrentSection()->Count(), 2);
            continue;
        }
        ASSERT_EQ(w.Ui.Messages.size(), 1u) << c.file.toStdString();
        EXPECT_EQ(w.Ui.LastText(), c.message);
        EXPECT_FALSE(program.isVisible());
    }
}

TEST(MainFrmTest, AFolderOnTheCommandLineIsSaidToBeOneInABoxOverTheWindow) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("dir.ctl");
    ASSERT_TRUE(QDir().mkpath(folder));
    TMainFrm frm; // its own host: Qt's message boxes over the window
    frm.resize(600, 400);
    WindowCheck::ExpectFolderRefusedOverWindow(frm, folder,
                                               [&] { return frm.OpenCommandLine({QStringLiteral("VexoStudio"), folder}); });
}

TEST(MainFrmTest, LetterKeysChooseToolsAndWheelZooms) {
    Window w;
    TMainFrm& f = *w.Frm;
    struct Case {
        int Key;
        QToolButton* Button;
        uint8_t Mode;
        uint8_t Kind;
    } cases[] = {
        {Qt::Key_A, f.SBArc, emDraw, dkArc},       {Qt::Key_E, f.SBEllipse, emDraw, dkEllipse},
        {Qt::Key_L, f.SBLine, emDraw, dkLine},     {Qt::Key_N, f.SBPolyLines, emDraw, dkPolyLine},
        {Qt::Key_P, f.SBBezier, emDraw, dkBezier}, {Qt::Key_R, f.SBRect, emDraw, dkRectangle},
        {Qt::Key_B, f.SpeedButton3, emNodes, 255}, {Qt::Key_V, f.SBPointer, emPointer, 255},
    };
    for (const Case& c : cases) {
        w.Press(c.Key, Qt::ShiftModifier);
        EXPECT_TRUE(c.Button->isChecked()) << c.Key;
        EXPECT_EQ(f.Design()->GetEditMode(), c.Mode) << c.Key;
        if (c.Kind != 255) {
            EXPECT_EQ(f.Design()->GetDrawKind(), c.Kind) << c.Key;
        }
    }
    // The insert menu chooses the same tools.
    f.Command(TMainCommand::InsertRect)->trigger();
    EXPECT_TRUE(f.SBRect->isChecked());
    EXPECT_EQ(f.Design()->GetDrawKind(), dkRectangle);
    // One wheel step with a negative vertical delta zooms from 1.0 to 1.1, and a step with a
    // positive delta returns to 1.0.
    QWheelEvent down(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.Viewport(), &down);
    EXPECT_NEAR(f.ViewScale(), 1.1, 1e-9);
    QWheelEvent up(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.Viewport(), &up);
    EXPECT_NEAR(f.ViewScale(), 1.0, 1e-9);
    EXPECT_EQ(f.ScaleCombo->currentText().trimmed(), "100%");
}

TEST(MainFrmTest, MusicIsAttachedOnlyFromAnExistingFileAndRemoved) {
    Window w;
    TMainFrm& f = *w.Frm;
    const QString mp3 = w.Dir.filePath("song.mp3");
    QFile(mp3).open(QIODevice::WriteOnly);
    // A chosen file that does not exist is not attached, so the music path stays empty.
    w.Ui.FileAnswers.push_back({w.Dir.filePath("gone.mp3")});
    f.Command(TMainCommand::AddMusic)->trigger();
    EXPECT_TRUE(f.MusicPath.isEmpty());
    w.Ui.FileAnswers.push_back({mp3});
    f.Command(TMainCommand::AddMusic)->trigger();
    EXPECT_EQ(f.MusicPath, mp3);
    // The last file dialog was asked for MP3 files only.
    EXPECT_EQ(w.Ui.Filters.back(), "音乐文件(*.mp3)|*.mp3");
    f.Command(TMainCommand::DeleteMusic)->trigger();
    EXPECT_TRUE(f.MusicPath.isEmpty());
}

TEST(MainFrmTest, ViewShowsTheCanvasOverTheCheckerboard) {
    Window w;
    TMainFrm& f = *w.Frm;
    f.NewCanvas(100, 80, 0xFF2040C0);
    QImage& buffer = f.ImgView->Canvas();
    // Canvas point (-5,-5) lies outside the canvas, where the checkerboard shows.
    const QPoint inside = w.View(50, 40), outside = w.View(-5, -5);
    EXPECT_EQ(buffer.pixel(inside) & 0xFFFFFF, 0x2040C0u);
    const QRgb out = buffer.pixel(outside) & 0xFFFFFF;
    EXPECT_TRUE(out == 0xBFBFBF || out == 0xB0B0B0 || out == 0xFFFFFF) << std::hex << out;
}

// The view draws unchanged shapes from the coverage their last drawing kept: a repaint after a
// shape moved or the zoom changed shows the new picture, the same as one drawn from scratch.
TEST(MainFrmTest, ARepaintAfterAShapeOrTheZoomChangedShowsTheNewPicture) {
    Window w;
    TMainFrm& f = *w.Frm;
    f.NewCanvas(200, 150, 0xFF000000);
    TGraphicBase* box = w.AddRect(20, 20);
    box->SetSelected(false);
    box->SetBrushColor(0x0000FF);
    box->SetPenColor(0x0000FF);
    // Repaints, copies the result, then invalidates the shape's kept drawing and repaints from
    // scratch; both pictures must match. The shape's colour is written as 0x0000FF and reads back
    // from the view image as 0xFF0000, so the check looks for that value at the canvas point.
    auto shows = [&](int x, int y) {
        f.ImgView->Repaint();
        const QImage buffer = f.ImgView->Canvas().copy();
        // Drawn again with nothing kept, the picture is the same.
        box->Graphics->LiveMemo.Valid = false;
        f.ImgView->Repaint();
        EXPECT_EQ(f.ImgView->Canvas(), buffer);
        return (buffer.pixel(w.View(x, y)) & 0xFFFFFF) == 0xFF0000;
    };
    // The box covers canvas 20 to 60, so x 40 is inside and x 90 outside; after moving right by 60
    // it covers 80 to 120.
    EXPECT_TRUE(shows(40, 40));
    EXPECT_FALSE(shows(90, 40));
    box->MoveBy(60, 0);
    EXPECT_TRUE(shows(90, 40));
    EXPECT_FALSE(shows(40, 40));
    // At scale 2.5 the box edge at canvas 120 lands between the sampled points 119 and 121, and 78
    // lies just outside its left edge at 80.
    f.ImgView->SetScale(2.5);
    EXPECT_TRUE(shows(119, 59));
    EXPECT_FALSE(shows(121, 40));
    EXPECT_FALSE(shows(78, 40));
    box->SetPenWidth(12 * One); // 6 view pixels, 2.4 canvas pixels, each side of the edge
    EXPECT_TRUE(shows(78, 40)); // the wider outline reaches beyond the box
}

TEST(MainFrmTest, ScaleBoxTakesPercentagesInRangeOnly) {
    Window w;
    TMainFrm& f = *w.Frm;
    struct Case {
        const char* Text;
        double Scale;
    } cases[] = {
        {"200", 2.0}, {"0", 2.0},      {"900", 2.0}, {"900%", 2.0}, {" 0 %", 2.0},
        {"abc", 2.0}, {"  25%", 0.25}, {"", 0.25},   {"800", 8.0},  {"1", 0.01},
    };
    for (const Case& c : cases) {
        f.ScaleCombo->setEditText(QString::fromUtf8(c.Text));
        f.ScaleComboChange();
        EXPECT_DOUBLE_EQ(f.ViewScale(), c.Scale) << c.Text;
    }
}

TEST(MainFrmTest, ZoomKeysStopAtTheLimits) {
    Window w;
    TMainFrm& f = *w.Frm;
    f.SetViewScale(7.5);
    // Zooming in from 7.5 stops at the 8.0 limit instead of going beyond it, and the scale box
    // shows 800%.
    w.Press(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(f.ViewScale(), 8.0);
    EXPECT_EQ(f.ScaleCombo->currentText().trimmed(), "800%");
    f.SetViewScale(0.21);
    // Zooming out from 0.21 would go below 0.2, so it stops at 0.2; the keypad plus then zooms in
    // by a factor of 1.1 to 0.22.
    w.Press(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(f.ViewScale(), 0.2);
    w.Press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_NEAR(f.ViewScale(), 0.22, 1e-9);
}

TEST(MainFrmTest, ArrowKeysMoveTheSelectionByTenOrWithShiftByOne) {
    Window w;
    TMainFrm& f = *w.Frm;
    TGraphicBase* shape = w.AddRect(100, 100);
    f.Design()->SelectOnly(shape);
    auto left = [&] {
        TFixedRect b;
        shape->GetBounds(b);
        return b.Left / One;
    };
    // An arrow key moves the selection 10 canvas pixels and with shift 1: from 100 to 110, then
    // back to 109.
    w.Press(Qt::Key_Right);
    EXPECT_EQ(left(), 110);
    w.Press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(left(), 109);
}

TEST(MainFrmTest, SaveAsksBeforeOverwritingAndOpenRestoresTheDocument) {
    Window w;
    TMainFrm& f = *w.Frm;
    f.NewCanvas(320, 240, clBlack32);
    w.AddRect(10, 10, 0, 0);
    const QString path = w.Dir.filePath("show.ctl");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    w.Ui.FileAnswers.push_back({path});
    // The old file is there, so saving asks before overwriting; answering No keeps its three
    // bytes.
    w.Ui.Answers.push_back(TMsgResult::No);
    f.Command(TMainCommand::Save)->trigger();
    ASSERT_EQ(w.Ui.Messages.size(), 1u);
    EXPECT_EQ(w.Ui.Messages[0].Text, "文件已存在是否覆盖此文件?");
    EXPECT_EQ(w.Ui.Messages[0].Caption, "警告");
    EXPECT_EQ(w.Ui.Messages[0].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(QFileInfo(path).size(), 3) << "answered No, the file stays";

    w.Ui.FileAnswers.push_back({path});
    w.Ui.Answers.push_back(TMsgResult::Yes);
    // Answering Yes lets save-as replace the file, whose first six bytes must then match the
    // expected start.
    f.Command(TMainCommand::SaveAs)->trigger();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.read(6), QByteArray("Q\0V\0X\x06", 6));
    // Every busy indication started during saving was ended again.
    EXPECT_EQ(w.Ui.BusyDepth, 0);
    EXPECT_GT(w.Ui.BusyCount, 0);

    // Opening must put back the saved 320 x 240 canvas and reset the zoom changed here.
    f.NewCanvas(800, 600, clBlack32);
    f.SetViewScale(2.0);
    w.Ui.FileAnswers.push_back({path});
    f.Command(TMainCommand::Open)->trigger();
    EXPECT_EQ(f.CanvasSize(), QSize(320, 240));
    EXPECT_DOUBLE_EQ(f.ViewScale(), 1.0);
    EXPECT_EQ(w.Layer()->GetCount(), 1);
    EXPECT_EQ(f.windowTitle(), "动画设计[show.ctl]");
}

TEST(MainFrmTest, AFileTheReaderRefusesLeavesDrawingAndUndoAlone) {
    Window w;
    TMainFrm& f = *w.Frm;
    w.AddRect(10, 10);
    f.Design()->SaveUndo();
    // The drawing counts as saved, so opening asks no question first.
    f.MarkDocumentSaved();
    const QString path = w.Dir.filePath("bad.ctl");
    // One file of plain text and one that starts like a saved drawing but carries garbage after
    // the start.
    for (const QByteArray& bytes : {QByteArray("nonsense"), QByteArray("Q\0V\0X\x06garbage", 13)}) {
        QFile bad(path);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(bytes);
        bad.close();
        // Messages are cleared each round so exactly the message about this file is counted.
        w.Ui.Messages.clear();
        w.Ui.FileAnswers.push_back({path});
        f.Command(TMainCommand::Open)->trigger();
        EXPECT_EQ(w.Ui.Messages.size(), 1u) << "the reader says why";
        EXPECT_EQ(w.Layer()->GetCount(), 1);
        EXPECT_TRUE(f.ActionUndo->isEnabled());
        EXPECT_EQ(f.windowTitle(), "MainFrm");
    }
}

// Pictures the designer refuses, through the picture tool (key I) and "加载空中玫瑰": the refusal
// is shown; the drawing, its undo and redo steps and its saved state are as they were.
TEST(MainFrmTest, APictureTheDesignerRefusesIsReportedAndLeavesDrawingAndUndoAlone) {
    QTemporaryDir dir;
    std::mt19937 random(11);
    std::vector<uint8_t> noise(5000);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    // The headers of a bitmap of 9000 x 9000 at 24 bits, no pixels.
    std::vector<uint8_t> huge = {
        'B',  'M',  54, 0, 0,    0,    0, 0, 0, 0, 54, 0, 0, 0, // file header: size, pixels at 54
        40,   0,    0,  0,                                      // 40-byte header
        0x28, 0x23, 0,  0, 0x28, 0x23, 0, 0,                    // 9000 x 9000
        1,    0,    24, 0,                                      // one plane, 24 bits
    };
    huge.resize(54);
    // The picture fuzz target's seed of 2 x 44302334 at 1 bit stored top down: 62 bytes after
    // the byte that chooses the extension.
    std::vector<uint8_t> tall =
        TestFiles::ReadAll(TestFiles::Fixture("vector/picture-seeds/top-down-tall.bmp"));
    // Drops the fixture's first byte, which is not part of the picture.
    tall.erase(tall.begin());
    ASSERT_EQ(tall.size(), 62u);
    const struct {
        const char* What;
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Says;
    } pictures[] = {
        {"5000 random bytes", "noise.png", noise, "无法读取图片"},
        {"a header of 9000 x 9000", "huge.bmp", huge, "太大"},
        {"62 bytes of 2 x 44302334 stored top down", "tall.bmp", tall, "太大"},
    };
    const struct {
        const char* What;
        std::function<void(Window&)> Run;
    } commands[] = {
        {"the picture tool's key I", [](Window& w) { w.Press(Qt::Key_I); }},
        {"加载空中玫瑰", [](Window& w) { w.Frm->Command(TMainCommand::SkyRose)->trigger(); }},
    };
    // One drawing with an undo and a redo step meets every refusal in turn.
    Window w;
    TMainFrm& f = *w.Frm;
    TDesign& design = *f.Design();
    w.AddRect(10, 10);
    // Two undo steps followed by one undo leave one step on each stack, which every run checks is
    // still so.
    design.SaveUndo();
    design.SaveUndo();
    design.Undo();
    const TGraphicBase* shape = w.Layer()->GetItem(0);
    // Marked saved, so a refusal that touched the document would show up as a modified document.
    f.MarkDocumentSaved();
    for (const auto& picture : pictures) {
        const QString path = dir.filePath(QString::fromLatin1(picture.Name));
        TestFiles::WriteAll(path, picture.Bytes);
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(picture.What) + " through " + command.What);
            w.Ui.Messages.clear();
            w.Ui.FileAnswers.push_back({path});
            command.Run(w);
            ASSERT_EQ(w.Ui.Messages.size(), 1u);
            EXPECT_TRUE(w.Ui.LastText().contains(QString::fromUtf8(picture.Says)))
                << w.Ui.LastText().toStdString();
            EXPECT_EQ(w.Ui.Messages[0].Caption, QStringLiteral("错误"));
            // Every busy indication ended even though the load failed.
            EXPECT_EQ(w.Ui.BusyDepth, 0);
            ASSERT_EQ(w.Layer()->GetCount(), 1);
            // The very same shape object is still there, not a copy reloaded in its place.
            EXPECT_EQ(w.Layer()->GetItem(0), shape);
            EXPECT_EQ(design.GetUndoStack().GetCount(), 1);
            EXPECT_EQ(design.GetRedoStack().GetCount(), 1);
            EXPECT_TRUE(f.ActionUndo->isEnabled());
            EXPECT_TRUE(f.ActionRedo->isEnabled());
            EXPECT_FALSE(f.DocumentModified());
            EXPECT_TRUE(f.isVisible());
        }
    }
}

TEST(MainFrmTest, OpenExportOfAFileWithoutAnAnimationSaysSoAndKeepsTheDocument) {
    QTemporaryDir dir;
    // A player stub of 300 bytes (nothing at 252..255) and a real export of two shapes through it.
    std::vector<uint8_t> stub(300);
    for (size_t i = 0; i < stub.size(); ++i)
        stub[i] = i >= 252 && i < 256 ? 0 : uint8_t(i * 7 + 1);
    const QString stubPath = dir.filePath("player");
    TestFiles::WriteAll(stubPath, stub);
    const QString exported = dir.filePath("show.exe");
    {
        Window src;
        src.Frm->NewCanvas(320, 200, clBlack32);
        src.AddRect(10, 10);
        src.AddRect(60, 10);
        TMovieFile movie;
        src.Frm->PrepareMovieSave(movie);
        ASSERT_TRUE(SelfPlaying::Export(stubPath, exported, movie));
    }
    std::vector<uint8_t> cut = TestFiles::ReadAll(exported);
    // Dropping the last byte gives an export cut short by one byte.
    cut.pop_back();
    std::mt19937 random(7);
    std::vector<uint8_t> noise(5000);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        // Only the untouched export holds a readable animation; every other case must be refused.
        bool holdsAnimation;
    } cases[] = {
        {"random bytes", noise, false},
        {"a plain player", stub, false},
        {"an export cut short", cut, false},
        {"an empty file", {}, false},
        {"the export itself", TestFiles::ReadAll(exported), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        TMainFrm& f = *w.Frm;
        w.AddRect(100, 100);
        // Marked saved so a refusal can be checked to leave the document unmodified.
        f.MarkDocumentSaved();
        const QString path = dir.filePath("in.exe");
        TestFiles::WriteAll(path, c.bytes);
        w.Ui.FileAnswers.push_back({path});
        f.Command(TMainCommand::OpenExport)->trigger();
        if (c.holdsAnimation) {
            EXPECT_TRUE(w.Ui.Messages.empty()) << w.Ui.LastText().toStdString();
            EXPECT_EQ(f.CanvasSize(), QSize(320, 200));
            EXPECT_EQ(w.Layer()->GetCount(), 2);
            continue;
        }
        ASSERT_EQ(w.Ui.Messages.size(), 1u);
        // The message names the file by its name only, not its full path.
        EXPECT_EQ(w.Ui.LastText(), QStringLiteral("文件in.exe中没有动画"));
        // The document is as it was, with nothing to save.
        EXPECT_EQ(f.CanvasSize(), QSize(800, 600));
        EXPECT_EQ(w.Layer()->GetCount(), 1);
        EXPECT_EQ(f.windowTitle(), "MainFrm");
        EXPECT_FALSE(f.DocumentModified());
    }
}

TEST(MainFrmTest, MapToSelectedCellsNeedsOneShapePerCell) {
    Window w;
    TMainFrm& f = *w.Frm;
    TProgramFrm program;
    program.SetHostUi(&w.Ui);
    f.BindProgramFrm(program);
    // The selected cell range spans 2 rows and 3 columns, six cells, so five selected shapes do
    // not match.
    program.SelectRect = TGridRect{0, 0, 2, 1}; // 2 rows x 3 columns
    for (int i = 0; i < 5; ++i)
        w.AddRect(10 + 50 * i, 10);
    f.Design()->SelectAll();
    f.Command(TMainCommand::MapToCells)->trigger();
    ASSERT_EQ(w.Ui.Messages.size(), 1u);
    EXPECT_EQ(w.Ui.LastText(), "网格不匹配");
    // With a sixth shape the selection matches and no new message appears; the last shape goes to
    // the last cell, row 1, column 2.
    w.AddRect(300, 10);
    f.Design()->SelectAll();
    f.Command(TMainCommand::MapToCells)->trigger();
    EXPECT_EQ(w.Ui.Messages.size(), 1u);
    TGraphicBase* last = w.Layer()->GetItem(5);
    EXPECT_EQ(last->GetGridRow(), 1);
    EXPECT_EQ(last->GetGridCol(), 2);
}

TEST(MainFrmTest, DeletingTheOnlyLayerLeavesOneEmptyFirstLayer) {
    Window w;
    TMainFrm& f = *w.Frm;
    w.AddRect(10, 10);
    // Deleting the only layer does not leave the design without one: a fresh empty first layer
    // takes its place.
    f.CheckListBox1->item(0)->setSelected(true);
    f.findChild<QPushButton*>("LayerDelete")->click();
    EXPECT_EQ(f.Design()->GetControlLayer()->GetCount(), 1);
    EXPECT_EQ(w.Layer()->GetCount(), 0);
    ASSERT_EQ(f.CheckListBox1->count(), 1);
    EXPECT_EQ(f.CheckListBox1->item(0)->text(), "第1层");
    // A new layer is appended and becomes the selected list item.
    f.findChild<QPushButton*>("LayerNew")->click();
    EXPECT_EQ(f.CheckListBox1->count(), 2);
    EXPECT_TRUE(f.CheckListBox1->item(1)->isSelected());
}

// The layer list shows every drawing layer by its name and visibility, the current ones (any
// runs of them) selected and no other, and selects nothing on its own account.
TEST(MainFrmTest, LayerListSelectsTheCurrentLayersAndNoOther) {
    Window w;
    TMainFrm& f = *w.Frm;
    TControlLayer* control = f.Design()->GetControlLayer();
    // Cleared so the design holds exactly the eight layers made below.
    control->Clear();
    const std::vector<bool> current = {true, true, false, false, true, false, true, true};
    for (size_t i = 0; i < current.size(); ++i) {
        TLayer* layer = control->NewLayer(QString());
        // Layers 0, 3 and 6 are hidden and shown unchecked; the others are visible and checked.
        layer->Visible = i % 3 != 0;
    }
    for (size_t i = 0; i < current.size(); ++i)
        control->GetLayer(int(i))->Current = current[i];
    // Refreshing the list must copy each layer's current flag into the selection without changing
    // any flag.
    f.RefreshLayerList();
    ASSERT_EQ(f.CheckListBox1->count(), int(current.size()));
    for (size_t i = 0; i < current.size(); ++i) {
        QListWidgetItem* item = f.CheckListBox1->item(int(i));
        EXPECT_EQ(item->text(), QStringLiteral("第%1层").arg(i + 1));
        EXPECT_EQ(item->checkState(), i % 3 != 0 ? Qt::Checked : Qt::Unchecked) << i;
        EXPECT_EQ(item->isSelected(), current[i]) << i;
        EXPECT_EQ(control->GetLayer(int(i))->Current, current[i]) << i;
    }
}

// The right panel's page buttons are connected by their object names, which stay the same
// whatever the buttons say: each name is there once, on the button that shows its caption.
TEST(MainFrmTest, PanelButtonsHaveStableNamesBesideTheirCaptions) {
    Window w;
    const std::pair<const char*, const char*> buttons[] = {
        {"LayerNew", "新建"},
        {"LayerDelete", "删除"},
        {"LayerUp", "上浮一层"},
        {"LayerDown", "下压一层"},
        {"LayerMergeUp", "向上合并"},
        {"LayerMergeDown", "向下合并"},
        {"LineCutChoose", "选择轮廓线"},
        {"LineCutCut", "剪切线段"},
        {"RegionCutChoose", "选择区域图元"},
        {"RegionCutCut", "剪切"},
        {"MoveApply", nullptr},
        {"MoveCopies", nullptr},
        {"ConcentricCopy", nullptr},
        {"RotateApply", nullptr},
        {"RotateCopies", nullptr},
        {"MirrorApply", nullptr},
        {"MirrorCopies", nullptr},
    };
    for (const auto& [name, caption] : buttons) {
        // Each name must occur exactly once; names paired with no caption are only checked for
        // that.
        const QList<QPushButton*> found = w.Frm->findChildren<QPushButton*>(QString::fromUtf8(name));
        ASSERT_EQ(found.size(), 1) << name;
        if (caption) {
            EXPECT_EQ(found.front()->text(), QString::fromUtf8(caption)) << name;
        }
    }
}

TEST(MainFrmTest, DoubleClickOpensThePropertySheetOnlyWithASelection) {
    Window w;
    TMainFrm& f = *w.Frm;
    TPropertyFrm property(&f);
    f.BindPropertyFrm(property);
    int shown = 0;
    // Counts how often the property sheet itself is shown; every dialog is rejected.
    f.DialogHook = [&](QDialog& d) {
        shown += &d == &property;
        return int(QDialog::Rejected);
    };
    TGraphicBase* shape = w.AddRect(100, 100);
    const QPoint p = w.View(120, 120);
    // With nothing selected the double click goes to the editing engine instead and no sheet is
    // shown.
    w.Mouse(QEvent::MouseButtonDblClick, p);
    w.Mouse(QEvent::MouseButtonRelease, p);
    EXPECT_EQ(shown, 0) << "nothing selected: the press goes to the engine";
    f.Design()->SelectOnly(shape);
    w.Mouse(QEvent::MouseButtonDblClick, p);
    w.Mouse(QEvent::MouseButtonRelease, p);
    EXPECT_EQ(shown, 1);
    // The property command shows the same sheet as the double click.
    f.Command(TMainCommand::Property)->trigger();
    EXPECT_EQ(shown, 2);
}

TEST(MainFrmTest, ExtractPictureKeepsAlphaInPngAndDropsItInBmp) {
    Window w;
    TMainFrm& f = *w.Frm;
    auto picture = std::make_unique<TGraphicBitmap>(f.Design()->GetControlLayer()->LayerCollection);
    TPictureBitmap pixels(2, 1);
    // Pixel 0 is half-transparent red and pixel 1 opaque green.
    pixels.SetPixel(0, 0, 0x80FF0000);
    pixels.SetPixel(1, 0, 0xFF00FF00);
    picture->SetPicture(pixels);
    TLayer* layer = w.Layer();
    TGraphicBase* shape = layer->GetItem(layer->Add(std::move(picture)));
    w.AddRect(100, 100);

    const QString png = w.Dir.filePath("p.png"), bmp = w.Dir.filePath("p.bmp");
    w.Ui.FileAnswers.push_back({png});
    f.Design()->SelectAll();
    // With two shapes selected nothing is extracted and no file is asked for, so the queued PNG
    // answer is still waiting for the next command.
    f.Command(TMainCommand::ExtractPicture)->trigger();
    EXPECT_FALSE(QFile::exists(png)) << "two shapes selected";
    f.Design()->SelectOnly(shape);
    f.Command(TMainCommand::ExtractPicture)->trigger();
    const QImage a(png);
    ASSERT_EQ(a.size(), QSize(2, 1));
    EXPECT_EQ(qAlpha(a.pixel(0, 0)), 0x80);
    EXPECT_EQ(qRed(a.pixel(0, 0)), 0xFF);
    EXPECT_EQ(a.pixel(1, 0), 0xFF00FF00u);
    w.Ui.FileAnswers.push_back({bmp});
    f.Command(TMainCommand::ExtractPicture)->trigger();
    const QImage b(bmp);
    ASSERT_EQ(b.size(), QSize(2, 1));
    // BMP output drops alpha, so the opaque pixel keeps its colour while the image has no alpha
    // channel.
    EXPECT_FALSE(b.hasAlphaChannel());
    EXPECT_EQ(b.pixel(1, 0), 0xFF00FF00u);
}

TEST(MainFrmTest, F6PlaysTheDesignersDrawingThroughTheGridEditor) {
    Window w;
    TMainFrm& f = *w.Frm;
    TProgramFrm program;
    program.SetHostUi(&w.Ui);
    TPlayFrm play;
    play.BindProgramFrm(program);
    f.BindProgramFrm(program);
    f.BindPlayFrm(play);
    EXPECT_EQ(f.Play->shortcut(), QKeySequence(Qt::Key_F6));
    f.Play->trigger();
    // An empty drawing gets a warning instead of playback, yet the play window is still bound to
    // the designer's layers and canvas size.
    EXPECT_EQ(w.Ui.LastText(), "请先添加图元") << "empty drawing: the designer warns";
    EXPECT_EQ(play.GetControlLayer(), f.Design()->GetControlLayer());
    EXPECT_EQ(play.GetCanvasSize(), QSize(800, 600));
}

TEST(MainFrmTest, StatusFindsTheShapeUnderTheMouseOnACentredCanvasAfterItsBoundsWereRead) {
    Window w;
    TMainFrm& f = *w.Frm;
    // A canvas smaller than the view is centred, so canvas point (0,0) is not at view point (0,0).
    f.NewCanvas(200, 150, clBlack32); // smaller than the view: centred, the view shifted
    TGraphicBase* shape = w.AddRect(20, 20, 1, 2, 0);
    f.DesignView->SyncCollection();
    ASSERT_NE(w.View(0, 0), QPoint(0, 0));
    // The bounds are read once before the mouse moves; the status must still find the shape under
    // the pointer.
    TFixedRect bounds;
    shape->GetBounds(bounds);
    w.Mouse(QEvent::MouseMove, w.View(40, 40) + QPoint(1, 1), Qt::NoButton);
    // Stored row 1, column 2 and grid layer 0 show counted from 1.
    EXPECT_EQ(f.PanelText(3), "行数:2,列数:3 层号:1");
}

TEST(MainFrmTest, AReopenedMovieShowsItsGridProgramInTheGridEditor) {
    Window w;
    TMainFrm& f = *w.Frm;
    TProgramFrm program;
    program.SetHostUi(&w.Ui);
    f.BindProgramFrm(program);
    // A 2 x 3 program of two beats with its wiring defined.
    TFrameDataLayer* grid = program.Engine->NewLayer(2, 3);
    // Two beats, each with one cell set at row 1, column 2, red in the first and green in the
    // second.
    for (const TCellRGB cell : {TCellRGB{100, 0, 0}, TCellRGB{0, 100, 0}}) {
        auto beat = TFrameData::Create(2, 3);
        beat->SetRaw(1, 2, cell);
        grid->CurrentSection()->Add(std::move(beat));
    }
    grid->Wiring.Add(std::make_unique<TLineData>());
    w.AddRect(10, 10, 1, 2);
    const QString path = w.Dir.filePath("show.ctl");
    w.Ui.FileAnswers.push_back({path});
    f.Command(TMainCommand::Save)->trigger();

    // A running session with another grid and the grid editor's own playback on.
    program.Engine->Layers.FreeAll();
    program.Engine->NewLayer(7, 7);
    program.ToolButton5Click();
    // The session's changed grid is dropped without saving.
    w.Ui.Answers.push_back(TMsgResult::No);
    w.Ui.FileAnswers.push_back({path});
    f.Command(TMainCommand::Open)->trigger();
    TFrameDataLayer* opened = program.CurrentLayer();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Rows(), 2);
    EXPECT_EQ(opened->Cols(), 3);
    EXPECT_EQ(opened->Wiring.Count(), 1);
    // The grid editor shows the first beat of the reopened program, with its red cell at row 1,
    // column 2.
    EXPECT_EQ(program.BeatLayer->ShownFrame(), opened->CurrentSection()->GetFrame(0));
    EXPECT_EQ(program.BeatLayer->ShownFrame()->GetRaw(1, 2), (TCellRGB{100, 0, 0}));
    EXPECT_FALSE(program.Timer1->isActive()) << "the editor's playback stops with the old program";
}

TEST(MainFrmTest, DeletingAGridLayerTellsTheDesignersShapes) {
    Window w;
    TMainFrm& f = *w.Frm;
    TProgramFrm program;
    program.SetHostUi(&w.Ui);
    f.BindProgramFrm(program);
    for (int i = 0; i < 3; ++i)
        program.Engine->NewLayer(2, 2);
    // One shape on grid layer 0 and one on grid layer 2 of the three layers made above.
    TGraphicBase* onFirst = w.AddRect(10, 10, 0, 0, 0);
    TGraphicBase* onThird = w.AddRect(60, 10, 0, 0, 2);
    TFrameLayerFrm dialog(&program);
    dialog.Refresh();
    dialog.ListBox1->item(0)->setSelected(true);
    // Deleting grid layer 0 shifts the later layers down by one, so the shape on layer 2 now names
    // layer 1, while the shape on the deleted layer loses its cell mapping.
    dialog.DeleteClick();
    EXPECT_EQ(program.Engine->LayerCount(), 2);
    EXPECT_EQ(onThird->GetDataLayer(), 1) << "the shape follows its grid layer";
    EXPECT_EQ(onFirst->GetGridRow(), -1) << "the shape of the removed layer is unmapped";
}
