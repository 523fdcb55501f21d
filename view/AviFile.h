#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "view/AviWriter.h"

namespace view {

/// An AVI video that cannot be opened: its text is the player's message ("Failed to create AVI
/// video work file"), `Detail` says what is wrong with the file.
class EAviOpenError : public EAviError {
public:
    explicit EAviOpenError(const QString& detail)
        : EAviError(QStringLiteral("Failed to create AVI video work file")), DetailText(detail) {}
    const QString& Detail() const { return DetailText; }

private:
    QString DetailText;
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
    /// Frame format: bits per pixel and compression code of the bitmap header.
    uint16_t BitCount = 0;
    uint32_t Compression = 0;

    /// Length of the video in milliseconds.
    int64_t LengthMs() const;
    /// Time of one frame in whole milliseconds (at least 1).
    int FrameIntervalMs() const;
    /// The frame shown at `ms` milliseconds from the start (0 … Length − 1).
    int FrameAt(int64_t ms) const;
};

/// Reads an AVI video (RIFF "AVI "): the headers, the first video stream's format and where each
/// of its frames lies, and decodes frames on request. Uncompressed frames of 8 bits with their
/// colour table, 24 and 32 bits are played; any other compression is refused. Every size, count
/// and offset is checked against the file before it is used, so a truncated or corrupt file is
/// refused with `EAviOpenError` when it is opened.
class TAviFile {
public:
    /// Opens and parses the file; raises `EAviOpenError`.
    static std::unique_ptr<TAviFile> Open(const QString& fileName);
    /// Parses a stream holding a whole AVI file (the stream is owned).
    static std::unique_ptr<TAviFile> Read(std::unique_ptr<TStream> stream);

    const TAviFileInfo& Info() const { return FileInfo; }
    /// Frame `index` (0-based) as a picture of the bitmap header's size; a frame stored empty
    /// (a dropped frame) repeats the frame before it (the first stored one at the start). Raises `EAviError`
    /// when the data under the index is not the frame it claims to be.
    QImage DecodeFrame(int index);

    /// Largest side and area of a video the player takes.
    static constexpr int64_t MaxSide = 16384;
    static constexpr int64_t MaxArea = int64_t(16) << 20;

private:
    struct TFrameRef {
        int64_t Offset; // of the chunk header
        uint32_t Size;
    };

    explicit TAviFile(std::unique_ptr<TStream> stream) : Stream(std::move(stream)) {}
    void Parse();
    /// Reads the 8-byte header of the chunk at `pos` into `id` and gives the chunk's size; a
    /// chunk reaching past `end` is refused with `refusal` (its %1 the offset).
    int64_t ReadChunkHeader(int64_t pos, int64_t end, uint8_t* id, const char* refusal);
    void ParseHeaders(int64_t pos, int64_t end);
    void ParseStreamList(int64_t pos, int64_t end, int streamNumber);
    void ParseIndex(int64_t pos, int64_t size);
    void ScanMovi(int64_t pos, int64_t end, int depth);
    void CheckFrames();
    bool IsVideoChunk(const uint8_t id[4]) const;

    std::unique_ptr<TStream> Stream;
    int64_t FileSize = 0;
    TAviFileInfo FileInfo;
    // The first video stream.
    int VideoStream = -1;
    int32_t BmpWidth = 0, BmpHeight = 0;
    bool TopDown = false;
    int64_t RowBytes = 0;
    int64_t FrameBytes = 0;
    std::vector<QRgb> Palette;
    uint32_t StreamLength = 0;
    // The movie data and its index.
    int64_t MoviStart = -1, MoviEnd = -1;
    int64_t IndexPos = -1, IndexSize = 0;
    std::vector<TFrameRef> FrameRefs;
    int FirstStored = -1; // the first frame that is not empty
    // The last frame decoded (a dropped frame repeats it).
    int LastIndex = -1;
    QImage LastFrame;
};

/// "总时间" followed by the length in hours, minutes and seconds ("1小时2分3秒"; the hours only
/// when there is at least one; seconds rounded).
QString AviTotalTimeText(int64_t lengthMs);

} // namespace view
