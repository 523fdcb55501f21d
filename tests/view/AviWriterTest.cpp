/*
 * Tests the AVI writer: a two-frame 24-bit file is compared byte for byte with one laid out by
 * hand, an 8-bit file is read back through ParseChunks, smaller frames are centred, errors carry
 * their texts and Chinese reasons, and split files are planned. TBuilder lays out expected bytes
 * little-endian and Picture makes row-major test images. Each writer test sets Width, Height,
 * FrameTime and FileName, then calls OpenStream, any AddFrame calls and CloseStream in that order.
 */
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <map>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/MessageCheck.h"
#include "support/TestFiles.h"
#include "AviChunks.h"
#include "view/AviWriter.h"

using namespace view;
using namespace AviChunks;

namespace {

// Appends RIFF fields in little-endian order, so expected files can be written out in the order
// the writer emits them.
struct TBuilder {
    std::vector<uint8_t> B;
    // Copies exactly four characters, so the argument must hold at least four.
    TBuilder& cc(const char* s) {
        B.insert(B.end(), s, s + 4);
        return *this;
    }
    TBuilder& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            B.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    TBuilder& u16(uint16_t v) {
        B.push_back(uint8_t(v));
        B.push_back(uint8_t(v >> 8));
        return *this;
    }
    TBuilder& bytes(std::initializer_list<uint8_t> v) {
        B.insert(B.end(), v);
        return *this;
    }
};

// Fills the image row by row from the list, which must hold at least w × h colours.
QImage Picture(int w, int h, std::initializer_list<QRgb> pixels) {
    QImage img(w, h, QImage::Format_RGB32);
    auto it = pixels.begin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, *it++);
    return img;
}

} // namespace

TEST(AviWriter, WritesTwoFrames24BitAsLaidOutByHand) {
    QTemporaryDir dir;
    const QString name = dir.filePath("two.avi");
    // An older file at the target must be replaced whole, so the final comparison also checks that
    // none of these three bytes remain.
    TestFiles::WriteAll(name, {1, 2, 3}); // replaced
    TAviWriter w;
    w.Width = 2;
    w.Height = 2;
    w.FrameTime = 50;
    w.FileName = name;
    int opened = -1;
    // The test expects the last index this callback reports to be 0.
    w.OnProcess = [&](TAviWriter&, int i) { opened = i; };
    w.OpenStream24(Picture(2, 2, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)}));
    w.AddFrame24(Picture(2, 2, {qRgb(0x10, 0x20, 0x30), 0, 0, 0}), 1);
    w.CloseStream();
    EXPECT_EQ(opened, 0);

    TBuilder f;
    // The RIFF size 304 counts everything after its own header: 4 for "AVI ", 200 for the hdrl
    // list, 60 for movi and 40 for idx1, so the file is 312 bytes.
    f.cc("RIFF").u32(304).cc("AVI ");
    f.cc("LIST").u32(192).cc("hdrl");
    // FrameTime 50 ms becomes 50000 µs per frame; 320 bytes per second is 16 bytes per frame times
    // 20 frames per second; the two frames are counted from the opening frame plus the one added.
    f.cc("avih").u32(56).u32(50000).u32(320).u32(0).u32(0x10).u32(2).u32(0).u32(1).u32(16).u32(2).u32(2);
    f.u32(0).u32(0).u32(0).u32(0);
    f.cc("LIST").u32(116).cc("strl");
    // Scale 50 over rate 1000 gives 20 frames per second; the length is 2 frames.
    f.cc("strh").u32(56).cc("vids").u32(0).u32(0).u16(0).u16(0).u32(0).u32(50).u32(1000).u32(0).u32(2);
    f.u32(16).u32(0xFFFFFFFF).u32(0).u16(0).u16(0).u16(2).u16(2);
    // SizeImage is 16: each 2-pixel row takes 6 bytes and is padded to 8, and there are two rows.
    f.cc("strf").u32(40).u32(40).u32(2).u32(2).u16(1).u16(24).u32(0).u32(16).u32(0).u32(0).u32(0).u32(0);
    f.cc("LIST").u32(52).cc("movi");
    // Rows bottom-up, blue-green-red, padded to 8 bytes.
    f.cc("00db").u32(16).bytes({0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0});
    f.cc("00db").u32(16).bytes({0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x20, 0x10, 0, 0, 0, 0, 0});
    // Each index entry is 16 bytes. The offsets 4 and 28 are counted from the "movi" tag: the
    // first chunk follows the 4-byte tag, and the second follows 24 bytes later (8 bytes of header
    // plus 16 of data).
    f.cc("idx1").u32(32).cc("00db").u32(0x10).u32(4).u32(16).cc("00db").u32(0x10).u32(28).u32(16);
    EXPECT_EQ(TestFiles::ReadAll(name), f.B);
}

