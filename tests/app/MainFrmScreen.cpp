// Under a real X server: the designer driven as a user drives it, from drawing with the mouse through
// saving, reopening, exporting, switching windows and what reaches the screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include "platform/ScriptedHostUi.h"
#include "platform/ui/ImgView.h"
#include "studio/app/MainUnit.h"
#include "studio/app/NewMovieUnit.h"
#include "studio/app/PlayUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/app/PropertyUnit.h"
#include "studio/vector/Design.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/RubberBand.h"
#include "studio/vector/SelfPlaying.h"
#include "support/TestFiles.h"

namespace {

// Runs the event loop the given number of rounds with a 20 ms pause after each, so the default ten
// rounds give the real X server about 200 ms to map windows, deliver queued updates and paint
// before a test looks at the result.
void Settle(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// The designer with its grid editor, play window and property sheet, bound as at start-up.
struct Studio {
    // Holds this designer's own settings file, so no test reads or writes settings left by another
    // run; declared first, it is destroyed last, after every window.
    QTemporaryDir Dir;
    // Answers the designer's file dialogs from the FileAnswers queue and its questions from
    // Answers, and records each message it is asked to show in Messages.
    ScriptedHostUi Ui;
    std::unique_ptr<TMainFrm> Frm;
    std::unique_ptr<TProgramFrm> Program;
    std::unique_ptr<TPlayFrm> PlayWin;
    std::unique_ptr<TPropertyFrm> Property;
    // Consulted by DialogHook for every modal dialog; while it is empty every dialog is rejected,
    // so tests set it just before one command and clear it straight after.
    std::function<int(QDialog&)> OnDialog;

    // Binds the play window to the grid editor before the designer binds both, then shows the
    // designer and lets it settle, so the first test step meets a painted, laid-out window.
    Studio() {
        Frm = std::make_unique<TMainFrm>();
        // Points settings into the temporary directory instead of the user's configuration.
        Frm->OpenSettings = [this] {
            return std::make_unique<QSettings>(Dir.filePath("VexoShow.conf"), QSettings::IniFormat);
        };
        Frm->SetHostUi(&Ui);
        Program = std::make_unique<TProgramFrm>();
        Program->SetHostUi(&Ui);
        PlayWin = std::make_unique<TPlayFrm>();
        PlayWin->BindProgramFrm(*Program);
        PlayWin->SetHostUi(&Ui);
        Frm->BindProgramFrm(*Program);
        Frm->BindPlayFrm(*PlayWin);
        Property = std::make_unique<TPropertyFrm>(Frm.get());
        Frm->BindPropertyFrm(*Property);
        // The designer always counts as the active window here, so commands that only act while it
        // is active, such as select all, take effect.
        Frm->ActiveForm = [this]() -> QWidget* { return Frm.get(); };
        // Context menus are swallowed, so a right click never opens a modal menu that would block
        // the test.
        Frm->PopupHook = [](QMenu&, const QPoint&) {};
        Frm->DialogHook = [this](QDialog& d) { return OnDialog ? OnDialog(d) : int(QDialog::Rejected); };
        // Large enough for the viewport to take the canvas points the tests click at scale 1 and
        // at 0.5.
        Frm->resize(1100, 850);
        Frm->show();
        Settle();
    }
    ~Studio() {
        // The order of the program's own ending: the sheet, the play window, the grid editor, then
        // the designer.
        Property.reset();
        PlayWin.reset();
        Program.reset();
        Frm.reset();
    }

    QWidget* Viewport() const { return Frm->ImgView->viewport(); }
    // Maps a canvas point to the viewport point that shows it, so every click and drag follows the
    // current zoom and scroll position.
    QPoint View(int x, int y) const { return Frm->ImgView->BitmapToViewPoint(QPointF(x, y)); }
    TDesign& D() const { return *Frm->Design(); }
    TLayer* Layer() const { return D().GetCurrentLayer(); }

    // A press or move keeps the button in the held set and a release holds none; a move reports no
    // button of its own but passes the held set, so a move sent with LeftButton is a drag and one
    // sent with NoButton is a hover.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(p), Viewport()->mapToGlobal(QPointF(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
        QApplication::sendEvent(Viewport(), &e);
    }
    // Hovers at the start, presses, then moves in four equal steps before releasing; from (0,0) to
    // (100,40) the moves land at (25,10), (50,20), (75,30) and (100,40), giving tools several
    // intermediate points as a real drag would.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Mouse(QEvent::MouseMove, from, Qt::NoButton, mods);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
        for (int i = 1; i <= 4; ++i)
            Mouse(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton, mods);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, mods);
    }
    // Hovers first so tools that track the pointer position see where the press happens.
    void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Mouse(QEvent::MouseMove, p, Qt::NoButton, mods);
        Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, mods);
        Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, mods);
    }
    // Sends both press and release to the image view itself, not its viewport, which is where the
    // designer listens for keys.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(Frm->ImgView, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(Frm->ImgView, &up);
    }
    // Fires the command's action exactly as its menu item or shortcut would.
    void Trigger(TMainCommand id) { Frm->Command(id)->trigger(); }
};

