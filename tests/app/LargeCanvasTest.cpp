// Large drawings stay usable: the play window's stop button takes effect while a beat is still being
// drawn, a message box up meanwhile can be answered, a canvas larger than the window is shown
// scaled down whole, and opening a movie keeps the busy cursor up until the designer has taken its
// canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/ScriptedHostUi.h"
#include "platform/ui/QtHostUi.h"
#include "studio/app/MainUnit.h"
#include "studio/app/PlayUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/Design.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"

namespace {

constexpr TFixed One = 65536;
constexpr int kSquares = 40;

// A grid layer of one row of `cols` cells; the beats light every cell alike.
std::unique_ptr<TFrameDataLayer> Cells(int cols, const std::vector<TCellRGB>& beats) {
    auto cells = std::make_unique<TFrameDataLayer>();
    cells->SetRows(1);
    cells->SetCols(cols);
    auto section = std::make_unique<TSection>();
    for (const TCellRGB& c : beats) {
        auto frame = TFrameData::Create(1, cols);
        for (int i = 0; i < cols; ++i)
            frame->SetRaw(0, i, c);
        section->Add(std::move(frame));
    }
    cells->AddSection(std::move(section));
    return cells;
}

// A filled square mapped to cell (0, col).
std::unique_ptr<TRectangle> Square(QRect r, int col) {
    auto shape = std::make_unique<TRectangle>();
    shape->SetBounds(
        TFixedRect{r.left() * One, r.top() * One, (r.right() + 1) * One, (r.bottom() + 1) * One});
    shape->SetFilled(true);
    shape->SetDataLayer(0);
    shape->SetGridRow(0);
    shape->SetGridCol(col);
    return shape;
}

// A row of 10 x 10 squares, square i mapped to cell (0, i); the beats light every cell alike.
struct Row {
    TControlLayer control;
    TFrameDataLayers grid;
    ScriptedHostUi ui;
    TPlayFrm frm;
    std::vector<TGraphicBase*> squares;
    bool designerAsked = false;

