// The movies VexoStudio saves, played in VexoView: every beat gives the frame bitmap that
// VexoStudio's play window shows for it.
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "MovieBytes.h"
#include "platform/ScriptedHostUi.h"
#include "studio/app/PlayUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/MovieFile.h"
#include "support/TestFiles.h"
#include "view/SuiteMovie.h"
#include "view/app/Unit1.h"

namespace {

// One pixel in TFixed units, which have 16 fractional bits.
constexpr TFixed One = 65536;

std::unique_ptr<TRectangle> Rect(int x, int y, int w, int h, int dataLayer, int row, int col,
                                 uint8_t mode = 7) {
    auto r = std::make_unique<TRectangle>();
    r->SetBounds(TFixedRect{x * One, y * One, (x + w) * One, (y + h) * One});
    r->SetFilled(true);
    r->SetDataLayer(dataLayer);
    r->SetGridRow(row);
    r->SetGridCol(col);
    r->SetChannelMode(mode);
    return r;
}

std::unique_ptr<TEllipse> Ellipse(QPoint a, QPoint b, int row, int col) {
    auto e = std::make_unique<TEllipse>();
    // The bounds run from corner a to corner b, and the shape takes its colour from cell (row,
    // col) of grid layer 0.
    SetEllipseBounds(*e, a, b);
    e->SetFilled(true);
    e->SetDataLayer(0);
    e->SetGridRow(row);
    e->SetGridCol(col);
    return e;
}

// A grid layer of rows x cols whose beat b lights cell (r, c) in colour(b, r, c).
template <class F> std::unique_ptr<TFrameDataLayer> GridLayer(int rows, int cols, int beats, F colour) {
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->SetRows(rows);
    layer->SetCols(cols);
    // All beats go into one section, in beat order.
    auto section = std::make_unique<TSection>();
    for (int b = 0; b < beats; ++b) {
        auto frame = TFrameData::Create(rows, cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                frame->SetRaw(r, c, colour(b, r, c));
        section->Add(std::move(frame));
    }
    layer->AddSection(std::move(section));
    return layer;
}

// What the play window paints: its demo bitmap over black.
QImage Shown(const TBitmap32& bmp) {
    QImage out(bmp.Width(), bmp.Height(), QImage::Format_RGB32);
    // Drawing over black turns any transparent part of the demo bitmap black before the
    // pixel-for-pixel comparison.
    out.fill(Qt::black);
    QPainter(&out).drawImage(0, 0, bmp.ToImage());
    return out;
}

int LitPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) != 0;
    return n;
}

// Plays the document in VexoStudio's play window and the file in VexoView, beat by beat.
void ExpectSameBeats(TControlLayer& drawing, TFrameDataLayers& grid, QSize canvas, const QString& file) {
    ScriptedHostUi ui;
    view::TMainFrm player(&ui);
    player.OpenMovieFile(file);
    // Any message from opening the file fails the test, and the last message text is printed.
    ASSERT_TRUE(ui.Messages.empty()) << ui.LastText().toStdString();
    const view::TPlayerDocument* doc = player.Document();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->Suite);
    EXPECT_EQ(player.PictureSize(), canvas);

    TPlayFrm play;
    play.SetHostUi(&ui);
    play.StartPlayback(&drawing, &grid, canvas);
    ASSERT_TRUE(play.Frames.Playing) << ui.LastText().toStdString();
    // With the timer stopped, the beat changes only where the loop below sets it.
    play.Timer1->stop();
    // The scroll bar's maximum is the beat count; both windows are then stepped with the same beat
    // numbers, 1 through that maximum.
    const int beats = play.ScrollBar1->maximum();
    ASSERT_EQ(doc->FrameCount(), beats);
    int lit = 0;
    for (int beat = 1; beat <= beats; ++beat) {
        SCOPED_TRACE(beat);
        play.ScrollBar1->setValue(beat);
        player.Control().SetPosition(beat);
        const QImage expected = Shown(play.Frames.DemoBitmap);
        // Both images are RGB32, so the comparison ignores alpha.
        const QImage got = player.Renderer().Frame.Bitmap().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_EQ(got, expected);
        lit += LitPixels(got);
    }
    // The lit pixels summed over all beats catch a run in which both sides drew only black.
    EXPECT_GT(lit, 0) << "every beat was black: nothing was compared";
    play.StopPlayback();
}

} // namespace