TEST(AviWriter, EightBitFramesCarryOneColourTableAndReadBack) {
    QTemporaryDir dir;
    TAviWriter w;
    w.Width = 3;
    w.Height = 2;
    w.FrameTime = 333;
    w.FileName = dir.filePath("eight.avi");
    const QImage a = Picture(
        3, 2,
        {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255), 0, qRgb(128, 128, 128)});
    w.OpenStream8(a);
    w.AddFrame8(a, 1);
    w.AddFrame8(a, 2);
    w.CloseStream();

    const std::vector<uint8_t> bytes = TestFiles::ReadAll(w.FileName);
    std::vector<TChunk> chunks;
    ParseChunks(bytes, 0, bytes.size(), "", chunks);
    std::map<std::string, int> count;
    for (const auto& c : chunks)
        ++count[c.Path];
    EXPECT_EQ(count["/RIFF:AVI /LIST:movi/00db"], 3);
    const auto find = [&](const std::string& p) {
        for (const auto& c : chunks)
            if (c.Path == p) return c;
        return TChunk{};
    };
    const TChunk avih = find("/RIFF:AVI /LIST:hdrl/avih");
    // 333 ms per frame gives 333000 µs; three frames are the opening one plus two added.
    EXPECT_EQ(U32(avih.Data, 0), 333000u);
    EXPECT_EQ(U32(avih.Data, 16), 3u);
    const TChunk strh = find("/RIFF:AVI /LIST:hdrl/LIST:strl/strh");
    EXPECT_EQ(U32(strh.Data, 20), 333u);
    EXPECT_EQ(U32(strh.Data, 24), 1000u);
    EXPECT_EQ(U32(strh.Data, 32), 3u);
    const TChunk strf = find("/RIFF:AVI /LIST:hdrl/LIST:strl/strf");
    // The 40-byte header is followed by a 256-entry colour table of 4 bytes each.
    ASSERT_EQ(strf.Data.size(), 40u + 1024u);
    EXPECT_EQ(strf.Data[14], 8);
    EXPECT_EQ(U32(strf.Data, 20), 8u); // rows of 3 bytes padded to 4, two rows

    const TChunk frame = find("/RIFF:AVI /LIST:movi/00db");
    ASSERT_EQ(frame.Data.size(), 8u);
    const auto colour = [&](uint8_t index) {
        // Table entries are stored blue, green, red, reserved, from byte 40 on.
        const uint8_t* q = &strf.Data[40 + 4 * index];
        return qRgb(q[2], q[1], q[0]);
    };
    // Bottom row first.
    EXPECT_EQ(colour(frame.Data[0]), qRgb(255, 255, 255));
    EXPECT_EQ(colour(frame.Data[1]), qRgb(0, 0, 0));
    // Grey only has to come within 4 of 128, because the colour table may not hold it exactly.
    EXPECT_LE(std::abs(qRed(colour(frame.Data[2])) - 128), 4);
    // Byte 3 is row padding, so the top row starts at byte 4.
    EXPECT_EQ(colour(frame.Data[4]), qRgb(255, 0, 0));
    EXPECT_EQ(colour(frame.Data[5]), qRgb(0, 255, 0));
    EXPECT_EQ(colour(frame.Data[6]), qRgb(0, 0, 255));

    // The index points at each frame chunk, counted from the "movi" tag.
    const TChunk idx = find("/RIFF:AVI /idx1");
    // Three entries of 16 bytes; offset 8 is the first entry's chunk offset.
    ASSERT_EQ(idx.Data.size(), 48u);
    size_t movi = 0;
    // Searches for the first "movi" in the file, which is the movi list's type tag.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], "movi", 4) == 0) {
            movi = i;
            break;
        }
    EXPECT_EQ(movi + U32(idx.Data, 8), frame.Offset);
}

