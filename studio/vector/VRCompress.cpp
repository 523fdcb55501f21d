#include "studio/vector/VRCompress.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "platform/Errors.h"
#include "studio/grid/FrameDataUnit.h"

namespace {

[[noreturn]] void IllegalOperation() {
    throw ERefused(QStringLiteral("非法流操作"));
}

// The smallest piece inflated at a time, so that many small reads cost few calls of zlib.
constexpr int64_t kMinPiece = int64_t(64) << 10;

} // namespace

/// A zlib compression stream at level 1 over the target; its output goes to the target in
/// pieces of its own buffer's size.
class TQVXCompressStream::TCompressor {
public:
    explicit TCompressor(TStream& target) : Target(target) {
        if (deflateInit(&Z, 1) != Z_OK) throw EVexoError("数据压缩失败");
    }
    ~TCompressor() { deflateEnd(&Z); }
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;

    void Write(const uint8_t* data, int64_t count) {
        while (count > 0) {
            // avail_in is 32-bit: hand very large writes over in parts.
            const uInt n = uInt(std::min<int64_t>(count, 1 << 30));
            Z.next_in = const_cast<Bytef*>(data);
            Z.avail_in = n;
            while (Z.avail_in > 0)
                Deflate(Z_NO_FLUSH);
            data += n;
            count -= n;
        }
    }

    /// Ends the zlib stream and writes out everything that is left.
    void End() {
        Z.next_in = nullptr;
        Z.avail_in = 0;
        while (Deflate(Z_FINISH) != Z_STREAM_END) {
        }
        WriteOut();
    }

private:
    int Deflate(int flush) {
        if (Z.avail_out == 0) WriteOut();
        Z.next_out = Out + Used;
        Z.avail_out = uInt(sizeof Out - Used);
        const uInt before = Z.avail_out;
        const int rc = deflate(&Z, flush);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw EVexoError("数据压缩失败");
        Used += size_t(before - Z.avail_out);
        if (Used == sizeof Out) WriteOut();
        return rc;
    }

    void WriteOut() {
        if (Used > 0) Target.WriteBuffer(Out, int64_t(Used));
        Used = 0;
        Z.avail_out = uInt(sizeof Out);
    }

    TStream& Target;
    z_stream Z{};
    uint8_t Out[65536];
    size_t Used = 0;
};

TQVXCompressStream::TQVXCompressStream(TStream& target)
    : Compressor(std::make_unique<TCompressor>(target)) {}

TQVXCompressStream::~TQVXCompressStream() = default;

int64_t TQVXCompressStream::Read(void*, int64_t) {
    IllegalOperation();
}

int64_t TQVXCompressStream::Seek(int64_t offset, TSeekOrigin origin) {
    if (offset == 0 && origin == TSeekOrigin::soCurrent) return Written;
    IllegalOperation();
}

void TQVXCompressStream::FlushBuffer() {
    if (Count > 0) {
        Compressor->Write(Buffer, Count);
        Count = 0;
    }
}

int64_t TQVXCompressStream::Write(const void* buffer, int64_t count) {
    if (!Compressor) IllegalOperation(); // written after Finish
    if (count <= 0) return 0;
    if (count < Capacity) {
        if (Capacity - Count < count) FlushBuffer();
        std::memcpy(Buffer + Count, buffer, size_t(count));
        Count += int32_t(count);
    } else {
        FlushBuffer();
        Compressor->Write(static_cast<const uint8_t*>(buffer), count);
    }
    Written += count;
    return count;
}

void TQVXCompressStream::Finish() {
    if (!Compressor) IllegalOperation();
    FlushBuffer();
    Compressor->End();
    Compressor.reset();
}

// ---------------------------------------------------------------- TInflateStream

