// VexoStudio with a movie on the largest canvas the designer allows (8192 x 8192): 256 filled and
// outlined rectangles and ellipses mapped to the cells of a 16 x 16 grid layer, and a masked layer
// of eight tall rectangles clipped by an ellipse. One step of the play window's timer (render the
// beat and show it) beside plain QPainter drawing the same shapes in the same colours onto an image
// of the canvas's size; the designer's open command of the movie and the resident size after it
// are printed as counters. The windows run on the offscreen platform.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QTemporaryDir>

#include "platform/ScriptedHostUi.h"
#include "studio/app/MainUnit.h"
#include "studio/app/PlayUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDataUnit.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/MovieFile.h"
#include "support/LargeProgram.h"

namespace {
using namespace LargeProgram;

constexpr TFixed One = 65536;
constexpr int kSide = 8192, kCells = 16, kPitch = kSide / kCells, kShape = 400, kBeats = 8;
constexpr int kBars = 8;

QRect CellShape(int r, int c) {
    return QRect(c * kPitch + (kPitch - kShape) / 2, r * kPitch + (kPitch - kShape) / 2, kShape, kShape);
}
// The masked layer: eight tall bars across the middle under an ellipse.
QRect Bar(int i) {
    constexpr int w = kSide / kBars;
    return QRect(i * w + w / 8, kSide / 4, w * 3 / 4, kSide / 2);
}
const QRect kMaskBox(kSide / 8, kSide / 3, kSide * 3 / 4, kSide / 3);

// The 7-bit cell of beat b at (r, c), and the colour it plays as (channel × 2).
TCellRGB Cell(int b, int r, int c) {
    return TCellRGB{uint8_t((r * 8 + b * 16) & 0x7F), uint8_t((c * 8 + b * 8) & 0x7F),
                    uint8_t((r + c + b) * 4 & 0x7F)};
}
QColor Colour(int b, int r, int c) {
    const TCellRGB cell = Cell(b, r, c);
    return QColor(cell.R * 2, cell.G * 2, cell.B * 2);
}

std::unique_ptr<TGraphicBase> Mapped(std::unique_ptr<TGraphicBase> shape, int r, int c) {
    shape->SetFilled(true);
    shape->SetDataLayer(0);
    shape->SetGridRow(r);
    shape->SetGridCol(c);
    shape->UpdateTransformation();
    return shape;
}

std::unique_ptr<TGraphicBase> Rect(QRect r) {
    auto shape = std::make_unique<TRectangle>();
    shape->SetBounds(
        TFixedRect{r.left() * One, r.top() * One, (r.right() + 1) * One, (r.bottom() + 1) * One});
    return shape;
}

std::unique_ptr<TGraphicBase> Ellipse(QRect r) {
    auto shape = std::make_unique<TEllipse>();
    SetEllipseBounds(*shape, r.topLeft(), r.bottomRight() + QPoint(1, 1));
    return shape;
}

// Writes the movie once per run.
QString MovieFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath("large.ctl");
    TControlLayer control;
    TLayer* cells = control.NewLayer(QString());
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c)
            cells->Add(Mapped((r + c) % 2 ? Rect(CellShape(r, c)) : Ellipse(CellShape(r, c)), r, c));
    TLayer* masked = control.NewLayer(QString());
    for (int i = 0; i < kBars; ++i)
        masked->Add(Mapped(Rect(Bar(i)), 0, i));
    TGraphicBase* mask = masked->GetItem(masked->Add(Ellipse(kMaskBox)));
    mask->SetStateKind(skMask);
    masked->SetMaskShape(mask);
    TFrameDataLayers grid;
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->SetRows(kCells);
    layer->SetCols(kCells);
    layer->CellWidth = layer->CellHeight = 10;
    auto section = std::make_unique<TSection>();
    for (int b = 0; b < kBeats; ++b) {
        auto frame = TFrameData::Create(kCells, kCells);
        for (int r = 0; r < kCells; ++r)
            for (int c = 0; c < kCells; ++c)
                frame->SetRaw(r, c, Cell(b, r, c));
        section->Add(std::move(frame));
    }
    layer->AddSection(std::move(section));
    grid.Add(std::move(layer));
    TMovieFile movie;
    movie.ControlLayer = &control;
    movie.GridLayers = &grid;
    movie.Width = kSide;
    movie.Height = kSide;
    movie.SaveToFile(path);
    return path;
}