QRect Bounds(TGraphicBase* shape) {
    QRect r;
    shape->GetBoundsRect(r);
    return r;
}

// What a shape is, for comparing a drawing with its reopened copy.
struct ShapeFacts {
    std::string Kind;
    QRect Box;
    uint32_t Pen, Brush;
    int Row, Col, Layer;
    bool operator==(const ShapeFacts&) const = default;
};

// Lists shapes in layer order, so comparing two lists also checks that the stacking order
// survived.
std::vector<ShapeFacts> Facts(TLayer* layer) {
    std::vector<ShapeFacts> out;
    for (int i = 0; i < layer->GetCount(); ++i) {
        TGraphicBase* s = layer->GetItem(i);
        out.push_back({typeid(*s).name(), Bounds(s), s->GetPenColor(), s->GetBrushColor(), s->GetGridRow(),
                       s->GetGridCol(), s->GetDataLayer()});
    }
    return out;
}

// Grabs the whole screen and reads the pixel under the viewport point, dropping alpha; when the
// grab yields no image it returns 0.
QRgb ScreenPixel(QWidget* viewport, QPoint viewPoint) {
    const QPoint global = viewport->mapToGlobal(viewPoint);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (shot.isNull()) return 0;
    return shot.pixel(global) & 0xFFFFFF;
}

} // namespace