TEST(AviWriter, StretchFitsFramesIntoTheVideo) {
    struct TCase {
        int fw, fh, rw, rh;
        QRect want;
    } cases[] = {
        {100, 50, 100, 50, QRect(0, 0, 100, 50)},  {40, 20, 100, 50, QRect(30, 15, 40, 20)},
        {200, 50, 100, 50, QRect(0, 12, 100, 25)}, {100, 100, 100, 50, QRect(25, 0, 50, 50)},
        {301, 100, 100, 50, QRect(0, 8, 100, 33)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAviWriter::FitRect(c.fw, c.fh, c.rw, c.rh), c.want) << c.fw << "x" << c.fh;

    // A smaller frame is centred on black.
    QTemporaryDir dir;
    TAviWriter w;
    w.Width = 4;
    w.Height = 2;
    w.FileName = dir.filePath("s.avi");
    w.OpenStream24(
        Picture(2, 2, {qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)}));
    w.CloseStream();
    const std::vector<uint8_t> bytes = TestFiles::ReadAll(w.FileName);
    std::vector<TChunk> chunks;
    ParseChunks(bytes, 0, bytes.size(), "", chunks);
    const auto& px = chunks[3].Data;
    ASSERT_EQ(chunks[3].Path, "/RIFF:AVI /LIST:movi/00db");
    // The bottom row of the 4×2 frame is 12 bytes without padding: black, white, white, black,
    // because the 2-pixel picture starts at x = 1.
    EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 12),
              (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}));
}

namespace {

// The writer's texts go to the log; what the user reads is the reason, in Chinese.
void ExpectChineseReason(const EAviError& e, const QString& fileName = {}) {
    EXPECT_FALSE(e.Reason().isEmpty());
    // Only the file name, "AVI" and "GB" may appear as English words in the reason.
    EXPECT_EQ(EnglishWords(e.Reason(), {fileName, QStringLiteral("AVI"), QStringLiteral("GB")}),
              QStringList())
        << e.Reason().toStdString();
}

} // namespace

