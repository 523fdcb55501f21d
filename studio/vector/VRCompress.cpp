#include "studio/vector/VRCompress.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "platform/Errors.h"

namespace {

[[noreturn]] void IllegalOperation() {
    throw ERefused(QStringLiteral("非法流操作"));
}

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