TEST(MainFrmScreen, DrawEditSaveReopenExportSwitchAndShow) {
    Studio s;
    TMainFrm& f = *s.Frm;
    // A fresh designer starts on an 800 x 600 canvas at scale 1, so view and canvas distances are
    // equal in the steps below.
    ASSERT_EQ(f.CanvasSize(), QSize(800, 600));

    // ---- drawing with the mouse
    f.SBRect->click();
    // The drawn bounds may differ from the dragged points by one or two pixels of rounding between
    // view and canvas.
    s.Drag(s.View(100, 100), s.View(200, 160));
    ASSERT_EQ(s.Layer()->GetCount(), 1);
    TGraphicBase* rect = s.Layer()->GetItem(0);
    EXPECT_NEAR(Bounds(rect).left(), 100, 1);
    EXPECT_NEAR(Bounds(rect).right(), 200, 2);

    f.SBEllipse->click();
    s.Drag(s.View(300, 100), s.View(380, 180));
    ASSERT_EQ(s.Layer()->GetCount(), 2);

    f.SBLine->click();
    s.Drag(s.View(100, 300), s.View(250, 350));
    ASSERT_EQ(s.Layer()->GetCount(), 3);

    f.SBPolyGon->click();
    s.Drag(s.View(500, 300), s.View(580, 380));
    ASSERT_EQ(s.Layer()->GetCount(), 4);
    // Drawing with the mouse records undo steps, unlike shapes added directly to a layer.
    EXPECT_TRUE(f.ActionUndo->isEnabled());

    // ---- select with the pointer and move with the frame
    // An unfilled shape is hit on its outline.
    f.SBPointer->click();
    const QRect before = Bounds(rect);
    const QPoint edge = s.View(before.left(), 110); // not the side's middle handle
    s.Click(edge);
    ASSERT_EQ(s.D().GetSelectionList().size(), 1u);
    EXPECT_EQ(s.D().GetSelectionList().front(), rect);
    // At scale 1 the view offset (30,20) moves the shape by the same canvas offset.
    s.Drag(edge, edge + QPoint(30, 20));
    EXPECT_EQ(Bounds(rect).topLeft(), before.topLeft() + QPoint(30, 20));

    // ---- rotate by a corner of the frame
    f.SBRatote->click();
    // Switching to rotate mode keeps the selection, so the frame is already bound to the rectangle
    // and its handles can be grabbed.
    TRubberBandHelper* frame = s.D().GetRubberBand();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->IsBound());
    // Grabs a point outside the top-right corner handle, 20 pixels right and 20 up.
    const QPoint corner = frame->HandlePoint(fzTopRight) + QPoint(20, -20);
    s.Drag(corner, corner + QPoint(40, 40));
    EXPECT_NE(rect->Angle, 0.0f);
    // One undo step removes only the rotation; the earlier move is a step of its own and stays.
    s.Trigger(TMainCommand::Undo); // undo the rotation
    Settle(1);
    f.SBPointer->click();
    ASSERT_EQ(s.Layer()->GetCount(), 4);
    EXPECT_EQ(s.Layer()->GetItem(0)->Angle, 0.0f);
    EXPECT_EQ(Bounds(s.Layer()->GetItem(0)).topLeft(), before.topLeft() + QPoint(30, 20))
        << "the undone rotation keeps the move";
    // Kept to prove that grouping followed by ungrouping leaves every shape as it was.
    const std::vector<ShapeFacts> beforeGroup = Facts(s.Layer());

    // ---- group and ungroup, undo and redo
    f.ActionSelectAll->trigger();
    EXPECT_EQ(s.D().GetSelectionList().size(), 4u);
    // Grouping the four selected shapes leaves a single group as the layer's only item.
    s.Trigger(TMainCommand::Group);
    ASSERT_EQ(s.Layer()->GetCount(), 1);
    EXPECT_NE(dynamic_cast<TGroup*>(s.Layer()->GetItem(0)), nullptr);
    s.Trigger(TMainCommand::Undo);
    EXPECT_EQ(s.Layer()->GetCount(), 4);
    s.Trigger(TMainCommand::Redo);
    ASSERT_EQ(s.Layer()->GetCount(), 1);
    f.ActionSelectAll->trigger();
    s.Trigger(TMainCommand::Ungroup);
    ASSERT_EQ(s.Layer()->GetCount(), 4);
    EXPECT_EQ(Facts(s.Layer()), beforeGroup) << "grouping and ungrouping keep every shape";
    Settle(1);

    // ---- a grid cell through the property sheet (a grid program of 1 row x 2 columns)
    s.Program->ReplaceLayer = true;
    ASSERT_TRUE(s.Program->OpenGridFiles({TestFiles::Fixture("tol/two_beats_1x2.tol")}));
    f.SBPointer->click();
    s.D().ClearSelection();
    // The click selects exactly one shape at the centre of the first shape's bounds, which need
    // not be that shape, so the mapped shape is taken from the selection list.
    TGraphicBase* first = s.Layer()->GetItem(0);
    s.Click(s.View(Bounds(first).center().x(), Bounds(first).center().y()));
    ASSERT_EQ(s.D().GetSelectionList().size(), 1u);
    TGraphicBase* mapped = s.D().GetSelectionList().front();
    // The sheet's spin boxes count from 1 while the shape stores from 0: row 1, column 2 and grid
    // layer 1 become row 0, column 1 and grid layer 0.
    s.OnDialog = [&](QDialog& d) {
        if (&d != s.Property.get()) return int(QDialog::Rejected);
        s.Property->SpinEditRow->setValue(1);
        s.Property->SpinEditCol->setValue(2);
        s.Property->SpinEdit6->setValue(1);
        s.Property->Button2->click();
        return d.result();
    };
    s.Trigger(TMainCommand::Property);
    // Cleared so any later dialog is rejected rather than answered by this script.
    s.OnDialog = nullptr;
    EXPECT_EQ(mapped->GetGridRow(), 0);
    EXPECT_EQ(mapped->GetGridCol(), 1);
    EXPECT_EQ(mapped->GetDataLayer(), 0);

    // ---- save, a new drawing, open again
    const std::vector<ShapeFacts> drawn = Facts(s.Layer());
    const QString ctl = s.Dir.filePath("show.ctl");
    // The save dialog takes its path from this queued answer.
    s.Ui.FileAnswers.push_back({ctl});
    s.Trigger(TMainCommand::Save);
    ASSERT_TRUE(QFileInfo::exists(ctl));

    // Answers the new-drawing dialog with a 640 x 480 canvas and accepts it through its OK
    // handler.
    s.OnDialog = [&](QDialog& d) {
        auto* dialog = dynamic_cast<TNewMovieFrm*>(&d);
        if (!dialog) return int(QDialog::Rejected);
        dialog->WidthEdit->setText("640");
        dialog->HeightEdit->setText("480");
        dialog->BtnOKClick();
        return d.result();
    };
    s.Trigger(TMainCommand::New);
    s.OnDialog = nullptr;
    EXPECT_EQ(f.CanvasSize(), QSize(640, 480));
    EXPECT_EQ(s.Layer()->GetCount(), 0);
    // A new drawing starts with nothing to undo.
    EXPECT_FALSE(f.ActionUndo->isEnabled());

    s.Ui.FileAnswers.push_back({ctl});
    s.Trigger(TMainCommand::Open);
    EXPECT_EQ(f.CanvasSize(), QSize(800, 600));
    EXPECT_EQ(Facts(s.Layer()), drawn);
    // Opening puts the file name into the window title.
    EXPECT_EQ(f.windowTitle(), "动画设计[show.ctl]");

    // ---- a self-playing file out and back in
    const QString stub = SelfPlaying::DefaultStubPath();
    bool ownStub = false;
    if (!QFileInfo::exists(stub)) {
        QFile out(stub);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(256, '\x5A').replace(252, 4, QByteArray(4, '\0')));
        ownStub = true;
    }
    const QString exe = s.Dir.filePath("show.exe");
    s.Ui.FileAnswers.push_back({exe});
    s.Trigger(TMainCommand::Export);
    // Removed before the assertion, so a failing export still leaves no written stub behind.
    if (ownStub) QFile::remove(stub);
    ASSERT_TRUE(QFileInfo::exists(exe));
    // With no dialog script the new-drawing dialog is rejected, so the canvas is emptied directly
    // instead.
    s.Trigger(TMainCommand::New); // rejected: nothing changes
    f.NewCanvas(320, 200, clBlack32);
    ASSERT_EQ(s.Layer()->GetCount(), 0);
    s.Ui.FileAnswers.push_back({exe});
    // Reads the drawing back out of the exported file: same canvas size and same shapes as the
    // saved document.
    s.Trigger(TMainCommand::OpenExport);
    EXPECT_EQ(f.CanvasSize(), QSize(800, 600));
    EXPECT_EQ(Facts(s.Layer()), drawn);

    // ---- F11 to the grid editor and back, F6 play and back
    EXPECT_EQ(f.ActionWangge->shortcut(), QKeySequence(Qt::Key_F11));
    f.ActionWangge->trigger();
    Settle();
    EXPECT_TRUE(s.Program->isVisible());
    emit s.Program->ShowDesigner();
    Settle();
    EXPECT_TRUE(f.isVisible());
    // Cleared so only messages raised by starting playback are counted; with shapes on the canvas
    // playing raises none.
    s.Ui.Messages.clear();
    EXPECT_EQ(f.Play->shortcut(), QKeySequence(Qt::Key_F6));
    f.Play->trigger();
    Settle();
    EXPECT_TRUE(s.PlayWin->isVisible());
    EXPECT_TRUE(s.Ui.Messages.empty()) << s.Ui.LastText().toStdString();
    Settle(10);
    s.PlayWin->BackToDesign->click();
    Settle();
    EXPECT_FALSE(s.PlayWin->isVisible());
    EXPECT_TRUE(f.isVisible());
    // The grid editor is hidden and the designer raised so the screen grab below sees the designer
    // on top.
    s.Program->hide();
    f.raise();
    f.activateWindow();
    Settle();

    // ---- what reaches the screen: a filled shape's colour on the canvas, the checkerboard around
    f.SBPointer->click();
    // At half scale the whole 800-pixel-wide canvas and the area beyond it, such as canvas x 900,
    // fit inside the viewport.
    f.SetViewScale(0.5);
    Settle();
    TGraphicBase* box = nullptr;
    // Takes the last ellipse in layer order, the topmost, so no other shape covers its centre.
    for (int i = 0; i < s.Layer()->GetCount(); ++i)
        if (dynamic_cast<TEllipse*>(s.Layer()->GetItem(i))) box = s.Layer()->GetItem(i);
    ASSERT_NE(box, nullptr);
    s.D().SelectOnly(box);
    // The handler is called directly after checking the box; choosing foreground index 3
    // afterwards must set the selected ellipse's brush to that colour.
    f.CheckBox1->setChecked(true);
    f.CheckBox1Click();
    f.ColorGrid1->SetForegroundIndex(3);
    const uint32_t win = f.ColorGrid1->ForegroundColor();
    // The stored colour keeps red in its low byte and the screen pixel keeps it in the high byte,
    // so the bytes are swapped: a stored 0x00FF8040 becomes the screen colour 0x4080FF.
    const QRgb expected = qRgb(int(win & 0xFF), int((win >> 8) & 0xFF), int((win >> 16) & 0xFF)) & 0xFFFFFF;
    EXPECT_EQ(box->GetBrushColor(), win);
    // Deselected so the selection frame cannot cover the sampled pixel; the redraw and longer
    // settle let the paint reach the screen.
    s.D().ClearSelection();
    f.RedrawCanvas();
    Settle(20);
    const QRect b = Bounds(box);
    EXPECT_EQ(ScreenPixel(s.Viewport(), s.View(b.center().x(), b.center().y())), expected);
    // Canvas point (790,20) lies away from every drawn shape, so it shows the black background.
    EXPECT_EQ(ScreenPixel(s.Viewport(), s.View(790, 20)), 0x000000u) << "the canvas";
    const QRgb outside = ScreenPixel(s.Viewport(), s.View(900, 100));
    // Beyond the canvas the view shows its checkerboard, whose squares may be either grey or white
    // at this point.
    EXPECT_TRUE(outside == 0xBFBFBF || outside == 0xB0B0B0 || outside == 0xFFFFFF) << std::hex << outside;
}

