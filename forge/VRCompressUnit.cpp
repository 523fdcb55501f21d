/*
 * Writes and reads a block-compressed stream: a 7-byte header (block size in KiB as 16-bit
 * little-endian, a CRC flag byte, a 32-bit block count), then blocks of packed length plus 4, CRC,
 * uncompressed length and zlib data. TVRCompressStream buffers writes up to one block, compresses
 * each full block and patches the header's count; Finish must be called to write the header of an
 * empty stream and flush the last partial block. TVRUnCompressStream reads the header on
 * construction and inflates one block at a time as Read needs it, checking lengths and CRC;
 * neither stream seeks or works in the other direction.
 */
#include "forge/VRCompressUnit.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"

namespace forge {

namespace {

[[noreturn]] void IllegalOperation() {
    throw ERefused(QStringLiteral("非法流操作"));
}

[[noreturn]] void Damaged() {
    throw EFormatError("文件已损坏：压缩数据块损坏");
}

} // namespace

// ---------------------------------------------------------------- TVRCustomStream

int64_t TVRCustomStream::Seek(int64_t, TSeekOrigin) {
    IllegalOperation();
}

uint32_t TVRCustomStream::BlockCrc(TMemoryStream& m) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const uint8_t* p = m.Memory();
    int64_t left = m.GetSize();
    while (left > 0) {
        // The CRC is fed in pieces so a block of any size passes lengths that fit uInt.
        const uInt n = uInt(std::min<int64_t>(left, 65521));
        crc = crc32(crc, p, n);
        p += n;
        left -= n;
    }
    return uint32_t(crc);
}

std::unique_ptr<TVRMemoryStream> TVRCustomStream::CompressBuffer(TMemoryStream& m) {
    auto out = std::make_unique<TVRMemoryStream>();
    // Sized to compressBound so compress2 has room, then shrunk to what level 1 produced.
    uLongf size = compressBound(uLong(m.GetSize()));
    out->SetSize(int64_t(size));
    if (compress2(out->Memory(), &size, m.Memory(), uLong(m.GetSize()), 1) != Z_OK)
        throw EVexoError("数据压缩失败");
    out->SetSize(int64_t(size));
    out->SetPosition(0);
    return out;
}

void TVRCustomStream::DecompressBuffer(std::unique_ptr<TVRMemoryStream>& m, int64_t maxLength) {
    const int64_t size = m->GetSize();
    if (size < 4) Damaged();
    // The first four bytes hold the uncompressed length written by FlushBlock.
    const int64_t length = ByteOrder::LoadLE32(m->Memory());
    // zlib cannot expand data more than about 1032 times; a larger promise is damage.
    if (length > maxLength || length > (size - 4) * 1040 + 64) Damaged();
    auto out = std::make_unique<TVRMemoryStream>();
    // One byte more than promised shows data that inflates to more than its stated length.
    out->SetSize(length + 1);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EVexoError("数据解压失败");
    z.next_in = m->Memory() + 4;
    z.avail_in = uInt(size - 4);
    z.next_out = out->Memory();
    z.avail_out = uInt(length + 1);
    const int rc = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    // Inflation must end the zlib stream and produce exactly the stated length.
    if (rc != Z_STREAM_END || int64_t(produced) != length) Damaged();
    out->SetSize(length);
    out->SetPosition(0);
    // The caller's buffer is replaced by the inflated one.
    m = std::move(out);
}

// ---------------------------------------------------------------- TVRCompressStream

TVRCompressStream::TVRCompressStream(TStream& target, int blockSizeKiB)
    : TVRCustomStream(target), BlockSizeKiB(uint16_t(std::clamp(blockSizeKiB, 1, 65535))),
      BlockSize(int32_t(BlockSizeKiB) * 1024), HeaderPos(target.Position()) {
    // Block size is clamped to 1..65535 KiB to fit the header's 16-bit field.
    Buffer->Data().reserve(size_t(BlockSize));
}

int64_t TVRCompressStream::Read(void*, int64_t) {
    IllegalOperation();
}

void TVRCompressStream::WriteHeader() {
    // Remembered so FlushBlock can patch the count at HeaderPos + 3.
    HeaderPos = Stream.Position();
    uint8_t h[7];
    ByteOrder::StoreLE16(h, BlockSizeKiB);
    h[2] = CrcFlag;
    // The count starts at 0 and is rewritten after each block.
    ByteOrder::StoreLE32(h + 3, 0);
    Stream.WriteBuffer(h, sizeof h);
    HeaderWritten = true;
}

