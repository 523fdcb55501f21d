#pragma once

// The ffmpeg command-line tool as the reference decoder of the AVI tests and benchmark: it
// makes the test videos and decodes them on its own for comparison.
#include <cmath>
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStringList>

namespace FfmpegTool {

/// Runs `program` (ffmpeg or ffprobe) quietly with `args`; its output, or a null array when it
/// fails or cannot be started.
inline QByteArray Run(const QString& program, const QStringList& args, int timeoutMs = 300000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList all{"-v", "error"};
    if (program == "ffmpeg") all << "-nostdin";
    p.start(program, all + args);
    if (!p.waitForStarted() || !p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0)
        return {};
    const QByteArray out = p.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

/// Makes `file` with ffmpeg from `args` (inputs and codecs); false when it fails.
inline bool Make(const QString& file, const QStringList& args) {
    return !Run("ffmpeg", QStringList{"-y"} + args + QStringList{file}).isNull();
}

/// Every video frame of `file` as ffmpeg decodes it, as 32-bit pixels (B, G, R, A in memory),
/// one frame for each frame the decoder gives.
inline std::vector<QByteArray> Frames(const QString& file, int width, int height) {
    const QByteArray all = Run("ffmpeg", {"-i", file, "-map", "0:v:0", "-fps_mode", "passthrough", "-f",
                                          "rawvideo", "-pix_fmt", "bgra", "-"});
    const int size = width * height * 4;
    std::vector<QByteArray> frames;
    for (int at = 0; at + size <= all.size(); at += size)
        frames.push_back(all.mid(at, size));
    return frames;
}

/// Peak signal-to-noise ratio of `img` against the B, G, R(, A) bytes of `ref`, over the colour
/// channels, in dB (1000 when they are equal).
inline double Psnr(const QImage& img, const QByteArray& ref) {
    const QImage a = img.convertToFormat(QImage::Format_RGB32);
    if (int64_t(a.width()) * a.height() * 4 != ref.size()) return 0;
    double sum = 0;
    const auto* r = reinterpret_cast<const uint8_t*>(ref.constData());
    for (int y = 0; y < a.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < a.width(); ++x, r += 4) {
            const int d[3] = {qBlue(line[x]) - r[0], qGreen(line[x]) - r[1], qRed(line[x]) - r[2]};
            for (int v : d)
                sum += double(v) * v;
        }
    }
    if (sum == 0) return 1000;
    const double mse = sum / (3.0 * a.width() * a.height());
    return 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace FfmpegTool