TEST(SuiteMovie, Version6PlaysBeatByBeatAsThePlayWindowShowsIt) {
    QTemporaryDir dir;
    TControlLayer drawing;
    TLayer* lower = drawing.NewLayer(QString());
    lower->Add(Rect(5, 5, 30, 20, 0, 0, 0));
    lower->Add(Rect(40, 5, 30, 20, 0, 0, 1, 1)); // red channel only
    lower->Add(Ellipse(QPoint(10, 35), QPoint(60, 70), 1, 1));
    TLayer* upper = drawing.NewLayer(QString());
    // Data layer 1 is the second grid layer, which holds two beats.
    upper->Add(Rect(70, 30, 40, 40, 1, 0, 0));
    upper->Add(Rect(20, 20, 60, 10, 0, 1, 0, 6)); // over the others, green and blue
    TFrameDataLayers grid;
    // Five beats of a 2-by-2 layer; % 128 keeps red and green in 0..127, and blue falls from 127
    // to 27.
    grid.Add(GridLayer(2, 2, 5, [](int b, int r, int c) {
        return TCellRGB{uint8_t((b * 30 + r * 50) % 128), uint8_t((b * 20 + c * 60) % 128),
                        uint8_t(127 - b * 25)};
    }));
    // A shorter second layer repeats to the first one's length.
    grid.Add(GridLayer(1, 1, 2, [](int b, int, int) {
        return b ? TCellRGB{127, 127, 0} : TCellRGB{0, 60, 127};
    }));

    const QString file = dir.filePath("show.ctl");
    TMovieFile movie;
    movie.ControlLayer = &drawing;
    movie.GridLayers = &grid;
    movie.Width = 120;
    movie.Height = 80;
    movie.SaveToFile(file);
    ExpectSameBeats(drawing, grid, QSize(120, 80), file);
}

TEST(SuiteMovie, Version3PlaysThroughVexoStudiosReaderAndDrawing) {
    QTemporaryDir dir;
    const QString file = dir.filePath("old.CTL");
    MovieBytes::TBytes bytes;
    // A version-3 signature followed by a deflated sample body.
    bytes.add(MovieBytes::Signature(3)).add(MovieBytes::Deflate(MovieBytes::SampleBody()));
    TestFiles::WriteAll(file, bytes.B);
    // The designer's way of reading it.
    TControlLayer drawing;
    TFrameDataLayers grid;
    TMovieFile movie;
    movie.ControlLayer = &drawing;
    movie.GridLayers = &grid;
    ASSERT_TRUE(movie.LoadFromFile(file, false));
    // The canvas size comes from the designer's reading of the file, not from this test.
    ExpectSameBeats(drawing, grid, QSize(movie.Width, movie.Height), file);
}

TEST(SuiteMovie, EmptyAndOversizedMovies) {
    QTemporaryDir dir;
    TControlLayer drawing;
    drawing.NewLayer(QString())->Add(Rect(5, 5, 30, 20, 0, 0, 0));
    TFrameDataLayers grid;
    // Zero beats, so the saved movie has none.
    grid.Add(GridLayer(1, 1, 0, [](int, int, int) { return TCellRGB{}; }));
    TMovieFile movie;
    movie.ControlLayer = &drawing;
    movie.GridLayers = &grid;
    movie.Width = 60;
    movie.Height = 40;
    // No beats: the player says so and plays nothing.
    const QString noBeats = dir.filePath("nobeats.ctl");
    movie.SaveToFile(noBeats);
    ScriptedHostUi ui;
    view::TMainFrm player(&ui);
    player.OpenMovieFile(noBeats);
    EXPECT_EQ(player.Document(), nullptr);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Caption, QStringLiteral("错误"));
    EXPECT_TRUE(ui.Messages[0].Text.endsWith(QStringLiteral("文件中没有节拍")))
        << ui.Messages[0].Text.toStdString();
    EXPECT_FALSE(player.TimerActive());
    // The renderer's frame stays black.
    EXPECT_EQ(LitPixels(player.Renderer().Frame.Bitmap()), 0);
    // A canvas larger than the player shows is refused; the shown movie stays.
    movie.Width = 20000;
    const QString huge = dir.filePath("huge.ctl");
    movie.SaveToFile(huge);
    const view::TPlayerDocument* before = player.Document();
    player.OpenMovieFile(huge);
    EXPECT_EQ(player.Document(), before);
    EXPECT_EQ(ui.Messages.size(), 2u); // and says why
    TFileStream in(huge, fmOpenRead);
    // Reading the file directly raises EFormatError, the same refusal without the window.
    EXPECT_THROW(view::ReadSuiteMovie(in), EFormatError);
}
