// End to end under a real X server: a copy of the built player with a version-1 movie and the
// trailer appended is started without arguments; it must find its own movie and show it.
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

namespace {

int CountColor(const QImage& img, QRgb c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
    return n;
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

    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start(exe, {});
    ASSERT_TRUE(player.waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    int magenta = 0;
    while (t.elapsed() < 30000 && player.state() == QProcess::Running) {
        QEventLoop loop;
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        magenta = CountColor(shot, qRgb(255, 0, 255));
        if (magenta >= 250 * 150) break;
    }
    player.terminate();
    player.waitForFinished(5000);
    EXPECT_GE(magenta, 250 * 150);
}
