/*
 * Wraps a TStream in a byte buffer, one class for reading and one for writing. The reader refills
 * its buffer from the source and copies out of it, while a read at least as large as the buffer,
 * made when the buffer is empty, goes straight to the source. The writer gathers bytes until one
 * write no longer fits, then empties the buffer through `Finish`. Repositioning drops or empties
 * the buffer first. Size and seek calls, and calls in the opposite direction, throw.
 */
#include "studio/grid/BufferedStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Errors.h"

// ---------------------------------------------------------------- TBufferedReader

TBufferedReader::TBufferedReader(TStream& stream, int bufferSize)
    : Source(&stream), Buffer(size_t(std::max(bufferSize, 1))) {}

// Source is set from OwnedStream, so OwnedStream must stay declared before Source.
TBufferedReader::TBufferedReader(std::unique_ptr<TStream> owned, int bufferSize)
    : OwnedStream(std::move(owned)), Source(OwnedStream.get()), Buffer(size_t(std::max(bufferSize, 1))) {}

std::unique_ptr<TBufferedReader> TBufferedReader::CreateFromFile(const QString& fileName) {
    auto file = std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite);
    return std::unique_ptr<TBufferedReader>(new TBufferedReader(std::move(file), 8192));
}

TBufferedReader::~TBufferedReader() = default;

int64_t TBufferedReader::GetSize() { throw EVexoError("don't uses getSize"); }
void TBufferedReader::SetSize(int64_t) { throw EVexoError("don't uses SetSize"); }
int64_t TBufferedReader::Write(const void*, int64_t) { throw EVexoError("BufferedRead don't write Data"); }
int64_t TBufferedReader::Seek(int64_t, TSeekOrigin) { throw EVexoError("don't uses seek"); }

// Returns fewer than count bytes only when the source gives nothing more.
int64_t TBufferedReader::Read(void* buffer, int64_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        if (BufPos == BufLen) {
            // Large reads bypass the buffer; small ones refill it.
            if (count - done >= int64_t(Buffer.size())) {
                const int64_t n = Source->Read(out + done, count - done);
                if (n <= 0) break;
                done += n;
                continue;
            }
            BufLen = Source->Read(Buffer.data(), int64_t(Buffer.size()));
            BufPos = 0;
            if (BufLen <= 0) {
                // A failed or zero refill is kept as an empty buffer, so no negative length is
                // copied and the next read asks the source again.
                BufLen = 0;
                break;
            }
        }
        const int64_t n = std::min(count - done, BufLen - BufPos);
        std::memcpy(out + done, Buffer.data() + BufPos, size_t(n));
        BufPos += n;
        done += n;
    }
    return done;
}

void TBufferedReader::SetPosition(int64_t p) {
    Source->SetPosition(p);
    // Without this, the next read would return bytes from the old position.
    BufPos = BufLen = 0;
}

// ---------------------------------------------------------------- TBufferedWriter

TBufferedWriter::TBufferedWriter(TStream& stream, int bufferSize)
    : Target(stream), Buffer(size_t(std::max(bufferSize, 1))) {}

TBufferedWriter::~TBufferedWriter() {
    try {
        Finish();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "buffered writer: %s\n", e.what());
    }
}

int64_t TBufferedWriter::GetSize() { throw EVexoError("don't uses GetSize"); }
void TBufferedWriter::SetSize(int64_t) { throw EVexoError("don't uses SetSize"); }
int64_t TBufferedWriter::Read(void*, int64_t) { throw EVexoError("BufferedRead don't Read Data"); }
int64_t TBufferedWriter::Seek(int64_t, TSeekOrigin) { throw EVexoError("don't uses seek"); }

int64_t TBufferedWriter::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    const auto* in = static_cast<const uint8_t*>(buffer);
    // Example with an 8192-byte buffer holding 8000 bytes: a write of 500 empties the buffer, then
    // buffers the 500. A write of 9000 goes straight to the target after emptying the buffer.
    if (BufLen + count > int64_t(Buffer.size())) {
        Finish();
        if (count >= int64_t(Buffer.size())) {
            Target.WriteBuffer(in, count);
            return count;
        }
    }
    std::memcpy(Buffer.data() + BufLen, in, size_t(count));
    BufLen += count;
    return count;
}

void TBufferedWriter::Finish() {
    if (BufLen == 0) return;
    const int64_t n = BufLen;
    // BufLen is zeroed before the write, so if WriteBuffer throws, the destructor's `Finish` does
    // not try the same bytes again.
    BufLen = 0;
    Target.WriteBuffer(Buffer.data(), n);
}

void TBufferedWriter::SetPosition(int64_t p) {
    // Buffered bytes go out at the old position before the target moves.
    Finish();
    Target.SetPosition(p);
}
