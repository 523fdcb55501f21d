#pragma once

#include <cstdint>
#include <memory>

#include "platform/Stream.h"

/// VexoForge's block-compressed stream: a 7-byte header (block size in KiB, CRC flag, block
/// count) and blocks of at most one block size of data, each one zlib stream with its length,
/// CRC-32 and uncompressed length in front. All fields little-endian.
namespace forge {

/// The work buffer of the compressed streams.
class TVRMemoryStream : public TMemoryStream {};

/// What the compressing and the inflating stream share: the work buffer and the target or
/// source stream (not owned).
class TVRCustomStream : public TStream {
public:
    explicit TVRCustomStream(TStream& stream) : Stream(stream), Buffer(std::make_unique<TVRMemoryStream>()) {}

    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

    /// CRC-32 (zlib's) of the whole content of a memory stream.
    static uint32_t BlockCrc(TMemoryStream& m);
    /// A new memory stream holding the zlib stream of `m`'s whole content, fastest level.
    static std::unique_ptr<TVRMemoryStream> CompressBuffer(TMemoryStream& m);
    /// Replaces `m`, which holds [uint32 uncompressed length][zlib stream], by a new memory
    /// stream of exactly that many inflated bytes, positioned at 0. `maxLength` bounds the
    /// stated length; damaged data or a length the data does not fill raise `EFormatError`.
    static void DecompressBuffer(std::unique_ptr<TVRMemoryStream>& m, int64_t maxLength);

protected:
    TStream& Stream;
    std::unique_ptr<TVRMemoryStream> Buffer;
};

/// Writes the header and compressed blocks into the target. `Finish` writes the last block;
/// freeing the stream alone does not.
class TVRCompressStream : public TVRCustomStream {
public:
    explicit TVRCompressStream(TStream& target, int blockSizeKiB = 1024);

    /// Raises "非法流操作".
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    /// Appends the partly filled last block (the header alone when nothing was written).
    void Finish();

private:
    void WriteHeader();
    void FlushBlock();

    uint32_t BlockCount = 0;
    uint16_t BlockSizeKiB;
    uint8_t CrcFlag = 0;
    int32_t BlockSize;
    int64_t HeaderPos;
    bool HeaderWritten = false;
};

/// Reads the blocks of a compressed stream back as one continuous byte stream, from the
/// source's current position, never beyond the last block the header counts.
class TVRUnCompressStream : public TVRCustomStream {
public:
    /// Reads the header; a short or impossible header raises `EFormatError`.
    explicit TVRUnCompressStream(TStream& source);

    /// The bytes delivered, fewer than `count` at the end of the data. A CRC mismatch raises
    /// "CRC校验码错误"; damaged blocks raise `EFormatError`.
    int64_t Read(void* buffer, int64_t count) override;
    /// Raises "非法流操作".
    int64_t Write(const void* buffer, int64_t count) override;

private:
    bool LoadBlock();

    int32_t BlockLength = 0;
    uint32_t BlockCount = 0;
    int32_t BlocksLoaded = 0;
    uint8_t CrcFlag = 0;
    int32_t BlockSize = 0;
    int32_t Consumed = 0;
};

} // namespace forge
