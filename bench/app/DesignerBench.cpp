// VexoStudio's designer with 5,000 filled and outlined shapes on a 960 x 720 canvas: a repaint of
// the view, and one step of dragging a selection of 100 of them (the mouse move and the repaint
// it causes), each beside plain QPainter drawing the same shapes into an image of the view's size.
// The window runs on the offscreen platform.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include "platform/ScriptedHostUi.h"
#include "platform/ui/ImgView.h"
#include "studio/app/MainUnit.h"
#include "studio/vector/Design.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"
#include "support/LargeProgram.h"

namespace {
using namespace LargeProgram;

constexpr TFixed One = 65536;
constexpr int kShapes = 5000, kPerRow = 100, kSelected = 100, kSide = 6, kPitch = 9;
const QSize kWindow(1000, 800);

QRect ShapeRect(int i) {
    return QRect(10 + (i % kPerRow) * kPitch, 10 + (i / kPerRow) * kPitch * 2, kSide, kSide);
}

struct Designer {
    QTemporaryDir Dir;
    ScriptedHostUi Ui;
    TMainFrm Frm;
    std::vector<TGraphicBase*> Shapes;
    Designer() {
        Frm.OpenSettings = [this] {
            return std::make_unique<QSettings>(Dir.filePath("VexoShow.conf"), QSettings::IniFormat);
        };
        Frm.SetHostUi(&Ui);
        Frm.ActiveForm = [this]() -> QWidget* { return &Frm; };
        Frm.resize(kWindow);
        Frm.show();
        Frm.NewCanvas(960, 720, 0xFF000000);
        TLayer* layer = Frm.Design()->GetCurrentLayer();
        for (int i = 0; i < kShapes; ++i) {
            const QRect r = ShapeRect(i);
            const TFixedRect bounds{r.left() * One, r.top() * One, (r.right() + 1) * One,
                                    (r.bottom() + 1) * One};
            std::unique_ptr<TGraphicBase> shape;
            if (i % 2) {
                auto rect = std::make_unique<TRectangle>(Frm.Design()->GetControlLayer()->LayerCollection);
                rect->SetBounds(bounds);
                shape = std::move(rect);
            } else {
                auto ellipse = std::make_unique<TEllipse>(Frm.Design()->GetControlLayer()->LayerCollection);
                SetEllipseBounds(*ellipse, r.topLeft(), r.bottomRight() + QPoint(1, 1));
                shape = std::move(ellipse);
            }
            shape->SetFilled(true);
            shape->UpdateTransformation();
            Shapes.push_back(layer->GetItem(layer->Add(std::move(shape))));
        }
        Frm.Design()->ClearSelection();
        for (int i = 0; i < kSelected; ++i)
            Frm.Design()->SetSelected(Shapes[size_t(i)], true);
        QApplication::processEvents();
    }
    QWidget* Viewport() { return Frm.ImgView->viewport(); }
    void Mouse(QEvent::Type type, QPoint p) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), Viewport()->mapToGlobal(QPointF(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &e);
    }
};

Designer& Shared() {
    return WindowBench<Designer>::Shared();
}

void BM_DesignerRepaint(benchmark::State& state) {
    Designer& d = Shared();
    for (auto _ : state) {
        d.Frm.ImgView->Repaint();
        d.Viewport()->repaint();
    }
}

// Press on a selected shape, then each iteration moves the mouse by one pixel (to and fro).
void BM_DesignerDragStep(benchmark::State& state) {
    Designer& d = Shared();
    const QPoint start = d.Frm.ImgView->BitmapToViewPoint(QPointF(ShapeRect(0).center()));
    d.Mouse(QEvent::MouseButtonPress, start);
    int step = 0;
    for (auto _ : state) {
        d.Mouse(QEvent::MouseMove, start + QPoint(1 + (step++ & 1), 1));
        d.Viewport()->repaint();
    }
    d.Mouse(QEvent::MouseButtonRelease, start);
}

// The same shapes drawn by QPainter alone: filled antialiased ellipses and rectangles with an
// outline, over a filled canvas, into an image of the view's size.
void BM_QPainterShapes(benchmark::State& state) {
    Designer& d = Shared();
    QImage image(d.Viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::gray);
        QPainter p(&image);
        p.fillRect(QRect(0, 0, 960, 720), Qt::black);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::red);
        for (int i = 0; i < kShapes; ++i) {
            if (i % 2)
                p.drawRect(QRectF(ShapeRect(i)));
            else
                p.drawEllipse(QRectF(ShapeRect(i)));
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
} // namespace

BENCHMARK(BM_QPainterShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignerRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignerDragStep)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rc = RunWithRatios(argc, argv, [](RatioReporter& r) {
        r.Ratio("BM_DesignerRepaint", "BM_QPainterShapes", "designer: repaint of 5,000 shapes / QPainter", 2.0);
        r.Ratio("BM_DesignerDragStep", "BM_QPainterShapes", "designer: drag step of 100 shapes / QPainter", 2.0);
    });
    WindowBench<Designer>::Release();
    return rc;
}
