#pragma once

#include <cstdint>
#include <memory>

#include "platform/Stream.h"

/// Write-only stream that compresses everything written to it into one zlib stream (two-byte
/// header, deflate data at the fastest level, Adler-32 checksum) on a target stream. Movie
/// bodies are written field by field, so writes below the buffer capacity are collected in a
/// 4096-byte buffer and reach the compressor in larger pieces; larger writes go straight to it
/// once the buffer is flushed, so the bytes keep their order.
///
/// `Finish` must be called once after the last write: it flushes the buffer and ends the zlib
/// stream. Destroyed without `Finish`, the stream writes nothing more and the target holds an
/// incomplete zlib stream. Errors of the target or the compressor reach the caller.
class TQVXCompressStream : public TStream {
public:
    /// The buffer's capacity.
    static constexpr int32_t Capacity = 4096;

    /// `target` is not owned and must outlive the stream.
    explicit TQVXCompressStream(TStream& target);
    ~TQVXCompressStream() override;
    TQVXCompressStream(const TQVXCompressStream&) = delete;
    TQVXCompressStream& operator=(const TQVXCompressStream&) = delete;

    /// The stream cannot be read: raises "非法流操作".
    int64_t Read(void* buffer, int64_t count) override;
    /// Takes all `count` bytes and returns count.
    int64_t Write(const void* buffer, int64_t count) override;
    /// Only the position can be asked for (the number of bytes written so far); any other
    /// seek raises "非法流操作".
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

    /// Flushes the buffer and ends the zlib stream on the target.
    void Finish();

    /// Bytes waiting in the buffer.
    int32_t BufferedCount() const { return Count; }

private:
    class TCompressor;

    /// Hands the buffered bytes to the compressor.
    void FlushBuffer();

    int32_t Count = 0;
    uint8_t Buffer[Capacity];
    std::unique_ptr<TCompressor> Compressor;
    int64_t Written = 0;
};