TEST(AviWriter, ErrorsCarryTheWritersTextsAndKeepTheTarget) {
    EXPECT_THROW(
        {
            try {
                TAviWriter::InitBitmapHeader(QImage(), 24);
            } catch (const EAviError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Invalid bitmap"));
                ExpectChineseReason(e);
                throw;
            }
        },
        EAviError);
    // Only 1, 4, 8 and 24 bits are accepted.
    for (int bits : {2, 16, 32, 0}) {
        try {
            TAviWriter::InitBitmapHeader(QImage(2, 2, QImage::Format_RGB32), bits);
            ADD_FAILURE() << bits;
        } catch (const EAviError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid pixel foramt"));
            ExpectChineseReason(e);
        }
    }
    for (int bits : {1, 4, 8, 24}) {
        const TBitmapInfoHeader h = TAviWriter::InitBitmapHeader(QImage(5, 3, QImage::Format_RGB32), bits);
        // Rows round up to whole 32-bit words: 5 pixels at 4 bits take 20 bits and become 4 bytes,
        // so 12 in all; at 24 bits they take 120 bits and become 16 bytes, so 48.
        EXPECT_EQ(h.SizeImage, uint32_t(((5 * bits + 31) / 32) * 4 * 3)) << bits;
    }

    QTemporaryDir dir;
    const QImage px = Picture(1, 1, {0});
    TAviWriter w;
    w.Width = w.Height = 1;
    w.FileName = dir.filePath("missing/x.avi");
    try {
        w.OpenStream24(px);
        ADD_FAILURE();
    } catch (const EAviError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to create AVI video work file"));
        ExpectChineseReason(e, w.FileName);
    }
    // CloseStream must also be callable after a failed open.
    w.CloseStream();

    // A zero width makes opening fail at the format step instead of at file creation.
    w.Width = 0;
    w.FileName = dir.filePath("x.avi");
    try {
        w.OpenStream24(px);
        ADD_FAILURE();
    } catch (const EAviError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to set AVI stream format"));
        ExpectChineseReason(e);
    }

    // A frame that cannot be written ends the file; the earlier file at the target stays.
    TestFiles::WriteAll(w.FileName, {7, 7});
    w.Width = 1;
    w.OpenStream24(px);
    try {
        w.AddFrame24(px, 5);
        ADD_FAILURE();
    } catch (const EAviError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to add frame to AVI. Err=00000003"));
        ExpectChineseReason(e);
    }
    // After a failed frame, further frames still throw.
    EXPECT_THROW(w.AddFrame24(QImage(), 1), EAviError);
    w.CloseStream();
    EXPECT_EQ(TestFiles::ReadAll(w.FileName), (std::vector<uint8_t>{7, 7}));
    // Hidden files are listed too, so no work file may remain beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(AviWriter, SplitPlansFilesWithoutGapOrOverlap) {
    // Each frame is 1/40 of the split size, so 40 frames fill one file.
    const int64_t g40 = AviSplitBytes / 40;
    struct TCase {
        QString name;
        int start, end;
        bool split;
        int64_t bytes;
        std::vector<std::tuple<QString, int, int>> want;
    } cases[] = {
        {"m.avi", 1, 100, false, g40, {{"m.avi", 0, 100}}},
        {"m.avi", 5, 6, false, g40, {{"m.avi", 4, 2}}},
        {"m.avi", 1, 40, true, g40, {{"m.avi", 0, 40}}},
        {"m.avi", 1, 100, true, g40, {{"m1.avi", 0, 40}, {"m2.avi", 40, 40}, {"m3.avi", 80, 20}}},
        {"m.AVI", 11, 90, true, g40, {{"m1.avi", 10, 40}, {"m2.avi", 50, 40}}},
        {"film", 1, 50, true, g40, {{"film1.avi", 0, 40}, {"film2.avi", 40, 10}}},
        {"m.avi", 1, 3, true, AviSplitBytes * 2, {{"m1.avi", 0, 1}, {"m2.avi", 1, 1}, {"m3.avi", 2, 1}}},
    };
    for (const auto& c : cases) {
        const auto parts = PlanAviFiles(c.name, c.start, c.end, c.split, c.bytes);
        ASSERT_EQ(parts.size(), c.want.size()) << c.name.toStdString() << c.start;
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].FileName, std::get<0>(c.want[i]));
            EXPECT_EQ(parts[i].First, std::get<1>(c.want[i]));
            EXPECT_EQ(parts[i].Count, std::get<2>(c.want[i]));
        }
    }
    // A .bmp of 200 × 147 pixels: 54 bytes of headers, rows of 600 bytes; 8 bits add the table.
    EXPECT_EQ(SavedBitmapSize(200, 147, 24), 54 + 600 * 147);
    // 201 one-byte pixels pad to 204-byte rows, and the 256-entry colour table adds 1024 bytes.
    EXPECT_EQ(SavedBitmapSize(201, 147, 8), 54 + 1024 + 204 * 147);
}