    explicit Row(const std::vector<TCellRGB>& beats) {
        frm.SetHostUi(&ui);
        TLayer* layer = control.NewLayer(QString());
        for (int i = 0; i < kSquares; ++i)
            squares.push_back(layer->GetItem(layer->Add(Square(QRect(i * 10, 0, 10, 10), i))));
        grid.Add(Cells(kSquares, beats));
        QObject::connect(&frm, &TPlayFrm::ShowDesigner, [this] { designerAsked = true; });
        frm.StartPlayback(&control, &grid, QSize(kSquares * 10, 10));
        // Every shape drawn lets the waiting events through.
        frm.PumpEveryMs = 0;
    }
    // Which squares show the colour (red, green or blue channel lit alone).
    int Showing(TColor32 colour) const {
        int n = 0;
        for (int i = 0; i < kSquares; ++i)
            n += frm.Frames.DemoBitmap.Pixel(i * 10 + 5, 5) == colour;
        return n;
    }
};

// A click of the left button, posted: it reaches the button only when events are handled.
void PostClick(QWidget* w) {
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, p, w->mapToGlobal(p),
                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, p, w->mapToGlobal(p),
                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

const TCellRGB Red{127, 0, 0}, Green{0, 127, 0}, Blue{0, 0, 127};
constexpr TColor32 RedPixel = 0xFFFF0000u, GreenPixel = 0xFF00FF00u, BluePixel = 0xFF0000FFu;

} // namespace

TEST(LargeCanvas, StopTakesEffectWhileABeatIsBeingDrawn) {
    Row s({Red, Green, Blue});
    ASSERT_TRUE(s.frm.Frames.Playing);
    ASSERT_EQ(s.Showing(RedPixel), kSquares);

    // The stop button is clicked while beat 1 is drawn; a click on "返回设计区" at the same time is
    // held back, since it would act on a drawing in the middle of a beat.
    PostClick(s.frm.BitBtn1);
    PostClick(s.frm.BackToDesign);
    s.frm.Timer1Timer();
    EXPECT_FALSE(s.frm.Timer1->isActive());
    EXPECT_EQ(s.frm.BitBtn1->text(), QStringLiteral("播放"));
    EXPECT_FALSE(s.designerAsked);
    EXPECT_TRUE(s.frm.Frames.Playing);
    // The beat was abandoned after the first square: no further square of it was drawn, and the
    // position stays on the beat shown.
    EXPECT_EQ(s.Showing(GreenPixel), 1);
    EXPECT_EQ(s.frm.ScrollBar1->value(), 1);
    EXPECT_EQ(s.frm.Label1->text(), QStringLiteral("当前帧数 1    "));
    // The window still shows beat 0 whole.
    s.frm.repaint();
    EXPECT_EQ(s.Showing(RedPixel), kSquares);

    // Played again, the beats follow on from the one shown.
    s.frm.BitBtn1Click();
    EXPECT_TRUE(s.frm.Timer1->isActive());
    s.frm.Timer1Timer();
    EXPECT_EQ(s.frm.ScrollBar1->value(), 2);
    EXPECT_EQ(s.Showing(GreenPixel), kSquares);
    s.frm.Timer1Timer();
    EXPECT_EQ(s.frm.ScrollBar1->value(), 3);
    EXPECT_EQ(s.Showing(BluePixel), kSquares);
    s.frm.BitBtn1Click();

    // A new playback of a program of two beats, stopped while its first beat is drawn, stands on
    // its own first position and shows its own beat 0, not the position 3 the last one stopped at.
    TFrameDataLayers two;
    two.Add(Cells(kSquares, {Green, Red}));
    PostClick(s.frm.BitBtn1);
    s.frm.StartPlayback(&s.control, &two, QSize(kSquares * 10, 10));
    EXPECT_FALSE(s.frm.Timer1->isActive());
    EXPECT_EQ(s.frm.ScrollBar1->maximum(), 2);
    EXPECT_EQ(s.frm.ScrollBar1->value(), 1);
    EXPECT_EQ(s.frm.Label1->text(), QStringLiteral("当前帧数 1    "));
    s.frm.repaint();
    EXPECT_EQ(s.Showing(GreenPixel), kSquares);
    s.frm.StopPlayback();
}

TEST(LargeCanvas, ClosingWhileABeatIsDrawnGivesTheShapesBackAfterIt) {
    Row s({Red, Green});
    QCoreApplication::postEvent(&s.frm, new QCloseEvent);
    s.frm.Timer1Timer();
    EXPECT_FALSE(s.frm.Timer1->isActive());
    EXPECT_FALSE(s.frm.Frames.Playing);
    for (TGraphicBase* shape : s.squares) {
        EXPECT_TRUE(shape->ViewMapped);
        EXPECT_TRUE(shape->LiveDraw);
        EXPECT_FALSE(shape->Graphics->UseCache);
    }
    EXPECT_EQ(s.grid.GetLayer(0)->FrameList.Count(), 0);
}

namespace {

// Answers the modal box that is up with a posted click on one of its buttons, as soon as the event
// loop comes round to it; `After` runs right after the click is posted. A box that has not taken
// the click 50 rounds later is stuck: it is then closed directly, so that the test ends.
class BoxAnswer : public QObject {
public:
    std::function<void()> After;
    bool Stuck = false;
    int Painted = 0;

    explicit BoxAnswer(QMessageBox::StandardButton button) {
        Timer.setInterval(0);
        QObject::connect(&Timer, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (box != Box) {
                Box = box;
                Rounds = 0;
                PostClick(box->button(button));
                if (After) After();
            } else if (++Rounds > 50) {
                Stuck = true;
                box->done(QMessageBox::Cancel);
            }
        });
        Timer.start();
        qApp->installEventFilter(this);
    }
    ~BoxAnswer() override { qApp->removeEventFilter(this); }
    // Counts the paints that reach a box.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (auto* w = qobject_cast<QWidget*>(receiver); w && event->type() == QEvent::Paint)
            Painted += qobject_cast<QMessageBox*>(w->window()) != nullptr;
        return false;
    }

private:
    QTimer Timer;
    QPointer<QMessageBox> Box;
    int Rounds = 0;
};

} // namespace

