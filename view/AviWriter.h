#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QRect>
#include <QString>

#include "platform/Errors.h"
#include "platform/Stream.h"

namespace view {

/// The 40-byte header of a device-independent bitmap, as AVI frames carry it.
struct TBitmapInfoHeader {
    uint32_t Size = 40;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t Planes = 1;
    uint16_t BitCount = 0;
    uint32_t Compression = 0;
    uint32_t SizeImage = 0;
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t ClrUsed = 0;
    uint32_t ClrImportant = 0;

    /// Bytes of one row, padded to a multiple of 32 bits.
    int64_t RowBytes() const { return ((int64_t(Width) * BitCount + 31) / 32) * 4; }
    /// Header plus colour table: 40 + 4 × 2^bits for up to 8 bits.
    int64_t InfoSize() const { return 40 + (BitCount <= 8 ? 4 * (int64_t(1) << BitCount) : 0); }
};

/// A writer or reader error. Its text is the writer's message, which goes to the log; `Reason`
/// says in the user's words what went wrong.
class EAviError : public EIOError {
public:
    explicit EAviError(const QString& text, const QString& reason = {})
        : EIOError(text), ReasonText(reason) {}
    /// What went wrong, in the user's words: the reason given, else the text itself.
    QString Reason() const { return ReasonText.isEmpty() ? Message() : ReasonText; }

private:
    QString ReasonText;
};

/// Writes uncompressed AVI video: one video stream of key frames, as 8-bit frames with a
/// 256-entry colour table or as 24-bit frames. The file goes to a temporary file that
/// `CloseStream` renames over `FileName` once every frame is written; a stream that failed
/// leaves the target as it was.
class TAviWriter {
public:
    /// `screenWidth` and `screenHeight` give the default video size (a tenth of each).
    TAviWriter(int screenWidth = 640, int screenHeight = 480);
    ~TAviWriter();
    TAviWriter(const TAviWriter&) = delete;
    TAviWriter& operator=(const TAviWriter&) = delete;

    int Height;
    int Width;
    /// Milliseconds per frame: the stream's scale over a rate of 1000.
    int FrameTime = 1000;
    bool Stretch = true;
    QString FileName;
    /// Fired with the writer and a frame index; with 0 when a stream is opened.
    std::function<void(TAviWriter&, int)> OnProcess;

    void OpenStream24(const QImage& frame) { OpenStream(frame, 24); }
    void OpenStream8(const QImage& frame) { OpenStream(frame, 8); }
    void AddFrame24(const QImage& frame, int index) { AddFrame(frame, index, 24); }
    void AddFrame8(const QImage& frame, int index) { AddFrame(frame, index, 8); }
    /// Finishes the headers and the index and replaces the target by the written file; after a
    /// failure it only releases the temporary file.
    void CloseStream();

    /// The header of `bitmap` at `pixelFormat` bits (1, 4, 8 or 24).
    static TBitmapInfoHeader InitBitmapHeader(const QImage& bitmap, int pixelFormat);
    /// Where a frame goes in a `roomW` × `roomH` picture when stretched: a larger frame scaled
    /// down keeping its aspect ratio, a smaller one at its size, centred.
    static QRect FitRect(int frameW, int frameH, int roomW, int roomH);
    /// Why a video of `width` × `height` cannot be written, in the user's words.
    static QString SizeRefusal(int width, int height);
    /// The fixed colour table of 8-bit frames: a 6 × 6 × 6 colour cube, then grey levels.
    static const std::vector<uint32_t>& Palette8();
    /// Largest width or height of the video.
    static constexpr int MaxSide = 16384;

private:
    void OpenStream(const QImage& frame, int bits);
    void AddFrame(const QImage& frame, int index, int bits);
    /// The work bitmap with `frame` drawn in, as the rows of a DIB of `Bits` bits, bottom-up.
    std::vector<uint8_t> FramePixels(const QImage& frame);
    void WriteHeaders();
    [[noreturn]] void RaiseFrame(uint32_t code, const QString& reason = {});

    std::unique_ptr<TSafeFileStream> File;
    QImage Work;
    TBitmapInfoHeader Info;
    int Bits = 24;
    bool Failed = false;
    int64_t MoviStart = 0;
    std::vector<uint32_t> Sizes;
    std::vector<uint32_t> Offsets;
};

/// One file of an export: its name and its frames, 0-based.
struct TAviFilePart {
    QString FileName;
    int First = 0;
    int Count = 0;
};

/// Bytes that a `width` × `height` picture takes as a .bmp file at `bits` bits per pixel.
int64_t SavedBitmapSize(int width, int height, int bits);

/// Largest size of one file of a split export (640 MiB).
constexpr int64_t AviSplitBytes = 671088640;

/// The files of an export of frames `start` … `end` (1-based, inclusive): one file named
/// `fileName`, or with `split` files of (640 MiB div `savedFrameBytes`) frames each, file k
/// named `fileName` without its ".avi", then k, then ".avi".
std::vector<TAviFilePart> PlanAviFiles(const QString& fileName, int start, int end, bool split,
                                       int64_t savedFrameBytes);

} // namespace view
