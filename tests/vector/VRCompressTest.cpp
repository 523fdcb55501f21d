#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <zlib.h>

#include "platform/Errors.h"
#include "platform/Random.h"
#include "support/AllocationPeak.h"
#include "studio/vector/VRCompress.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The whole output inflated; fails the test when it is not one complete zlib stream.
Bytes Inflate(const Bytes& z, size_t expected) {
    Bytes out(expected + 1);
    z_stream s{};
    EXPECT_EQ(inflateInit(&s), Z_OK);
    s.next_in = const_cast<Bytef*>(z.data());
    s.avail_in = uInt(z.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    EXPECT_EQ(rc, Z_STREAM_END);
    EXPECT_EQ(s.avail_in, 0u) << "bytes after the end of the zlib stream";
    out.resize(s.total_out);
    inflateEnd(&s);
    return out;
}

// Adler-32 as RFC 1950 defines it, computed here without zlib.
uint32_t Adler32(const Bytes& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t v : data) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// Movie-like data: small integers and floats with some repetition.
Bytes SampleData(size_t size, uint32_t seed) {
    TRandom random(seed);
    Bytes d(size);
    for (size_t i = 0; i < size; ++i)
        d[i] = uint8_t(i % 7 == 0 ? random.Random(256) : (i / 13) & 0x3F);
    return d;
}

// Writes `data` in pieces of the given sizes (cycled), finishes, returns what the target got.
Bytes Compress(const Bytes& data, const std::vector<int>& pieces) {
    TMemoryStream target;
    {
        TQVXCompressStream z(target);
        size_t at = 0, k = 0;
        while (at < data.size()) {
            const size_t n = std::min<size_t>(size_t(pieces[k++ % pieces.size()]), data.size() - at);
            EXPECT_EQ(z.Write(data.data() + at, int64_t(n)), int64_t(n));
            at += n;
        }
        z.Finish();
    }
    return target.Data();
}

TEST(VRCompress, OutputInflatesToTheBytesWritten) {
    const Bytes data = SampleData(200000, 7);
    struct Case {
        const char* name;
        std::vector<int> pieces;
    };
    const Case cases[] = {
        {"field by field, 1-8 bytes", {4, 4, 1, 2, 8, 4, 3, 5, 6, 7, 1, 1}},
        {"single bytes", {1}},
        {"4095 then 1", {4095, 1}},
        {"exactly the capacity", {4096}},
        {"small writes around full writes", {3, 4096, 8, 5000, 1, 4095, 2}},
        {"one large write", {200000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes z = Compress(data, c.pieces);
        ASSERT_GE(z.size(), 6u);
        // Two-byte header of a deflate stream with a 32 KiB window at the fastest level.
        EXPECT_EQ(z[0], 0x78);
        EXPECT_EQ(z[1], 0x01);
        const uint32_t adler = Adler32(data);
        EXPECT_EQ(z[z.size() - 4], uint8_t(adler >> 24));
        EXPECT_EQ(z[z.size() - 3], uint8_t(adler >> 16));
        EXPECT_EQ(z[z.size() - 2], uint8_t(adler >> 8));
        EXPECT_EQ(z[z.size() - 1], uint8_t(adler));
        EXPECT_EQ(Inflate(z, data.size()), data);
    }
}

TEST(VRCompress, RandomSmallWritesThenFinish) {
    TRandom random(11);
    Bytes data;
    TMemoryStream target;
    TQVXCompressStream z(target);
    for (int i = 0; i < 30000; ++i) {
        const int n = 1 + random.Random(8);
        Bytes piece(static_cast<size_t>(n));
        for (auto& b : piece)
            b = uint8_t(random.Random(4) == 0 ? random.Random(256) : i & 0xF);
        z.Write(piece.data(), n);
        data.insert(data.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(z.Position(), int64_t(data.size()));
    z.Finish();
    EXPECT_EQ(Inflate(target.Data(), data.size()), data);
}

TEST(VRCompress, BufferFillsExactlyAndLargeWritesBypassIt) {
    TMemoryStream target;
    TQVXCompressStream z(target);
    const Bytes a = SampleData(4095, 1), one = {0x5A}, big = SampleData(4096, 2);
    z.Write(a.data(), 4095);
    EXPECT_EQ(z.BufferedCount(), 4095);
    z.Write(one.data(), 1);
    EXPECT_EQ(z.BufferedCount(), 4096); // exactly full, not flushed yet
    z.Write(one.data(), 1);
    EXPECT_EQ(z.BufferedCount(), 1); // the next write flushed the full buffer first
    z.Write(big.data(), 4096);
    EXPECT_EQ(z.BufferedCount(), 0); // flushed, then passed straight on
    z.Write(one.data(), 1);
    z.Finish();
    Bytes expected = a;
    expected.push_back(0x5A);
    expected.push_back(0x5A);
    expected.insert(expected.end(), big.begin(), big.end());
    expected.push_back(0x5A);
    EXPECT_EQ(Inflate(target.Data(), expected.size()), expected);
}

TEST(VRCompress, FinishOfAnEmptyStreamWritesAnEmptyZlibStream) {
    TMemoryStream target;
    TQVXCompressStream z(target);
    z.Finish();
    // Header, an empty final fixed block, Adler-32 of nothing (1).
    EXPECT_EQ(target.Data(), (Bytes{0x78, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
}

TEST(VRCompress, CannotBeReadOrSeekedOrWrittenAfterFinish) {
    TMemoryStream target;
    TQVXCompressStream z(target);
    uint8_t b[4] = {};
    try {
        z.Read(b, 1);
        FAIL() << "read accepted";
    } catch (const EVexoError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("非法流操作"));
    }
    EXPECT_THROW(z.Seek(0, TSeekOrigin::soBeginning), EVexoError);
    z.Finish();
    EXPECT_THROW(z.Write(b, 1), EVexoError);
}

TEST(VRCompress, DestroyedWithoutFinishDropsTheBufferedBytes) {
    TMemoryStream target;
    {
        TQVXCompressStream z(target);
        const Bytes d = SampleData(100, 3);
        z.Write(d.data(), 100);
    }
    EXPECT_EQ(target.GetSize(), 0);
}

// ---- TInflateStream

// The bytes deflated by the movie body's writer.
Bytes Deflated(const Bytes& data) {
    return Compress(data, {1 << 20});
}

// A body of gigabytes passes through while memory holds a piece of it: random reads, questions
// and skips give the bytes written, in order, to the end.
TEST(InflateStream, GivesTheBytesInAnyPiecesHoldingLittleOfThem) {
    Bytes data = SampleData(300000, 5);
    data.resize(data.size() + (size_t(48) << 20), 0);
    data.push_back(7);
    TMemoryStream packed(Deflated(data));
    const TAllocationPeak peak;
    TInflateStream in(packed, int64_t(1) << 30, QStringLiteral("too large"));
    TRandom random(9);
    Bytes piece;
    size_t at = 0;
    while (at < data.size()) {
        const size_t left = data.size() - at;
        const int64_t n = random.Random(3) == 0 ? random.Random(200000) : random.Random(9);
        switch (random.Random(4)) {
        case 0:
            // Asking reads ahead, as far as the question goes.
            ASSERT_EQ(in.Holds(n), size_t(n) <= left) << at;
            break;
        case 1:
            ASSERT_EQ(in.Seek(n, TSeekOrigin::soCurrent), int64_t(std::min(at + size_t(n), data.size())));
            at = std::min(at + size_t(n), data.size());
            break;
        default:
            piece.assign(size_t(n), 0xEE);
            ASSERT_EQ(in.Read(piece.data(), n), int64_t(std::min(size_t(n), left))) << at;
            piece.resize(std::min(size_t(n), left));
            ASSERT_TRUE(std::equal(piece.begin(), piece.end(), data.begin() + ptrdiff_t(at))) << at;
            at += piece.size();
        }
        ASSERT_EQ(in.Position(), int64_t(at));
    }
    uint8_t b;
    EXPECT_EQ(in.Read(&b, 1), 0);
    EXPECT_FALSE(in.Holds(1));
    if (TAllocationPeak::Measured()) {
        EXPECT_LT(peak.Bytes(), int64_t(8) << 20);
    }
}

// Past its bound a stream raises the refusal it was given, whether or not its data goes on; a
// question that cannot be answered within the bound is answered no. Damaged and cut streams raise
// when a read reaches the fault.
TEST(InflateStream, StopsAtItsBoundAtDamageAndAtItsEnd) {
    const Bytes zeros(10000, 0);
    const Bytes packed = Deflated(zeros);
    uint8_t buffer[10001];
    {
        TMemoryStream source(packed);
        TInflateStream in(source, 10000, QStringLiteral("too large"));
        EXPECT_TRUE(in.Holds(10000));
        in.ReadBuffer(buffer, 10000);
        EXPECT_EQ(in.Read(buffer, 1), 0);
    }
    {
        TMemoryStream source(packed);
        TInflateStream in(source, 9999, QStringLiteral("too large"));
        EXPECT_FALSE(in.Holds(10000));
        in.ReadBuffer(buffer, 9999);
        try {
            in.Read(buffer, 1);
            ADD_FAILURE() << "read past the bound";
        } catch (const EFormatError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("too large"));
        }
    }
    const Bytes sample = SampleData(100000, 8);
    Bytes damaged = Deflated(sample);
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 40; ++i)
        damaged[i] ^= 0x5A;
    {
        TMemoryStream source(damaged);
        TInflateStream in(source, int64_t(1) << 30, QStringLiteral("too large"));
        EXPECT_FALSE(in.Holds(int64_t(sample.size())));
        auto readAll = [&] {
            while (in.Read(buffer, sizeof buffer) > 0) {
            }
        };
        EXPECT_THROW(readAll(), EFormatError);
    }
    {
        const Bytes whole = Deflated(sample);
        TMemoryStream source(Bytes(whole.begin(), whole.begin() + ptrdiff_t(whole.size() / 2)));
        TInflateStream in(source, int64_t(1) << 30, QStringLiteral("too large"));
        Bytes all(sample.size());
        EXPECT_THROW(in.ReadBuffer(all.data(), int64_t(all.size())), EReadError);
    }
    // Its size is known only at its end; what was given away cannot be read again.
    TMemoryStream source(packed);
    TInflateStream in(source, int64_t(1) << 30, QStringLiteral("too large"));
    EXPECT_THROW(in.GetSize(), EIOError);
    EXPECT_THROW(in.Seek(0, TSeekOrigin::soEnd), EIOError);
    in.ReadBuffer(buffer, 100);
    EXPECT_EQ(in.Seek(10, TSeekOrigin::soBeginning), 10);
    EXPECT_THROW(in.Write(buffer, 1), EVexoError);
}

} // namespace