TEST(LargeCanvas, AMessageBoxUpWhileABeatIsDrawnCanBeAnswered) {
    Row s({Red, Green, Blue});
    // The beats follow the ticks of the test alone, also while a box waits.
    s.frm.Timer1->setInterval(24 * 3600 * 1000);
    QtHostUi boxes;
    BoxAnswer answer(QMessageBox::No);
    auto ask = [&] {
        return boxes.MessageBox(QStringLiteral("磁盘已满"), QStringLiteral("警告"), TMsgIcon::Warning,
                                TMsgButtons::YesNo);
    };

    // Work of another window reports a failure while beat 1 is drawn: its box opens in the middle of
    // the beat, is seen and takes the click; the beat is finished after it.
    TMsgResult reply = TMsgResult::Ok;
    QTimer::singleShot(0, &s.frm, [&] { reply = ask(); });
    s.frm.Timer1Timer();
    EXPECT_FALSE(answer.Stuck);
    EXPECT_EQ(reply, TMsgResult::No);
    EXPECT_GT(answer.Painted, 0);
    EXPECT_EQ(s.frm.ScrollBar1->value(), 2);
    EXPECT_EQ(s.Showing(GreenPixel), kSquares);

    // A box already up when a tick comes (the timer runs on behind it): the click made before the
    // beat is not lost in it but reaches the box afterwards.
    answer.After = [&] { s.frm.Timer1Timer(); };
    EXPECT_EQ(ask(), TMsgResult::No);
    EXPECT_FALSE(answer.Stuck);
    EXPECT_EQ(s.frm.ScrollBar1->value(), 3);
    EXPECT_EQ(s.Showing(BluePixel), kSquares);
    s.frm.StopPlayback();
}

namespace {

// Which channel lights a pixel of the window's picture: 'r', 'g', 'b' alone, '0' for black.
char Lit(QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r == 0 && g == 0 && b == 0) return '0';
    if (r > 0 && g == 0 && b == 0) return 'r';
    if (g > 0 && r == 0 && b == 0) return 'g';
    if (b > 0 && r == 0 && g == 0) return 'b';
    return '?';
}

} // namespace

