// End to end under a real X server: a copy of the built player with a version-1 movie and the
// trailer appended is started without arguments; it must find its own movie and show it. So must
// a self-playing export that VexoStudio's export function made of the built player.
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "MovieBytes.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/MovieFile.h"
#include "studio/vector/MovieFrames.h"
#include "studio/vector/SelfPlaying.h"

namespace {

int CountColor(const QImage& img, QRgb c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
    return n;
}

// Starts the program and counts the pixels of the colour on the screen until at least `enough`
// show or 30 s pass.
int ShownPixels(const QString& exe, QRgb colour, int enough) {
    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start(exe, {});
    if (!player.waitForStarted(10000)) return -1;
    QElapsedTimer t;
    t.start();
    int shown = 0;
    while (t.elapsed() < 30000 && player.state() == QProcess::Running) {
        QEventLoop loop;
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        shown = CountColor(shot, colour);
        if (shown >= enough) break;
    }
    player.terminate();
    player.waitForFinished(5000);
    return shown;
}

} // namespace

TEST(PlayerScreen, AppendedMovieIsShownOnScreen) {
    QTemporaryDir dir;
    const QString exe = dir.filePath("VexoView");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_VIEW_EXE), exe));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);

    // One frame of a 1 × 1 grid whose cell is magenta; a filled rectangle mapped to it.
    MovieBytes::TBytes body = MovieBytes::BodyHead(1, 1, 1, 0, 0, 300, 200);
    body.u16(0x0F0F).i32(1).i32(1);
    body.add(MovieBytes::Header(2, 0xFF, 1, 0xFF, 1, 0, 0)).i32(5);
    for (auto [x, y] : {std::pair{0, 0}, {300, 0}, {300, 200}, {0, 200}, {0, 0}})
        body.i32(x * 100).i32(y * 100);
    const std::vector<uint8_t> movie = MovieBytes::V1(body.B);
    {
        QFile f(exe);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Append));
        const qint64 offset = f.size();
        f.write(reinterpret_cast<const char*>(movie.data()), qint64(movie.size()));
        MovieBytes::TBytes trailer;
        trailer.i32(int32_t(0x51565800)).i32(int32_t(offset)).i32(int32_t(movie.size()));
        f.write(reinterpret_cast<const char*>(trailer.B.data()), qint64(trailer.B.size()));
    }

    EXPECT_GE(ShownPixels(exe, qRgb(255, 0, 0xFF), 250 * 150), 250 * 150);
}

TEST(PlayerScreen, SelfPlayingExportPlaysItsMovie) {
    QTemporaryDir dir;
    // A 200 x 120 rectangle mapped to cell (0, 0) of a grid whose beat lights it.
    constexpr TFixed One = 65536;
    TControlLayer drawing;
    auto shape = std::make_unique<TRectangle>();
    shape->SetBounds(TFixedRect{20 * One, 20 * One, 220 * One, 140 * One});
    shape->SetFilled(true);
    shape->SetDataLayer(0);
    shape->SetGridRow(0);
    shape->SetGridCol(0);
    drawing.NewLayer(QString())->Add(std::move(shape));
    TFrameDataLayers grid;
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->SetRows(1);
    layer->SetCols(1);
    auto section = std::make_unique<TSection>();
    // One beat: the playback ends on it and it stays on the screen.
    auto frame = TFrameData::Create(1, 1);
    frame->SetRaw(0, 0, TCellRGB{127, 80, 0});
    section->Add(std::move(frame));
    layer->AddSection(std::move(section));
    grid.Add(std::move(layer));

    const QString exe = dir.filePath("show.exe");
    TMovieFile movie;
    movie.ControlLayer = &drawing;
    movie.GridLayers = &grid;
    movie.Width = 240;
    movie.Height = 160;
    ASSERT_TRUE(SelfPlaying::Export(QStringLiteral(VEXO_VIEW_EXE), exe, movie));

    // The colour of the first beat inside the rectangle, as VexoStudio draws it.
    TMovieFrames frames;
    ASSERT_TRUE(frames.Prepare(&drawing, &grid, QSize(240, 160)));
    ASSERT_EQ(frames.Start(), 1);
    frames.RenderFrame(0);
    const QRgb first = frames.DemoBitmap.Pixel(120, 80) & 0xFFFFFF;
    frames.Stop();
    ASSERT_NE(first, 0u);
    EXPECT_GE(ShownPixels(exe, first, 150 * 100), 150 * 100);
}
