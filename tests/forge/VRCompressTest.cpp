/*
 * Round-trip and format tests for the VR compression streams. TVRCompressStream writes a 7-byte
 * header into a TMemoryStream: two block-size bytes, a CRC flag byte, then a little-endian block
 * count. Each block follows with L, CRC, length and zlib data. TVRUnCompressStream reads that
 * layout back, and these tests check both directions. HandMade builds blocks by hand so the reader
 * can be given CRCs, lengths and damage the writer would never produce. Every failure must surface
 * as an EVexoError.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <zlib.h>

#include "forge/VRCompressUnit.h"
#include "platform/ByteOrder.h"
#include "platform/Errors.h"

using namespace forge;

namespace {

using TBytes = std::vector<uint8_t>;

// Finish runs before m.Data() so the returned bytes are the completed stream; the empty-stream
// test shows the header appears only once Finish has run.
TBytes Compress(const TBytes& data) {
    TMemoryStream m;
    TVRCompressStream c(m);
    c.WriteBuffer(data.data(), int64_t(data.size()));
    c.Finish();
    return m.Data();
}

/// Everything the reader delivers, asking for `chunk` bytes at a time.
TBytes Inflate(const TBytes& stream, int64_t chunk = 4096) {
    TMemoryStream m(stream);
    TVRUnCompressStream u(m);
    TBytes out;
    TBytes buf(static_cast<size_t>(chunk));
    for (;;) {
        const int64_t n = u.Read(buf.data(), chunk);
        out.insert(out.end(), buf.begin(), buf.begin() + n);
        if (n < chunk) break;
    }
    return out;
}

// Only EVexoError is caught, so any other exception still fails the test; "no error" is returned
// when f returns normally.
std::string ErrorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const EVexoError& e) {
        return e.what();
    }
    return "no error";
}

TBytes Le32(uint32_t v) {
    TBytes b(4);
    ByteOrder::StoreLE32(b.data(), v);
    return b;
}

TBytes Zlib(const TBytes& data) {
    // compressBound sizes the buffer for the worst case, and resize trims it to the n that
    // compress2 reports, at level 1.
    uLongf n = compressBound(uLong(data.size()));
    TBytes out(n);
    compress2(out.data(), &n, data.data(), uLong(data.size()), 1);
    out.resize(n);
    return out;
}

/// A stream of one block built from the format table: header, L, CRC, length, zlib data.
TBytes HandMade(uint8_t crcFlag, uint32_t crc, uint32_t length, const TBytes& zdata) {
    TBytes s = {0x00, 0x04, crcFlag, 1, 0, 0, 0};
    for (const TBytes& part : {Le32(uint32_t(zdata.size() + 4)), Le32(crc), Le32(length), zdata})
        s.insert(s.end(), part.begin(), part.end());
    return s;
}

} // namespace

TEST(ForgeVRCompress, EmptyStreamIsTheHeaderAlone) {
    TMemoryStream m;
    {
        TVRCompressStream c(m);
        EXPECT_EQ(c.Write(nullptr, 0), 0);
        c.Finish();
    }
    EXPECT_EQ(m.Data(), (TBytes{0x00, 0x04, 0x00, 0, 0, 0, 0}));
    EXPECT_TRUE(Inflate(m.Data()).empty());
}

TEST(ForgeVRCompress, FullBlocksSplitAtOneMebibyte) {
    TBytes data((1 << 20) + 10);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + (i >> 11));
    const TBytes s = Compress(data);
    // Header of 7 plus two blocks of 12 bytes of fields each.
    ASSERT_GT(s.size(), 7u + 24u);
    EXPECT_EQ(ByteOrder::LoadLE32(&s[3]), 2u); // block count
    const uint32_t l1 = ByteOrder::LoadLE32(&s[7]);
    EXPECT_EQ(ByteOrder::LoadLE32(&s[11]), 0u); // no CRC
    EXPECT_EQ(ByteOrder::LoadLE32(&s[15]), 1u << 20);
    // Second block starts after the header (7), the first block's L and CRC (8), and the L bytes
    // those cover.
    const size_t second = 7 + 8 + l1;
    EXPECT_EQ(ByteOrder::LoadLE32(&s[second + 8]), 10u);
    EXPECT_EQ(second + 8 + ByteOrder::LoadLE32(&s[second]), s.size());
    // Reading 1000 at a time makes reads cross the boundary between the two blocks.
    EXPECT_EQ(Inflate(s, 1000), data);
}

TEST(ForgeVRCompress, SmallWritesShareOneBlockAndTheReaderStopsAtTheLast) {
    TMemoryStream m;
    m.WriteBuffer("pre", 3);
    {
        TVRCompressStream c(m);
        for (const char* w : {"ab", "cde", "", "f"})
            c.WriteBuffer(w, int64_t(std::strlen(w)));
        c.Finish();
    }
    const int64_t end = m.Position();
    m.WriteBuffer("TAIL", 4);
    // Skips the 3 bytes of "pre" and 3 header bytes to reach the block count: four writes, the
    // empty one included, made a single block.
    EXPECT_EQ(ByteOrder::LoadLE32(m.Memory() + 3 + 3), 1u);
    m.SetPosition(3);
    TVRUnCompressStream u(m);
    char out[16] = {};
    EXPECT_EQ(u.Read(out, sizeof out), 6);
    EXPECT_STREQ(out, "abcdef");
    // The reader stops at the end of the last block and leaves TAIL unread.
    EXPECT_EQ(m.Position(), end);
}

TEST(ForgeVRCompress, ReadsHandMadeBlocksWithTheirCrc) {
    const TBytes hello = {'h', 'e', 'l', 'l', 'o'};
    // crc32(0, Z_NULL, 0) gives zlib's initial CRC value.
    const uint32_t crc = uint32_t(crc32(crc32(0, Z_NULL, 0), hello.data(), 5));
    EXPECT_EQ(Inflate(HandMade(1, crc, 5, Zlib(hello))), hello);
    EXPECT_EQ(Inflate(HandMade(0, 0x1234, 5, Zlib(hello))), hello); // no CRC flag: not compared
    EXPECT_EQ(ErrorText([&] { Inflate(HandMade(1, crc ^ 1, 5, Zlib(hello))); }), "CRC校验码错误");
}

TEST(ForgeVRCompress, DamagedStreamsRaise) {
    const TBytes hello = {'h', 'e', 'l', 'l', 'o'};
    const TBytes good = HandMade(0, 0, 5, Zlib(hello));
    TBytes flipped = good;
    // Flips a byte inside the zlib data, short of the field bytes.
    flipped[good.size() - 6] ^= 0x55;
    TBytes hugeL = good;
    ByteOrder::StoreLE32(&hugeL[7], 0x7FFFFFF0);
    TBytes zeroBlockSize = good;
    zeroBlockSize[0] = zeroBlockSize[1] = 0;
    const std::pair<const char*, TBytes> cases[] = {
        {"short header", TBytes(good.begin(), good.begin() + 5)},
        {"block cut short", TBytes(good.begin(), good.end() - 3)},
        {"block cut in its fields", TBytes(good.begin(), good.begin() + 12)},
        {"damaged data", flipped},
        {"length beyond the data", hugeL},
        {"block size 0", zeroBlockSize},
        {"inflates to fewer bytes", HandMade(0, 0, 6, Zlib(hello))},
        {"inflates to more bytes", HandMade(0, 0, 4, Zlib(hello))},
        {"length above the block size", HandMade(0, 0, (1 << 20) + 1, Zlib(TBytes((1 << 20) + 1)))},
    };
    for (const auto& [what, bytes] : cases) {
        bool raised = false;
        try {
            Inflate(bytes);
        } catch (const EVexoError&) {
            raised = true;
        }
        EXPECT_TRUE(raised) << what;
    }
}

TEST(ForgeVRCompress, WrongDirectionIsAnIllegalOperation) {
    TMemoryStream m;
    TVRCompressStream c(m);
    char b[1];
    EXPECT_EQ(ErrorText([&] { c.Read(b, 1); }), "非法流操作");
    // Finish gives the stream a header before the reader is built over it.
    c.Finish();
    m.SetPosition(0);
    TVRUnCompressStream u(m);
    EXPECT_EQ(ErrorText([&] { u.Write(b, 1); }), "非法流操作");
}