/// A zlib decompression stream over the source, taking the source's bytes in pieces of its own
/// buffer's size.
class TInflateStream::TInflater {
public:
    TInflater(TStream& source, std::function<void(int)> progress)
        : Source(source), Progress(std::move(progress)) {
        if (inflateInit(&Z) != Z_OK) throw EFormatError(QStringLiteral("文件格式错误：无法解压动画数据"));
        if (Progress) Packed = StreamBytesLeft(source);
    }
    ~TInflater() { inflateEnd(&Z); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    /// Inflates into `out` up to `count` bytes and returns how many it made: fewer once the
    /// stream ended, its source ran out or its data turned out damaged.
    size_t Inflate(uint8_t* out, size_t count) {
        Z.next_out = out;
        Z.avail_out = uInt(count);
        while (Z.avail_out > 0 && !Stopped()) {
            if (Z.avail_in == 0) {
                const int64_t n = Source.Read(In, sizeof In);
                if (n <= 0) {
                    Exhausted = true;
                    break;
                }
                Z.next_in = In;
                Z.avail_in = uInt(n);
                Used += n;
                if (Progress && Packed > 0) Progress(int(std::min<int64_t>(Used, Packed) * 100 / Packed));
            }
            // No progress with input and room for output left can only be damaged data.
            const int rc = inflate(&Z, Z_NO_FLUSH);
            Ended = rc == Z_STREAM_END;
            Damaged = !Ended && rc != Z_OK && !(rc == Z_BUF_ERROR && Z.avail_in == 0);
        }
        return count - Z.avail_out;
    }
    /// Nothing more will come: the stream ended, its source ran out or its data is damaged.
    bool Stopped() const { return Ended || Exhausted || Damaged; }
    bool Damaged = false;

private:
    TStream& Source;
    std::function<void(int)> Progress;
    z_stream Z{};
    uint8_t In[65536];
    int64_t Packed = 0;
    int64_t Used = 0;
    bool Ended = false;
    bool Exhausted = false;
};

TInflateStream::TInflateStream(TStream& source, int64_t maxPlain, QString tooLarge,
                               std::function<void(int)> progress)
    : Inflater(std::make_unique<TInflater>(source, std::move(progress))), MaxPlain(maxPlain),
      TooLarge(std::move(tooLarge)) {}

TInflateStream::~TInflateStream() = default;

void TInflateStream::Fill(int64_t want) {
    while (Available() < want && !Inflater->Stopped()) {
        // What was read is given away once it is a good part of what is held.
        if (Head > 0 && (int64_t(Head) >= Piece || Head * 2 >= Plain.size())) {
            Plain.erase(Plain.begin(), Plain.begin() + ptrdiff_t(Head));
            Start += int64_t(Head);
            Head = 0;
            if (int64_t(Plain.capacity()) > 4 * std::max<int64_t>(int64_t(Plain.size()), Piece))
                Plain.shrink_to_fit();
        }
        const int64_t allowed = MaxPlain - (Start + int64_t(Plain.size()));
        if (allowed <= 0) {
            // At the bound: a stream that would give one byte more is refused.
            uint8_t probe;
            if (Inflater->Inflate(&probe, 1) > 0) throw EFormatError(TooLarge);
            return;
        }
        const int64_t piece = std::min(std::clamp(want - Available(), kMinPiece, Piece), allowed);
        const size_t old = Plain.size();
        Plain.resize(old + size_t(piece));
        Plain.resize(old + Inflater->Inflate(Plain.data() + old, size_t(piece)));
    }
}

int64_t TInflateStream::Read(void* buffer, int64_t count) {
    if (count <= 0) return 0;
    if (Available() < count) Fill(count);
    const int64_t n = std::min(count, Available());
    if (n == 0 && Inflater->Damaged) throw EFormatError(QStringLiteral("文件格式错误：动画数据已损坏"));
    std::memcpy(buffer, Plain.data() + Head, size_t(n));
    Head += size_t(n);
    return n;
}

int64_t TInflateStream::Write(const void*, int64_t) {
    IllegalOperation();
}

int64_t TInflateStream::Seek(int64_t offset, TSeekOrigin origin) {
    if (origin == TSeekOrigin::soEnd) throw EIOError(QStringLiteral("这种数据流不能移到末尾"));
    const int64_t position = Start + int64_t(Head);
    const int64_t target = origin == TSeekOrigin::soCurrent ? position + offset : offset;
    if (target < Start) throw EIOError(QStringLiteral("这种数据流不能退回已读过的数据"));
    // Forward past what is held, the bytes in between are inflated and given away.
    while (target > Start + int64_t(Plain.size())) {
        Head = Plain.size();
        Fill(std::min(target - (Start + int64_t(Head)), Piece));
        if (Available() == 0) return Start + int64_t(Head);
    }
    Head = size_t(target - Start);
    return target;
}

int64_t TInflateStream::GetSize() {
    throw EIOError(QStringLiteral("这种数据流不能给出大小"));
}

bool TInflateStream::Holds(int64_t count) {
    if (count <= Available()) return true;
    if (count > MaxPlain - (Start + int64_t(Head))) return false;
    try {
        Fill(count);
    } catch (const EVexoError&) {
        // What cannot be read is found by the read that reaches it.
        return false;
    }
    return Available() >= count;
}