// The designer, its grid editor and the play window, bound as at start-up.
struct Studio {
    QTemporaryDir Dir;
    ScriptedHostUi Ui;
    std::unique_ptr<TMainFrm> Frm;
    std::unique_ptr<TProgramFrm> Program;
    std::unique_ptr<TPlayFrm> Play;
    QString Path;
    bool Opened = false;
    Studio() {
        Path = MovieFile(Dir);
        Frm = std::make_unique<TMainFrm>();
        Frm->OpenSettings = [this] {
            return std::make_unique<QSettings>(Dir.filePath("VexoShow.conf"), QSettings::IniFormat);
        };
        Frm->SetHostUi(&Ui);
        Frm->ActiveForm = [this]() -> QWidget* { return Frm.get(); };
        Program = std::make_unique<TProgramFrm>();
        Program->SetHostUi(&Ui);
        Play = std::make_unique<TPlayFrm>();
        Play->BindProgramFrm(*Program);
        Play->SetHostUi(&Ui);
        Frm->BindProgramFrm(*Program);
        Frm->BindPlayFrm(*Play);
        Frm->resize(1000, 800);
        Frm->show();
        QApplication::processEvents();
    }
    ~Studio() {
        Play.reset();
        Program.reset();
        Frm.reset();
    }
    // The open command until the designer has shown the movie.
    void Open() {
        Opened = Frm->OpenMovie(Path);
        QApplication::processEvents();
    }
};

Studio& Shared() {
    return WindowBench<Studio>::Shared();
}

// The designer's open command of the movie; the resident size once it shows.
void BM_OpenMovie(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        WindowBench<Studio>::Release();
        Studio& s = Shared();
        state.ResumeTiming();
        s.Open();
    }
    state.counters["resident_MB"] = double(ResidentBytes()) / (1 << 20);
}

// One tick of the play window's timer: the next beat rendered and shown.
void BM_PlayTick(benchmark::State& state) {
    Studio& s = Shared();
    if (!s.Opened) s.Open();
    QElapsedTimer start;
    start.start();
    s.Frm->PlayExecute();
    QApplication::processEvents();
    // F6 until the first beat shows: every shape is rasterised once for the playback.
    state.counters["start_ms"] = double(start.elapsed());
    // The first tick also maps the pages of the window's buffers.
    s.Play->Timer1Timer();
    s.Play->repaint();
    for (auto _ : state) {
        s.Play->Timer1Timer();
        s.Play->repaint();
    }
    state.counters["resident_MB"] = double(ResidentBytes()) / (1 << 20);
    s.Play->StopPlayback();
    s.Play->hide();
}

// The same shapes drawn by QPainter alone, in one beat's colours, onto an image of the canvas's size:
// filled antialiased ellipses and rectangles with a 1-pixel outline, then the bars clipped by the
// ellipse.
void BM_QPainterShapes(benchmark::State& state) {
    QImage image(kSide, kSide, QImage::Format_RGB32);
    // The image's pages are mapped before the timing, as the play window's are.
    image.fill(Qt::black);
    int beat = 0;
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        for (int r = 0; r < kCells; ++r)
            for (int c = 0; c < kCells; ++c) {
                const QColor colour = Colour(beat, r, c);
                p.setPen(QPen(colour, 1));
                p.setBrush(colour);
                if ((r + c) % 2)
                    p.drawRect(QRectF(CellShape(r, c)));
                else
                    p.drawEllipse(QRectF(CellShape(r, c)));
            }
        QPainterPath clip;
        clip.addEllipse(QRectF(kMaskBox));
        p.setClipPath(clip);
        for (int i = 0; i < kBars; ++i) {
            const QColor colour = Colour(beat, 0, i);
            p.setPen(QPen(colour, 1));
            p.setBrush(colour);
            p.drawRect(QRectF(Bar(i)));
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
        beat = (beat + 1) % kBeats;
    }
}

} // namespace

BENCHMARK(BM_OpenMovie)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QPainterShapes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlayTick)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rc = RunWithRatios(argc, argv, [](RatioReporter& r) {
        r.Ratio("BM_PlayTick", "BM_QPainterShapes", "play window at 8192 x 8192: timer tick / QPainter", 2.0);
    });
    WindowBench<Studio>::Release();
    return rc;
}
