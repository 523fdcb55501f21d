/*
 * Tests the AVI reader, writer and player used for playback. Hand-built files are read from memory
 * to check header fields, pixel decoding at 8, 24 and 32 bits, colour tables, top-down rows, empty
 * frames and the refusal reasons for damaged input. A round trip checks that what TAviWriter
 * writes, TAviFile reads back. Exhaustive truncation and single-byte damage must end either in a
 * refusal or in a playable file. The player fixture writes a ten-frame file and drives
 * TMediaPlayer through an injected clock, so position, seeking and end-of-file behaviour are
 * deterministic.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "AviBytes.h"
#include "support/TestFiles.h"
#include "view/AviFile.h"
#include "view/AviWriter.h"
#include "view/MediaPlayer.h"

using namespace view;
using AviBytes::Bytes;
using AviBytes::TVideo;

namespace {

// Wrapping the bytes in a memory stream lets tests read a file without touching the disk.
std::unique_ptr<TAviFile> ReadBytes(const Bytes& b) {
    return TAviFile::Read(std::make_unique<TMemoryStream>(b));
}

// 2 × 2, 24 bits, rows bottom-up and padded to 8 bytes: top row blue, white; bottom row red, green.
const Bytes kFrameA = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
// A second 2 × 2 frame of distinct byte values, so channel order can be read back: bytes 9, 8, 7
// at the start of the bottom row decode as qRgb(7, 8, 9).
const Bytes kFrameB = {9, 8, 7, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0};

// Everything but the frames keeps TVideo's defaults, which the first test shows to be 2 × 2 at 50
// ms per frame.
TVideo TwoFrames() {
    TVideo s;
    s.Frames = {kFrameA, kFrameB};
    return s;
}

// Each refusal tested must carry the same fixed message, with the specific cause in Reason. A file
// that opens records a failure and returns an empty string, which also fails the caller's contains
// check.
QString RefusalDetail(const Bytes& b) {
    try {
        ReadBytes(b);
    } catch (const EAviOpenError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to create AVI video work file"));
        return e.Reason();
    }
    ADD_FAILURE() << "file accepted";
    return {};
}

} // namespace

TEST(AviFile, ReadsTheHeadersAndFramesOfAHandBuiltFile) {
    auto f = ReadBytes(AviBytes::Build(TwoFrames()));
    const TAviFileInfo& info = f->Info();
    EXPECT_EQ(info.Width, 2);
    EXPECT_EQ(info.Height, 2);
    EXPECT_EQ(info.Scale, 1u); // the frame time 50 / 1000 s as the decoder reduces it
    EXPECT_EQ(info.Rate, 20u);
    EXPECT_EQ(info.Length, 2);
    // Two frames of 50 ms give 100 ms.
    EXPECT_EQ(info.FrameIntervalMs(), 50);
    EXPECT_EQ(info.LengthMs(), 100);
    const QImage a = f->DecodeFrame(0);
    ASSERT_EQ(a.size(), QSize(2, 2));
    EXPECT_EQ(a.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(a.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(a.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(a.pixel(1, 1), qRgb(0, 255, 0));
    const QImage b = f->DecodeFrame(1);
    EXPECT_EQ(b.pixel(0, 1), qRgb(7, 8, 9));
    EXPECT_EQ(b.pixel(1, 0), qRgb(6, 5, 4));
    // Past the last frame, DecodeFrame throws rather than returning an empty image.
    EXPECT_THROW(f->DecodeFrame(2), EAviError);
}

TEST(AviFile, PaletteTopDownNoIndexAbsoluteIndexAndDroppedFrames) {
    // 8 bits, 3 × 1, a colour table of three entries (the rest black).
    TVideo s;
    // Width 3 at 8 bits is a 3-byte row padded to 4, which is why each frame holds four bytes.
    s.Width = 3, s.Height = 1, s.Bits = 8, s.ClrUsed = 3;
    // Colour table entries are blue, green, red, reserved, so the entry 30, 20, 10 decodes as
    // qRgb(10, 20, 30). Index 0 is black.
    s.Palette = {0, 0, 0, 0, 30, 20, 10, 0, 3, 2, 1, 0};
    // The middle frame is an empty chunk, and the third uses index 7, beyond the three table
    // entries.
    s.Frames = {{1, 2, 0, 0}, {}, {2, 2, 7, 0}};
    // The four combinations cover files with and without an index, and index offsets written
    // absolute or not.
    for (bool index : {true, false}) {
        for (bool absolute : {false, true}) {
            SCOPED_TRACE(testing::Message() << "index " << index << " absolute " << absolute);
            s.Index = index, s.AbsoluteIndex = absolute;
            auto f = ReadBytes(AviBytes::Build(s));
            ASSERT_EQ(f->Info().Length, 3);
            const QImage a = f->DecodeFrame(0);
            EXPECT_EQ(a.pixel(0, 0), qRgb(10, 20, 30));
            EXPECT_EQ(a.pixel(1, 0), qRgb(1, 2, 3));
            EXPECT_EQ(a.pixel(2, 0), qRgb(0, 0, 0));
            EXPECT_EQ(f->DecodeFrame(1), a); // an empty chunk repeats the frame before it
            EXPECT_EQ(f->DecodeFrame(2).pixel(2, 0), qRgb(0, 0, 0)); // index 7 lies past the table
            // Decoding frame 1 again after frame 2 checks that the repeat comes from frame 0, not
            // from whatever was decoded last.
            EXPECT_EQ(f->DecodeFrame(1), a);
        }
    }
    // Empty frames before the first stored one show that one.
    s.Index = true, s.AbsoluteIndex = false;
    // Here the first chunk is empty, so there is no earlier frame to repeat.
    s.Frames = {{}, {1, 2, 0, 0}};
    auto lead = ReadBytes(AviBytes::Build(s));
    EXPECT_EQ(lead->DecodeFrame(0), lead->DecodeFrame(1));
    EXPECT_EQ(lead->DecodeFrame(0).pixel(0, 0), qRgb(10, 20, 30));
    // 32 bits, rows top-down (negative height), in chunks marked compressed ("00dc").
    TVideo t;
    // A negative height marks top-down rows; Info reports the height as a positive 2.
    t.Width = 1, t.Height = -2, t.Bits = 32, t.ChunkId = "00dc";
    t.Frames = {{1, 2, 3, 0, 4, 5, 6, 0}};
    auto g = ReadBytes(AviBytes::Build(t));
    EXPECT_EQ(g->Info().Height, 2);
    EXPECT_EQ(g->DecodeFrame(0).pixel(0, 0), qRgb(3, 2, 1));
    EXPECT_EQ(g->DecodeFrame(0).pixel(0, 1), qRgb(6, 5, 4));
}

TEST(AviFile, FramesMarkedDibPlayAsTheSameUncompressedFrames) {
    constexpr uint32_t kDib = 0x20424944; // "DIB "
    TVideo pal = TwoFrames();
    pal.Width = 3, pal.Height = 2, pal.Bits = 8, pal.ClrUsed = 3;
    pal.Palette = {0, 0, 0, 0, 30, 20, 10, 0, 3, 2, 1, 0};
    pal.Frames = {{1, 2, 0, 0, 2, 1, 1, 0}, {0, 0, 2, 0, 1, 1, 1, 0}};
    TVideo wide = TwoFrames();
    wide.Width = 1, wide.Bits = 32;
    wide.Frames = {{1, 2, 3, 0, 4, 5, 6, 0}, {7, 8, 9, 0, 10, 11, 12, 0}};
    TVideo topDown = TwoFrames();
    topDown.Height = -2;
    const struct {
        const char* Name;
        TVideo Video; // as written with compression 0
        uint32_t Compression, Handler;
    } cases[] = {
        {"24 bits, code and handler", TwoFrames(), kDib, kDib},
        {"24 bits, code only", TwoFrames(), kDib, 0},
        {"24 bits, handler only", TwoFrames(), 0, kDib},
        {"24 bits, rows top-down", topDown, kDib, kDib},
        {"8 bits with a colour table", pal, kDib, kDib},
        {"32 bits", wide, kDib, kDib},
    };
    // Each case is compared frame by frame with the same video written with compression 0, so the
    // DIB-marked file must match the plain one in size, timing and pixels.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TVideo dib = c.Video;
        dib.Compression = c.Compression, dib.Handler = c.Handler;
        auto plain = ReadBytes(AviBytes::Build(c.Video));
        auto f = ReadBytes(AviBytes::Build(dib));
        EXPECT_EQ(f->Info().Width, plain->Info().Width);
        EXPECT_EQ(f->Info().Height, plain->Info().Height);
        EXPECT_EQ(f->Info().FrameIntervalMs(), plain->Info().FrameIntervalMs());
        ASSERT_EQ(f->Info().Length, 2);
        // Frame 0 is decoded again after frame 1 to check that revisiting a frame works.
        for (int i : {0, 1, 0})
            EXPECT_EQ(f->DecodeFrame(i), plain->DecodeFrame(i)) << i;
    }
    // The rows come out the right way up: bottom-up, top row blue and white.
    TVideo dib = TwoFrames();
    dib.Compression = dib.Handler = kDib;
    const QImage a = ReadBytes(AviBytes::Build(dib))->DecodeFrame(0);
    EXPECT_EQ(a.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(a.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(a.pixel(0, 1), qRgb(255, 0, 0));
}

TEST(AviFile, PlaysWhatTheExportWrites) {
    QTemporaryDir dir;
    // The odd width of 7 needs row padding: 21 bytes at 24 bits, rounded up to 24.
    QImage frame(7, 5, QImage::Format_RGB32);
    for (int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        TAviWriter w;
        // FrameTime is in milliseconds and comes back as a 333 ms interval, or 999 ms for three
        // frames.
        w.Width = 7, w.Height = 5, w.FrameTime = 333;
        w.FileName = dir.filePath(QStringLiteral("x%1.avi").arg(bits));
        for (int i = 0; i < 3; ++i) {
            // Frame i is pure red, green or blue, with a white pixel in the bottom-right corner to
            // check orientation.
            frame.fill(qRgb(i == 0 ? 255 : 0, i == 1 ? 255 : 0, i == 2 ? 255 : 0));
            frame.setPixel(6, 4, qRgb(255, 255, 255));
            // The first frame opens the stream at the chosen depth, and later frames are added
            // with their index. CloseStream finishes the file before it is opened.
            if (i == 0)
                bits == 8 ? w.OpenStream8(frame) : w.OpenStream24(frame);
            else
                bits == 8 ? w.AddFrame8(frame, i) : w.AddFrame24(frame, i);
        }
        w.CloseStream();
        auto f = TAviFile::Open(w.FileName);
        EXPECT_EQ(f->Info().Width, 7);
        EXPECT_EQ(f->Info().Height, 5);
        EXPECT_EQ(f->Info().Length, 3);
        EXPECT_EQ(f->Info().FrameIntervalMs(), 333);
        EXPECT_EQ(f->Info().LengthMs(), 999);
        for (int i = 0; i < 3; ++i) {
            const QImage img = f->DecodeFrame(i);
            EXPECT_EQ(img.pixel(0, 0), qRgb(i == 0 ? 255 : 0, i == 1 ? 255 : 0, i == 2 ? 255 : 0));
            EXPECT_EQ(img.pixel(6, 4), qRgb(255, 255, 255));
        }
    }
}

TEST(AviFile, BadFilesAreRefusedWithAReason) {
    const Bytes good = AviBytes::Build(TwoFrames());
    // Copies the good file and overwrites bytes at the given offset.
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    // Offsets in the hand-built file: RIFF header 12, hdrl list header 12, avih 8 + 56,
    // strl list header 12, strh 8 + 56, strf 8 + 40.
    const size_t avih = 12 + 12 + 8, strh = avih + 56 + 12 + 8, strf = strh + 56 + 8;
    TVideo xvid = TwoFrames();
    xvid.Compression = 0x44495658; // "XVID" over raw pixels
    TVideo unknown = TwoFrames();
    unknown.Compression = 0x31305856; // "VX01": no decoder takes it
    TVideo audio = TwoFrames();
    audio.StreamType = "auds";
    TVideo none = TwoFrames();
    none.Frames.clear();
    TVideo empty = TwoFrames();
    empty.Frames = {{}, {}};
    struct Case {
        const char* name;
        Bytes bytes;
        const char* detail;
    };
    // For the huge width, the bytes A0 86 01 00 read little-endian are 100000, so the reason names
    // 100000×2.
    const Case refused[] = {
        {"empty", {}, "文件太短"},
        {"not RIFF", patched(0, {'R', 'I', 'F', 'X'}), "不是AVI视频"},
        {"wave file", patched(8, {'W', 'A', 'V', 'E'}), "不是AVI视频"},
        {"huge width", patched(strf + 4, {0xA0, 0x86, 0x01, 0x00}), "画面大小100000×2超出范围"},
        {"zero height", patched(strf + 8, {0, 0, 0, 0}), "超出范围"},
        {"frames that do not decode", AviBytes::Build(xvid), "视频的画面无法解码：视频数据已损坏"},
        {"unknown codec", AviBytes::Build(unknown), "没有\"VX01\"格式视频的解码器"},
        {"no video stream", AviBytes::Build(audio), "文件中没有视频"},
        {"no frames", AviBytes::Build(none), "视频中没有画面"},
        {"every frame empty", AviBytes::Build(empty), "视频的画面无法解码"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const QString detail = RefusalDetail(c.bytes);
        EXPECT_TRUE(detail.contains(QString::fromUtf8(c.detail))) << detail.toStdString();
    }
    // Damage the decoder works around plays: the frames that decode, the last one repeated.
    TVideo shortFrame = TwoFrames();
    // A 15-byte second frame is one byte short of the 16 that a 2 × 2 24-bit frame fills.
    shortFrame.Frames[1].resize(15);
    // Each of these files must still open with two frames. Frame 0 must decode with its red
    // bottom-left pixel, and the interval must be at least 1 ms.
    const std::pair<const char*, Bytes> played[] = {
        {"truncated index", Bytes(good.begin(), good.end() - 20)},
        {"RIFF size 4 GiB", patched(4, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"zero rate", patched(strh + 24, {0, 0, 0, 0})},
        {"main header too wide", patched(avih + 32, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"short frame", AviBytes::Build(shortFrame)},
        {"index past the data", patched(good.size() - 8, {0x00, 0x10, 0x00, 0x00})},
    };
    for (const auto& [name, bytes] : played) {
        SCOPED_TRACE(name);
        auto f = ReadBytes(bytes);
        EXPECT_EQ(f->Info().Length, 2);
        EXPECT_EQ(f->DecodeFrame(0).pixel(0, 1), qRgb(255, 0, 0));
        EXPECT_EQ(f->DecodeFrame(1).size(), QSize(2, 2));
        EXPECT_GE(f->Info().FrameIntervalMs(), 1);
    }
    // Missing file.
    EXPECT_THROW(TAviFile::Open(QStringLiteral("/nonexistent/x.avi")), EAviOpenError);
}

TEST(AviFile, EveryTruncationAndByteDamageIsRefusedOrPlayable) {
    const Bytes good = AviBytes::Build(TwoFrames());
    // Every shorter file is refused or plays what it holds.
    for (size_t n = 0; n + 1 < good.size(); ++n) {
        // A shorter file that opens must decode each frame it claims at the full 2 × 2 size. Any
        // exception other than EAviOpenError fails the test.
        try {
            auto f = ReadBytes(Bytes(good.begin(), good.begin() + long(n)));
            for (int i = 0; i < f->Info().Length; ++i)
                EXPECT_EQ(f->DecodeFrame(i).size(), QSize(2, 2)) << n;
        } catch (const EAviOpenError&) {
        }
    }
    // Any single damaged byte either opens and decodes or is refused.
    for (size_t at = 0; at < good.size(); ++at) {
        // At each byte position, 0x00, 0x7F and 0xFF are tried. A file that opens must decode all
        // its frames and keep width times height within MaxArea.
        for (uint8_t v : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0xFF)}) {
            Bytes b = good;
            b[at] = v;
            try {
                auto f = ReadBytes(b);
                for (int i = 0; i < f->Info().Length; ++i)
                    (void)f->DecodeFrame(i);
                EXPECT_LE(int64_t(f->Info().Width) * f->Info().Height, TAviFile::MaxArea);
            } catch (const EVexoError&) {
            }
        }
    }
}

TEST(AviFile, TotalTimeText) {
    // Times round to the nearest second: 1499 ms gives 1, 1500 gives 2, and 3599499 still gives 59
    // minutes 59 seconds. Hours appear only from one hour up.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "总时间0分0秒"},
        {1499, "总时间0分1秒"},
        {1500, "总时间0分2秒"},
        {65000, "总时间1分5秒"},
        {3599499, "总时间59分59秒"},
        {3723000, "总时间1小时2分3秒"},
        {36000000, "总时间10小时0分0秒"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(AviTotalTimeText(ms), QString::fromUtf8(text)) << ms;
}

TEST(AviFile, FrameTimesOfOddRates) {
    TAviFileInfo info;
    // 1001 / 30000 s is 33.37 ms, shown as 33, and 300 frames last 300 × 1001 / 30 = 10010 ms.
    info.Length = 300, info.Scale = 1001, info.Rate = 30000; // 29.97 frames per second
    EXPECT_EQ(info.FrameIntervalMs(), 33);
    EXPECT_EQ(info.LengthMs(), 10010);
    EXPECT_EQ(info.FrameAt(0), 0);
    // 34 ms falls just past the first frame's 33.37 ms, and a time beyond the end gives the last
    // frame, 299.
    EXPECT_EQ(info.FrameAt(34), 1);
    EXPECT_EQ(info.FrameAt(100000), 299);
    // Rate 100000 over scale 1 is 0.01 ms per frame, which is raised to 1 ms.
    info.Scale = 1, info.Rate = 100000; // faster than a millisecond: the interval stays 1
    EXPECT_EQ(info.FrameIntervalMs(), 1);
}

// ---------------------------------------------------------------- TMediaPlayer

struct TPlayerFixture : ::testing::Test {
    QTemporaryDir Dir;
    TMediaPlayer Player;
    int64_t Now = 1000;
    int Displays = 0;
    QString Name;

    void SetUp() override {
        // The injected clock returns Now, so tests move time by changing Now rather than waiting.
        Player.Clock = [this] { return Now; };
        // Displays counts how often the player asks for a redraw.
        Player.OnDisplay = [this] { ++Displays; };
        TVideo s;
        // Scale 100 over rate 1000 is 0.1 s per frame.
        s.Width = 1, s.Height = 1, s.Scale = 100, s.Rate = 1000; // 10 frames of 100 ms
        for (int i = 0; i < 10; ++i)
            s.Frames.push_back({uint8_t(i), 0, 0, 0});
        Name = Dir.filePath(QStringLiteral("ten.avi"));
        TestFiles::WriteAll(Name, AviBytes::Build(s));
        Player.FileName = Name;
        Player.Open();
    }
    int ShownBlue() { return qBlue(Player.CurrentFrame().pixel(0, 0)); }
};

TEST_F(TPlayerFixture, PlaysOnTheClockAndStopsAtTheEnd) {
    EXPECT_EQ(Player.Length(), 1000);
    EXPECT_EQ(Player.Frames(), 100);
    EXPECT_EQ(Player.VideoSize(), QSize(1, 1));
    EXPECT_EQ(Player.Position(), 0);
    EXPECT_EQ(ShownBlue(), 0);
    // After 250 ms of play the position is 250 and frame 2 is shown, since each frame lasts 100
    // ms.
    Player.Play();
    Now += 250;
    EXPECT_EQ(Player.Position(), 250);
    EXPECT_EQ(ShownBlue(), 2);
    // Once stopped, the position ignores the clock.
    Player.Stop();
    Now += 5000;
    EXPECT_EQ(Player.Position(), 250);
    Player.Play();
    // Playing far past the end stops at 1000 ms, on the last frame, 9.
    Now += 5000;
    EXPECT_EQ(Player.Position(), 1000);
    EXPECT_FALSE(Player.Playing());
    EXPECT_EQ(ShownBlue(), 9);
    EXPECT_GT(Displays, 0);
}

TEST_F(TPlayerFixture, SeekStepAndStartPoint) {
    // Step and Back move by one frame, 100 ms, and Seek clamps to 0 and the length.
    Player.Seek(420);
    EXPECT_EQ(Player.Position(), 420);
    Player.Step();
    EXPECT_EQ(Player.Position(), 520);
    Player.Back();
    Player.Back();
    EXPECT_EQ(Player.Position(), 320);
    Player.Seek(-5);
    EXPECT_EQ(Player.Position(), 0);
    Player.Seek(99999);
    EXPECT_EQ(Player.Position(), 1000);
    // A start point survives reopening the same file and is used once.
    Player.SetStartPos(700);
    // Open resets the position to 0 but keeps the start point. The first Play jumps to 700, and a
    // later Play starts from the seek instead.
    Player.Open();
    EXPECT_EQ(Player.Position(), 0);
    Player.Play();
    EXPECT_EQ(Player.Position(), 700);
    Player.Stop();
    Player.Seek(100);
    Player.Play();
    EXPECT_EQ(Player.Position(), 100);
    // A refused file leaves the open one.
    const QString bad = Dir.filePath(QStringLiteral("bad.avi"));
    // Four bytes are too short to open. Open throws, and the previously open file stays open with
    // its length.
    TestFiles::WriteAll(bad, {'R', 'I', 'F', 'F'});
    Player.FileName = bad;
    EXPECT_THROW(Player.Open(), EAviOpenError);
    EXPECT_TRUE(Player.IsOpen());
    EXPECT_EQ(Player.Length(), 1000);
    // Close releases the file, and the current frame becomes a null image.
    Player.Close();
    EXPECT_FALSE(Player.IsOpen());
    EXPECT_TRUE(Player.CurrentFrame().isNull());
}
