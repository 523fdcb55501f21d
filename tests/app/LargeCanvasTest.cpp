// Large drawings stay usable: the play window's stop button takes effect while a beat is still being
// drawn, and opening a movie keeps the busy cursor up until the designer has taken its canvas.
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/ScriptedHostUi.h"
#include "studio/app/MainUnit.h"
#include "studio/app/PlayUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/Design.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"

namespace {

constexpr TFixed One = 65536;
constexpr int kSquares = 40;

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
        for (int i = 0; i < kSquares; ++i) {
            auto r = std::make_unique<TRectangle>();
            r->SetBounds(TFixedRect{i * 10 * One, 0, (i * 10 + 10) * One, 10 * One});
            r->SetFilled(true);
            r->SetDataLayer(0);
            r->SetGridRow(0);
            r->SetGridCol(i);
            squares.push_back(layer->GetItem(layer->Add(std::move(r))));
        }
        auto cells = std::make_unique<TFrameDataLayer>();
        cells->SetRows(1);
        cells->SetCols(kSquares);
        auto section = std::make_unique<TSection>();
        for (const TCellRGB& c : beats) {
            auto frame = TFrameData::Create(1, kSquares);
            for (int i = 0; i < kSquares; ++i)
                frame->SetRaw(0, i, c);
            section->Add(std::move(frame));
        }
        cells->AddSection(std::move(section));
        grid.Add(std::move(cells));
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
constexpr TColor32 RedPixel = 0xFFFF0000u, GreenPixel = 0xFF00FF00u;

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