TEST(MainFrmScreen, ZoomedAndScrolledViewDrawsSelectsCopiesAndDeletesWhereTheMouseIs) {
    Studio s;
    TMainFrm& f = *s.Frm;
    // A canvas much larger than the view, zoomed to 2 and scrolled, so canvas and view coordinates
    // differ by both scale and offset.
    f.NewCanvas(2000, 1500, clBlack32);
    f.SetViewScale(2.0);
    f.ImgView->horizontalScrollBar()->setValue(300);
    f.ImgView->verticalScrollBar()->setValue(200);
    Settle();

    f.SBRect->click();
    const QPoint a = s.View(200, 150), b = s.View(260, 190);
    // Both drag points must fall inside the viewport, or the events would miss the canvas.
    ASSERT_TRUE(s.Viewport()->rect().contains(a) && s.Viewport()->rect().contains(b));
    s.Drag(a, b);
    ASSERT_EQ(s.Layer()->GetCount(), 1);
    TGraphicBase* rect = s.Layer()->GetItem(0);
    // The bounds come out in canvas units, proving the drag went through the zoom and scroll
    // mapping.
    EXPECT_NEAR(Bounds(rect).left(), 200, 1);
    EXPECT_NEAR(Bounds(rect).top(), 150, 1);
    EXPECT_NEAR(Bounds(rect).width(), 60, 2);

    f.SBPointer->click();
    s.D().ClearSelection();
    // A selection rectangle around the shape, in view points.
    s.Drag(s.View(190, 140), s.View(280, 200));
    ASSERT_EQ(s.D().GetSelectionList().size(), 1u);
    // At scale 2 each canvas pixel covers two view pixels each way, so one extra view pixel stays
    // on canvas point (200,160).
    s.Mouse(QEvent::MouseMove, s.View(200, 160) + QPoint(1, 1), Qt::NoButton);
    EXPECT_EQ(f.PanelText(1), "X:200,Y:160");

    // Paste adds a copy, delete removes one shape, and undo brings the deleted shape back.
    s.Trigger(TMainCommand::Copy);
    s.Trigger(TMainCommand::Paste);
    EXPECT_EQ(s.Layer()->GetCount(), 2);
    s.Trigger(TMainCommand::Delete);
    EXPECT_EQ(s.Layer()->GetCount(), 1);
    s.Trigger(TMainCommand::Undo);
    EXPECT_EQ(s.Layer()->GetCount(), 2);
    // Repaints once more so painting after the undo is exercised at this zoom and scroll position.
    f.RedrawCanvas();
    Settle(5);
}