// A canvas larger than the room below the panel is shown scaled down whole, shapes near the origin
// included; one that fits is shown pixel for pixel in the middle.
TEST(LargeCanvas, ACanvasLargerThanTheWindowIsShownScaledDownWhole) {
    struct Case {
        const char* name;
        QSize canvas;
        bool scaled;
    };
    const Case cases[] = {
        {"square, larger both ways", {4096, 4096}, true},
        {"wider only", {6000, 240}, true},
        {"taller only", {200, 3000}, true},
        {"fits", {300, 200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TControlLayer control;
        TFrameDataLayers grid;
        ScriptedHostUi ui;
        TPlayFrm frm;
        frm.SetHostUi(&ui);
        // One square at the origin, one in the far corner, each an eighth of the canvas.
        const QSize side(c.canvas.width() / 8, c.canvas.height() / 8);
        const QRect near(QPoint(0, 0), side);
        const QRect far(QPoint(c.canvas.width() - side.width(), c.canvas.height() - side.height()), side);
        TLayer* layer = control.NewLayer(QString());
        layer->Add(Square(near, 0));
        layer->Add(Square(far, 1));
        grid.Add(Cells(2, {Red, Green, Blue}));
        // The beats follow the ticks of the test alone.
        frm.Timer1->setInterval(24 * 3600 * 1000);
        frm.StartPlayback(&control, &grid, c.canvas);
        ASSERT_TRUE(frm.Frames.Playing);
        // The window system sizes the maximised window when its events are handled: until the
        // size holds over a few rounds.
        for (int round = 0, still = 0; round < 100 && still < 3; ++round) {
            const QSize before = frm.size();
            QApplication::processEvents();
            still = frm.size() == before ? still + 1 : 0;
        }
        ASSERT_GT(frm.height(), 2 * frm.Label1->parentWidget()->height());
        for (char colour : {'g', 'b'}) {
            SCOPED_TRACE(colour);
            frm.Timer1Timer();
            // The window as the window system has sized it (maximised), and the room below the panel.
            const QRect room(0, frm.Label1->parentWidget()->height(), frm.width(),
                             frm.height() - frm.Label1->parentWidget()->height());
            const QRect shown = frm.ShownRect;
            if (c.scaled) {
                EXPECT_TRUE(room.contains(shown)) << shown.width() << "x" << shown.height();
                EXPECT_TRUE(shown.width() == room.width() || shown.height() == room.height());
                // The proportions kept, to a pixel.
                EXPECT_LE(std::abs(shown.width() * c.canvas.height() - shown.height() * c.canvas.width()),
                          std::max(c.canvas.width(), c.canvas.height()));
            } else {
                EXPECT_EQ(shown.size(), c.canvas);
            }
            EXPECT_LE(std::abs(shown.center().x() - room.center().x()), 1);
            EXPECT_LE(std::abs(shown.center().y() - room.center().y()), 1);

            // Where a canvas point shows in the window.
            auto at = [&](QPointF p) {
                return QPoint(int(shown.x() + p.x() * shown.width() / c.canvas.width()),
                              int(shown.y() + p.y() * shown.height() / c.canvas.height()));
            };
            const QImage picture = frm.grab().toImage();
            EXPECT_EQ(Lit(picture.pixel(at(QRectF(near).center()))), colour);
            EXPECT_EQ(Lit(picture.pixel(at(QRectF(far).center()))), colour);
            EXPECT_EQ(Lit(picture.pixel(at(QPointF(c.canvas.width() / 2.0, c.canvas.height() / 2.0)))), '0');
            // The canvas's last pixel, in the far square.
            EXPECT_EQ(Lit(picture.pixel(shown.bottomRight())), colour);
        }
        frm.StopPlayback();
    }
}

namespace {

// Notes the designer's canvas size at the moment the busy cursor goes.
class BusyWatch : public ScriptedHostUi {
public:
    std::function<void()> OnEndBusy;
    void EndBusy() override {
        if (OnEndBusy) OnEndBusy();
        ScriptedHostUi::EndBusy();
    }
};

} // namespace

TEST(LargeCanvas, OpeningKeepsTheBusyCursorUntilTheCanvasIsTaken) {
    QTemporaryDir dir;
    BusyWatch ui;
    TMainFrm frm;
    frm.OpenSettings = [&] {
        return std::make_unique<QSettings>(dir.filePath("VexoShow.conf"), QSettings::IniFormat);
    };
    frm.SetHostUi(&ui);
    frm.NewCanvas(1500, 1200, clBlack32);
    auto r = std::make_unique<TRectangle>(frm.Design()->GetControlLayer()->LayerCollection);
    r->SetBounds(TFixedRect{10 * One, 10 * One, 50 * One, 50 * One});
    r->UpdateTransformation();
    frm.Design()->GetCurrentLayer()->Add(std::move(r));
    const QString path = dir.filePath("wide.ctl");
    ui.FileAnswers.push_back({path});
    frm.Command(TMainCommand::Save)->trigger();
    frm.NewCanvas(800, 600, clBlack32);

    std::vector<QSize> canvasAtEnd;
    ui.OnEndBusy = [&] {
        if (ui.BusyDepth == 1) canvasAtEnd.push_back(frm.CanvasSize());
    };
    ui.ProgressShown.clear();
    ui.FileAnswers.push_back({path});
    frm.Command(TMainCommand::Open)->trigger();
    EXPECT_EQ(frm.CanvasSize(), QSize(1500, 1200));
    EXPECT_EQ(ui.BusyDepth, 0);
    ASSERT_FALSE(canvasAtEnd.empty());
    EXPECT_EQ(canvasAtEnd.back(), QSize(1500, 1200)) << "the canvas was sized after the busy cursor went";
    // The read showed its progress and took the display away at the end.
    ASSERT_GE(ui.ProgressShown.size(), 2u);
    EXPECT_EQ(ui.ProgressShown.back(), -1);
}
