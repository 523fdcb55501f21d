#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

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

/// Read-only stream of what one zlib stream inflates to, inflated from the source stream's
/// position piece by piece as it is read: memory holds what a reader asked for and has not read
/// yet, never the whole, so a movie body is read, and its attached file copied out, without the
/// body ever lying in memory at once. The stream's end is learnt only by reading on: its size
/// cannot be asked for, and `Holds` reads ahead as far as its question needs.
///
/// At most `maxPlain` bytes are inflated: a stream that goes on beyond them raises `EFormatError`
/// with `tooLarge` when a read needs them. Damaged data raises `EFormatError` when a read reaches
/// it. A stream that ends early (the source holds no more) gives what it had, as a file does.
class TInflateStream : public TStream {
public:
    /// `source` is not owned and must outlive the stream. `progress`, when given, is told the
    /// percentage of the source's remaining bytes inflated so far.
    TInflateStream(TStream& source, int64_t maxPlain, QString tooLarge,
                   std::function<void(int)> progress = {});
    ~TInflateStream() override;
    TInflateStream(const TInflateStream&) = delete;
    TInflateStream& operator=(const TInflateStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    /// The stream cannot be written: raises "非法流操作".
    int64_t Write(const void* buffer, int64_t count) override;
    /// Forward from the position (skipping inflates what is skipped) or back within what has not
    /// been given away yet; the end cannot be sought.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    /// Unknown before the stream is read to its end: raises `EIOError`.
    int64_t GetSize() override;
    /// Inflates ahead until `count` bytes lie after the position, the stream ends or its data
    /// turns out damaged (then false: the read that reaches the damage raises); never beyond
    /// `maxPlain`.
    bool Holds(int64_t count) override;

    /// Bytes kept in memory at most for reading ahead, beyond what a single read or `Holds` asks for.
    static constexpr int64_t Piece = int64_t(1) << 20;

private:
    class TInflater;

    /// Makes at least `want` bytes lie after the position, as far as the stream goes.
    void Fill(int64_t want);
    int64_t Available() const { return int64_t(Plain.size() - Head); }

    std::unique_ptr<TInflater> Inflater;
    /// Inflated bytes not yet given away; `Plain[Head]` lies at the position.
    std::vector<uint8_t> Plain;
    size_t Head = 0;
    /// Body offset of `Plain[0]`.
    int64_t Start = 0;
    int64_t MaxPlain;
    QString TooLarge;
};