TEST(MainFrmScreen, ClosingTheDesignerWhilePlayingEndsCleanlyAndTheShapesDrawAgain) {
    Studio s;
    TMainFrm& f = *s.Frm;
    f.SBEllipse->click();
    s.Drag(s.View(100, 100), s.View(200, 180));
    ASSERT_EQ(s.Layer()->GetCount(), 1);
    s.Program->ReplaceLayer = true;
    // A grid program is loaded so playback has a program to run alongside the drawing.
    ASSERT_TRUE(s.Program->OpenGridFiles({TestFiles::Fixture("tol/two_beats_1x2.tol")}));
    f.Play->trigger();
    Settle(10);
    ASSERT_TRUE(s.PlayWin->isVisible());
    EXPECT_TRUE(s.PlayWin->Frames.Playing);
    // The unsaved drawing and program are dropped.
    s.Ui.Answers.push_back(TMsgResult::No);
    // Closing the designer must hide the play window and stop its playback.
    f.close();
    Settle();
    EXPECT_FALSE(s.PlayWin->isVisible());
    EXPECT_FALSE(s.PlayWin->Frames.Playing);
    // Back in the designer the shapes are hit and drawn through the view again.
    f.show();
    Settle();
    f.SBPointer->click();
    // A selection rectangle enclosing the ellipse selects it, so hit testing through the view
    // works after the window is shown again.
    s.Drag(s.View(90, 90), s.View(210, 190));
    EXPECT_EQ(s.D().GetSelectionList().size(), 1u);
}