int64_t TVRCompressStream::Write(const void* buffer, int64_t count) {
    if (!HeaderWritten) WriteHeader();
    if (count <= 0) return 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    int64_t left = count;
    while (left > 0) {
        const int64_t room = BlockSize - Buffer->Position();
        // A full buffer is flushed only when more bytes arrive, so an exactly full last block
        // waits for Finish.
        if (room <= 0) {
            FlushBlock();
            continue;
        }
        const int64_t n = std::min(left, room);
        Buffer->WriteBuffer(p, n);
        p += n;
        left -= n;
    }
    return count;
}

void TVRCompressStream::FlushBlock() {
    const int64_t used = Buffer->GetSize();
    // An empty buffer writes nothing, so Finish adds no empty block.
    if (used <= 0 || used > BlockSize) return;
    ++BlockCount;
    const int64_t pos = Stream.Position();
    // Patches the header's count, then returns to the end to append the block.
    Stream.SetPosition(HeaderPos + 3);
    Stream.WriteUInt32LE(BlockCount);
    Stream.SetPosition(pos);
    // The CRC covers the uncompressed bytes, checked after inflation on reading.
    const uint32_t crc = CrcFlag ? BlockCrc(*Buffer) : 0;
    auto packed = CompressBuffer(*Buffer);
    Stream.WriteUInt32LE(uint32_t(packed->GetSize() + 4));
    Stream.WriteUInt32LE(crc);
    Stream.WriteUInt32LE(uint32_t(used));
    Stream.WriteBuffer(packed->Memory(), packed->GetSize());
    Buffer->SetSize(0);
    Buffer->SetPosition(0);
}

void TVRCompressStream::Finish() {
    // Even an empty stream gets its 7-byte header with a count of 0, which the reader requires.
    if (!HeaderWritten) WriteHeader();
    FlushBlock();
}

// ---------------------------------------------------------------- TVRUnCompressStream

TVRUnCompressStream::TVRUnCompressStream(TStream& source) : TVRCustomStream(source) {
    uint8_t h[7];
    if (source.Read(h, sizeof h) != int64_t(sizeof h))
        throw EFormatError("文件已损坏或被截断：压缩数据头不完整");
    const int kib = ByteOrder::LoadLE16(h);
    // A block size of 0 would bound every block at 0 bytes.
    if (kib == 0) throw EFormatError("文件已损坏：压缩数据头损坏");
    BlockSize = kib * 1024;
    CrcFlag = h[2];
    BlockCount = ByteOrder::LoadLE32(h + 3);
}

int64_t TVRUnCompressStream::Write(const void*, int64_t) {
    IllegalOperation();
}

bool TVRUnCompressStream::LoadBlock() {
    // Stops at the header's count even if more data follows.
    if (uint32_t(BlocksLoaded) >= BlockCount) return false;
    const int64_t left = Stream.Remaining();
    // A source ending before the count is reached yields a short Read rather than an error.
    if (left == 0) return false;
    // Fewer than 12 bytes cannot hold the packed length, CRC and uncompressed length.
    if (left < 12) Damaged();
    const uint32_t l = Stream.ReadUInt32LE();
    const uint32_t crc = Stream.ReadUInt32LE();
    // A block holds its uncompressed length and at most a block's worth of compressed data.
    if (l < 4 || int64_t(l) > left - 8 || int64_t(l) - 4 > int64_t(compressBound(uLong(BlockSize))) + 64)
        Damaged();
    auto block = std::make_unique<TVRMemoryStream>();
    block->SetSize(l);
    Stream.ReadBuffer(block->Memory(), l);
    DecompressBuffer(block, BlockSize);
    if (CrcFlag && BlockCrc(*block) != crc) throw EFormatError(QStringLiteral("CRC校验码错误"));
    Buffer = std::move(block);
    BlockLength = int32_t(Buffer->GetSize());
    Consumed = 0;
    ++BlocksLoaded;
    return true;
}

int64_t TVRUnCompressStream::Read(void* buffer, int64_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        // When the current block is used up the next is loaded; with none left Read returns what
        // it has.
        if (Consumed >= BlockLength) {
            if (!LoadBlock()) break;
            continue;
        }
        const int64_t n = std::min<int64_t>(count - done, BlockLength - Consumed);
        std::memcpy(out + done, Buffer->Memory() + Consumed, size_t(n));
        Consumed += int32_t(n);
        done += n;
    }
    return done;
}

} // namespace forge
