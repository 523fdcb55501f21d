#include "sampler/SampleRecorder.h"

#include <algorithm>

#include <QImageReader>

#include "platform/BitmapFile.h"
#include "platform/Errors.h"
#include "platform/SystemMemory.h"

namespace sampler {

using SystemMemory::Megabytes;

namespace {

// Why a picture could not be read, in the user's words (the image readers' own texts are English).
QString PictureErrorText(QImageReader::ImageReaderError error) {
    switch (error) {
    case QImageReader::FileNotFoundError: return QStringLiteral("文件不存在");
    case QImageReader::DeviceError: return QStringLiteral("文件无法打开，可能没有权限");
    case QImageReader::UnsupportedFormatError: return QStringLiteral("不是能读取的图片格式");
    default: return QStringLiteral("文件已损坏或被截断");
    }
}

/// The refusal of `frames` frames of `size` pixels that need `needed` bytes where `budget` are free.
ERefused FramesBeyondMemory(int frames, QSize size, uint64_t needed, uint64_t budget) {
    return ERefused(QStringLiteral("内存不足: %1 帧 %2×%3 像素的采样数据需要 %4 MB, 可用 %5 MB")
                        .arg(frames)
                        .arg(size.width())
                        .arg(size.height())
                        .arg(Megabytes(needed), Megabytes(budget)));
}

} // namespace

TSampleRecorder::TSampleRecorder(TScreenGrabber& grabber) : Grabber(grabber) {
    CaptureBitmap = QImage(230, 150, QImage::Format_RGB32);
    CaptureBitmap.fill(Qt::black);
}

uint64_t TSampleRecorder::MemoryBudget(bool reuseFrames) const {
    if (MemoryLimit) return MemoryLimit;
    const uint64_t available = SystemMemory::AvailableMemory();
    if (!available) return UINT64_MAX;
    // A new recording replaces the frames held now, so their memory counts as free for it.
    uint64_t held = 0;
    if (reuseFrames)
        for (const QImage& f : Frames)
            held += uint64_t(f.sizeInBytes());
    return available + held;
}

void TSampleRecorder::ResizeFrameList(int count) {
    Frames.resize(size_t(std::max(count, 0)));
}

void TSampleRecorder::Start(int framesPerSecond, int frameTotal, QSize captureSize) {
    if (framesPerSecond < 1 || frameTotal < 1 || captureSize.isEmpty()) throw ERefused("没有可采集的内容");
    // Every frame is a 32-bit bitmap of the capture size; the capture bitmap is one more.
    const uint64_t frameBytes = uint64_t(captureSize.width()) * uint64_t(captureSize.height()) * 4;
    const uint64_t needed = frameBytes * (uint64_t(frameTotal) + 1);
    const uint64_t budget = MemoryBudget(true);
    QImage capture;
    if (needed <= budget) capture = QImage(captureSize, QImage::Format_RGB32);
    if (capture.isNull()) throw FramesBeyondMemory(frameTotal, captureSize, needed, budget);
    capture.fill(Qt::black);
    ResizeFrameList(frameTotal);
    CaptureBitmap = capture;
    Counter = 0;
    Unsaved = false;
    Total = frameTotal;
    Interval = 1000 / framesPerSecond;
}

QImage TSampleRecorder::GrabChecked(const QRect& rect) {
    QImage image = Grabber.GrabScreen(rect);
    // A session that does not let programs read the screen gives nothing; black frames would
    // pass for a recording.
    if (image.isNull() || image.size() != rect.size())
        throw EIOError(QStringLiteral("无法读取屏幕图像(需要 X11 桌面), 采样已停止"));
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    return image;
}

bool TSampleRecorder::Tick(QPoint screenTopLeft) {
    if (Counter >= Total || Counter >= int(Frames.size())) return true;
    CaptureBitmap = GrabChecked(QRect(screenTopLeft, CaptureBitmap.size()));
    ++Counter;
    Frames[size_t(Counter - 1)] = CaptureBitmap;
    Unsaved = true;
    return Counter >= Total;
}

const QImage& TSampleRecorder::Grab(const QRect& screenRect) {
    // The grab is one 32-bit bitmap of the rectangle: one that cannot fit is refused as a
    // recording of that size would be, before the screen is asked for it.
    const uint64_t needed =
        uint64_t(std::max(screenRect.width(), 0)) * uint64_t(std::max(screenRect.height(), 0)) * 4;
    const uint64_t budget = MemoryBudget(false);
    if (needed > budget) throw FramesBeyondMemory(1, screenRect.size(), needed, budget);
    CaptureBitmap = GrabChecked(screenRect);
    return CaptureBitmap;
}

void TSampleRecorder::LoadPictures(const QStringList& names, const TProgressEvent& progress) {
    // The pictures are read aside and replace the frames only when every one was read: a load is
    // all or nothing.
    std::vector<QImage> pictures;
    if (progress) progress(0);
    // Every picture is held whole, as a recorded frame is: the sides each file announces are
    // checked against the memory available before it is decoded, so a few small files cannot
    // claim more memory than the machine has.
    const uint64_t budget = MemoryBudget(false);
    uint64_t needed = 0;
    for (int i = 0; i < names.size(); ++i) {
        TPictureReader reader(names[i]);
        // The sides the file stores (a top-down bitmap's too, which the reader calls unknown).
        if (const TClaimedSize claimed = ClaimedPictureSize(reader); claimed.Known()) {
            // Sides of up to 2^31 each: capped so that four bytes a pixel cannot wrap around.
            needed += std::min<uint64_t>(uint64_t(claimed.Pixels()), uint64_t(1) << 61) * 4;
            if (needed > budget)
                throw ERefused(QStringLiteral("内存不足: 到图片“%1”为止的 %2 张图片需要 %3 MB, 可用 %4 MB")
                                   .arg(names[i])
                                   .arg(i + 1)
                                   .arg(Megabytes(needed), Megabytes(budget)));
        }
        QImage picture;
        if (!reader.read(&picture) || picture.isNull())
            throw EFormatError(
                QStringLiteral("无法读取图片“%1”：%2").arg(names[i], PictureErrorText(reader.error())));
        pictures.push_back(std::move(picture));
        if (progress) progress(int(int64_t(i) * 100 / names.size()));
    }
    if (pictures.empty()) return;
    Frames = std::move(pictures);
    Counter = int(Frames.size());
    Unsaved = true;
}

void TSampleRecorder::ConvertAndSave(const QString& fileName, int rows, int cols,
                                     const TProgressEvent& progress) {
    if (rows > MaxGridSize || cols > MaxGridSize)
        throw ERefused(QStringLiteral("行数和列数必须在1到%1之间").arg(MaxGridSize));
    const int count = std::min(Counter, int(Frames.size()));
    if (rows >= 1 && cols >= 1) {
        // The beats hold two bytes per cell; the file is written from them.
        const uint64_t needed = uint64_t(rows) * uint64_t(cols) * 2 * uint64_t(count);
        const uint64_t budget = MemoryBudget(false);
        if (needed > budget)
            throw ERefused(QStringLiteral("内存不足: %1 帧 %2×%3 的程序需要 %4 MB, 可用 %5 MB")
                               .arg(count)
                               .arg(rows)
                               .arg(cols)
                               .arg(Megabytes(needed), Megabytes(budget)));
    }
    auto layers = ConvertPictures(Frames, count, rows, cols, progress);
    TOldLayerStream stream(*layers);
    stream.SaveToFile(fileName);
    Unsaved = false;
    if (progress) progress(100);
}

} // namespace sampler
