#pragma once

#include <cstdint>
#include <memory>

#include <QImage>
#include <QString>

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "view/AviWriter.h"

namespace view {

/// An AVI video that cannot be opened: its text is the player's message ("Failed to create AVI
/// video work file"), its `Reason` what is wrong with the file (the decoder's own reason).
class EAviOpenError : public EAviError {
public:
    explicit EAviOpenError(const QString& reason)
        : EAviError(QStringLiteral("Failed to create AVI video work file"), reason) {}
};

/// What the player takes from an AVI file's headers.
struct TAviFileInfo {
    /// Picture size of the video.
    int32_t Width = 0;
    int32_t Height = 0;
    /// Time of one frame: Scale / Rate seconds.
    uint32_t Scale = 0;
    uint32_t Rate = 0;
    /// Video frames that can be shown.
    int32_t Length = 0;

    /// Length of the video in milliseconds.
    int64_t LengthMs() const;
    /// Time of one frame in whole milliseconds (at least 1).
    int FrameIntervalMs() const;
    /// The frame shown at `ms` milliseconds from the start (0 … Length − 1).
    int FrameAt(int64_t ms) const;
    /// The first millisecond at which frame `index` is shown.
    int64_t FrameStartMs(int index) const;
};

/// Format of the sound that `TAviFile::ReadAudio` delivers: signed 16-bit samples, channels
/// interleaved.
struct TAviAudioFormat {
    int SampleRate = 0;
    int Channels = 0;
    int BytesPerFrame() const { return 2 * Channels; }
};

/// Reads an AVI video through FFmpeg (the "avi" demuxer and whatever decoder the video stream
/// names): the first video stream's size, frame time and length, its frames on request, and the
/// first sound stream as 16-bit samples. The file is read through a `TStream`, so a file on
/// disk and bytes in memory take the same path. Pictures and frame counts are bounded before
/// anything is decoded, so a damaged file is refused with `EAviOpenError` when it is opened or
/// shows the last frame that decoded.
class TAviFile {
public:
    /// Opens and parses the file; raises `EAviOpenError`.
    static std::unique_ptr<TAviFile> Open(const QString& fileName);
    /// Parses a stream holding a whole AVI file (the stream is owned). `threads` is the number
    /// of decoding threads (0: as many as the decoder finds useful).
    static std::unique_ptr<TAviFile> Read(std::unique_ptr<TStream> stream, int threads = 0);
    ~TAviFile();
    TAviFile(const TAviFile&) = delete;
    TAviFile& operator=(const TAviFile&) = delete;

    const TAviFileInfo& Info() const { return FileInfo; }
    /// Frame `index` (0-based) as a picture of the video's size. Moving forward decodes on from
    /// the frame shown; any other move seeks to the key frame at or before the frame and decodes
    /// forward to it. A frame the file does not store (a dropped frame, or frames past a
    /// truncation) repeats the frame before it, the first stored one at the start. Raises
    /// `EAviError` when no frame at all can be decoded there.
    QImage DecodeFrame(int index);

    /// Whether the file has a sound stream that can be decoded.
    bool HasAudio() const;
    /// The sound stream's own sample rate and channel count (at most 2).
    TAviAudioFormat NativeAudioFormat() const;
    /// Moves the sound to `ms` milliseconds from the start, delivered in `format` from now on.
    void SeekAudio(int64_t ms, const TAviAudioFormat& format);
    /// Fills `buffer` with up to `bytes` bytes of sound (whole sample frames) and gives the count;
    /// 0 at the end of the sound.
    int64_t ReadAudio(char* buffer, int64_t bytes);

    /// Largest side and area of a video the player takes.
    static constexpr int64_t MaxSide = 16384;
    static constexpr int64_t MaxArea = int64_t(16) << 20;

private:
    struct TImpl;
    TAviFile();
    std::unique_ptr<TImpl> D;
    TAviFileInfo FileInfo;
};

/// "总时间" followed by the length in hours, minutes and seconds ("1小时2分3秒"; the hours only
/// when there is at least one; seconds rounded).
QString AviTotalTimeText(int64_t lengthMs);

} // namespace view
