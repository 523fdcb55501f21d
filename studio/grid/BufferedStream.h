#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "platform/Stream.h"

/// Forward-only reading stream that passes reads through a buffer over a file stream, so that
/// many small reads of beats cost few file operations. Everything besides reading and
/// `SetPosition` raises an error with a fixed English text.
class TBufferedReader : public TStream {
public:
    /// A reader over a given stream (not owned).
    TBufferedReader(TStream& stream, int bufferSize);
    /// Opens the file for reading, denying writers, through an 8192-byte buffer.
    static std::unique_ptr<TBufferedReader> CreateFromFile(const QString& fileName);
    ~TBufferedReader() override;

    int64_t GetSize() override;
    void SetSize(int64_t size) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    /// Moves the reader to byte p of the file; the buffer is discarded.
    void SetPosition(int64_t p);

private:
    TBufferedReader(std::unique_ptr<TStream> owned, int bufferSize);
    std::unique_ptr<TStream> OwnedStream;
    TStream* Source;
    std::vector<uint8_t> Buffer;
    int64_t BufPos = 0;
    int64_t BufLen = 0;
};

/// Forward-only writing stream that gathers writes in a buffer over a file stream.
/// `Finish` writes out what is buffered and raises when the stream does not take it; the
/// destructor writes out what is left only as a best effort, so a caller that must know that
/// its data reached the file calls `Finish`.
class TBufferedWriter : public TStream {
public:
    /// A writer over a given stream (not owned).
    TBufferedWriter(TStream& stream, int bufferSize);
    ~TBufferedWriter() override;

    int64_t GetSize() override;
    void SetSize(int64_t size) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    /// Writes out the buffer and continues at byte p of the file.
    void SetPosition(int64_t p);
    /// Writes out the buffer; raises `EWriteError` when the target does not take all of it.
    void Finish();

private:
    TStream& Target;
    std::vector<uint8_t> Buffer;
    int64_t BufLen = 0;
};
