// The AVI reader and media player over real videos that the ffmpeg tool makes at test time:
// every frame the player shows is the frame ffmpeg itself decodes, seeks and steps land on the
// right frame, the sound follows the file, and the export's files open in both.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "FfmpegTool.h"
#include "platform/ScriptedHostUi.h"
#include "view/AviFile.h"
#include "view/AviWriter.h"
#include "view/MediaPlayer.h"
#include "view/app/AviAudioOutput.h"
#include "view/app/Unit1.h"

using namespace view;

namespace {

constexpr int kW = 64, kH = 48;

/// One test video and ffmpeg's decoding of it.
struct TClip {
    QString File;
    bool Exact = false; // uncompressed: the pictures must be equal
    std::vector<QByteArray> Frames;
};

/// The test videos, made once for the whole program.
class TClips {
public:
    static TClips& Get() {
        static TClips clips;
        return clips;
    }
    const TClip& operator[](const char* name) const { return Clips.at(name); }
    QString Path(const QString& name) const { return Dir.filePath(name); }
    bool Ok = true;

private:
    TClips() {
        const QString src = QStringLiteral("testsrc=size=%1x%2:rate=%3:duration=3");
        const QStringList raw{"-f", "lavfi", "-i", src.arg(kW).arg(kH).arg(10), "-c:v", "rawvideo"};
        const QStringList moving{"-f", "lavfi", "-i", src.arg(kW).arg(kH).arg(25)};
        Add("raw24", true, raw + QStringList{"-pix_fmt", "bgr24"});
        Add("pal8", true, raw + QStringList{"-pix_fmt", "pal8"});
        Add("mjpeg", false, moving + QStringList{"-c:v", "mjpeg", "-q:v", "2"});
        // MPEG-4 part 2 with a key frame every 12 frames and 16-bit sound (a 440 Hz tone).
        Add("mpeg4", false,
            moving + QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=3",
                                 "-c:v", "mpeg4", "-q:v", "2", "-g", "12", "-bf", "0", "-c:a", "pcm_s16le"});
        // H.264 with B-frames, 50 frames: the decoder gives its pictures two late and the last
        // two only when it is drained at the end.
        Add("h264", false,
            QStringList{"-f", "lavfi", "-i",
                        QStringLiteral("testsrc=size=%1x%2:rate=25:duration=2").arg(kW).arg(kH), "-c:v",
                        "libx264", "-bf", "3"});
        // MPEG-4 part 2 with two B-frames between its P-frames, in closed groups as Xvid writes them.
        Add("mpeg4b", false,
            moving + QStringList{"-c:v", "mpeg4", "-q:v", "2", "-g", "12", "-bf", "2", "-flags", "+cgop",
                                 "-sc_threshold", "1000000000"});
        // The MJPEG video cut off after 60 % of its bytes: no index, the last frames missing.
        QFile whole(Path("mjpeg.avi"));
        QFile cut(Path("damaged.avi"));
        if (whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly)) {
            cut.write(whole.read(whole.size() * 6 / 10));
            cut.close();
            Clips["damaged"] = {Path("damaged.avi"), false, FfmpegTool::Frames(Path("damaged.avi"), kW, kH)};
        } else {
            Ok = false;
        }
    }
    void Add(const char* name, bool exact, const QStringList& args) {
        const QString file = Path(QString::fromUtf8(name) + ".avi");
        Ok = Ok && FfmpegTool::Make(file, args);
        Clips[name] = {file, exact, FfmpegTool::Frames(file, kW, kH)};
        Ok = Ok && !Clips[name].Frames.empty();
    }
    QTemporaryDir Dir;
    std::map<std::string, TClip> Clips;
};

struct TAviDecode : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(TClips::Get().Ok) << "the ffmpeg tool could not make the test videos";
    }
    static const TClip& Clip(const char* name) { return TClips::Get()[name]; }
};

/// Frame `n` of `clip` as the player shows it matches ffmpeg's frame `n`: equal for
/// uncompressed video, above 40 dB for lossy, and closer to it than to its neighbours.
void ExpectFrame(const TClip& clip, const QImage& shown, int n) {
    ASSERT_LT(size_t(n), clip.Frames.size());
    const double psnr = FfmpegTool::Psnr(shown, clip.Frames[size_t(n)]);
    if (clip.Exact)
        EXPECT_EQ(psnr, 1000) << "frame " << n;
    else
        EXPECT_GT(psnr, 40) << "frame " << n;
    for (int m : {n - 1, n + 1})
        if (m >= 0 && size_t(m) < clip.Frames.size() && clip.Frames[size_t(m)] != clip.Frames[size_t(n)]) {
            EXPECT_LT(FfmpegTool::Psnr(shown, clip.Frames[size_t(m)]), psnr)
                << "frame " << n << " near " << m;
        }
}

/// A sound device under the test's control: it pulls on request and reports the time it is told.
struct TFakeAudio : TAudioOutput {
    std::function<int64_t(char*, int64_t)> Source;
    TAviAudioFormat Format;
    int64_t Us = 0;
    bool Running = false;
    bool Start(TAviAudioFormat& format, std::function<int64_t(char*, int64_t)> source) override {
        Format = format, Source = std::move(source), Running = true, Us = 0;
        return true;
    }
    void Stop() override { Running = false, Source = nullptr; }
    int64_t PlayedUs() override { return Us; }
    std::vector<int16_t> Pull(int samples) {
        std::vector<int16_t> out(size_t(samples) * size_t(Format.Channels));
        const int64_t got = Source(reinterpret_cast<char*>(out.data()), int64_t(out.size() * 2));
        out.resize(size_t(got / 2));
        return out;
    }
};

} // namespace

TEST_F(TAviDecode, EveryFrameIsTheFrameFfmpegDecodes) {
    for (const char* name : {"raw24", "pal8", "mjpeg", "mpeg4", "mpeg4b", "h264", "damaged"}) {
        SCOPED_TRACE(name);
        const TClip& clip = Clip(name);
        auto f = TAviFile::Open(clip.File);
        EXPECT_EQ(f->Info().Width, kW);
        EXPECT_EQ(f->Info().Height, kH);
        const int decoded = int(clip.Frames.size());
        EXPECT_EQ(f->Info().Length, decoded);
        // The cut file keeps only the frames before the cut.
        if (std::string(name) == "damaged") {
            EXPECT_TRUE(decoded > 30 && decoded < 75) << decoded;
        }
        EXPECT_THROW(f->DecodeFrame(decoded), EAviError);
        // In order, as playing does, then backwards, which seeks for every frame.
        for (int n = 0; n < decoded; ++n)
            ExpectFrame(clip, f->DecodeFrame(n), n);
        for (int n = decoded - 1; n >= 0; n -= 3)
            ExpectFrame(clip, f->DecodeFrame(n), n);
    }
    // The frame time comes from the stream.
    EXPECT_EQ(TAviFile::Open(Clip("raw24").File)->Info().FrameIntervalMs(), 100);
    EXPECT_EQ(TAviFile::Open(Clip("mpeg4").File)->Info().FrameIntervalMs(), 40);
    EXPECT_EQ(TAviFile::Open(Clip("mpeg4").File)->Info().LengthMs(), 3000);
}

TEST_F(TAviDecode, SeeksAndStepsLandOnTheRightFrame) {
    // MPEG-4 with key frames at 0, 12, 24, … and 40 ms frames.
    const TClip& clip = Clip("mpeg4");
    TMediaPlayer player;
    int64_t now = 0;
    player.Clock = [&] { return now; };
    player.FileName = clip.File;
    player.Open();
    EXPECT_EQ(player.Frames(), 300); // the step count: a tenth of the length
    struct Move {
        const char* what;
        std::function<void()> act;
        int frame;
        int64_t ms;
    };
    const Move moves[] = {
        {"start", [] {}, 0, 0},
        {"seek inside frame 30", [&] { player.Seek(1210); }, 30, 1210},
        {"step on", [&] { player.StepFrames(1); }, 31, 1240},
        {"step on to a key frame", [&] { player.StepFrames(5); }, 36, 1440},
        {"step back across it", [&] { player.StepFrames(-1); }, 35, 1400},
        {"seek back before a key frame", [&] { player.Seek(455); }, 11, 455},
        {"step onto the key frame", [&] { player.StepFrames(1); }, 12, 480},
        {"one tenth on", [&] { player.Step(); }, 19, 780},
        {"one tenth back", [&] { player.Back(); }, 12, 480},
        {"seek far ahead", [&] { player.Seek(2999); }, 74, 2999},
        {"step past the end", [&] { player.StepFrames(3); }, 74, 2960},
        {"seek to the end", [&] { player.Seek(5000); }, 74, 3000},
        {"step back from the end", [&] { player.StepFrames(-1); }, 73, 2920},
        {"step before the start", [&] { player.Seek(40), player.StepFrames(-4); }, 0, 0},
        {"play 1 s from frame 50", [&] { player.Seek(2000), player.Play(), now += 1000 - 1; }, 74, 2999},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        m.act();
        EXPECT_EQ(player.Position(), m.ms);
        ExpectFrame(clip, player.CurrentFrame(), m.frame);
    }
    // Pause holds the position; a second pause plays on from it.
    player.Seek(1000);
    player.Play();
    now += 200;
    player.Pause();
    EXPECT_TRUE(player.Paused());
    EXPECT_FALSE(player.Playing());
    now += 5000;
    EXPECT_EQ(player.Position(), 1200);
    player.Pause();
    EXPECT_TRUE(player.Playing());
    now += 80;
    EXPECT_EQ(player.Position(), 1280);
    ExpectFrame(clip, player.CurrentFrame(), 32);
}

TEST_F(TAviDecode, TheSoundFollowsTheFileAndLeadsTheClock) {
    const TClip& clip = Clip("mpeg4");
    TMediaPlayer player;
    int64_t now = 0;
    player.Clock = [&] { return now; };
    auto* audio = new TFakeAudio;
    player.Audio.reset(audio);
    player.FileName = clip.File;
    player.Open();
    // ffmpeg's own decoding of the sound, 22050 Hz mono.
    const QByteArray pcm =
        FfmpegTool::Run("ffmpeg", {"-i", clip.File, "-map", "0:a:0", "-f", "s16le", "-ac", "1", "-"});
    ASSERT_EQ(pcm.size(), 3 * 22050 * 2);
    const auto* ref = reinterpret_cast<const int16_t*>(pcm.constData());

    player.Seek(1000);
    player.Play();
    ASSERT_TRUE(audio->Running);
    EXPECT_TRUE(player.SoundPlaying());
    EXPECT_EQ(audio->Format.SampleRate, 22050);
    EXPECT_EQ(audio->Format.Channels, 1);
    // The sound starts at the position: sample 22050 on.
    const std::vector<int16_t> first = audio->Pull(3000);
    ASSERT_EQ(first.size(), 3000u);
    EXPECT_EQ(std::memcmp(first.data(), ref + 22050, first.size() * 2), 0);

    // The position is where the device has got to, not where the clock is.
    now += 700;
    audio->Us = 500000;
    EXPECT_EQ(player.Position(), 1500);
    // The rest of the sound, then silence up to the end of the video.
    const std::vector<int16_t> rest = audio->Pull(3 * 22050);
    ASSERT_GE(rest.size(), size_t(2 * 22050 - 3000));
    EXPECT_EQ(std::memcmp(rest.data(), ref + 22050 + 3000, (2 * 22050 - 3000) * 2), 0);
    EXPECT_TRUE(audio->Pull(22050).empty());
    // A device that fails hands the time back to the clock, from where the sound was.
    audio->Us = -1;
    EXPECT_EQ(player.Position(), 1500);
    EXPECT_FALSE(player.SoundPlaying());
    now += 300;
    EXPECT_EQ(player.Position(), 1800);
    player.Stop();
    EXPECT_FALSE(audio->Running);
}

TEST_F(TAviDecode, WithoutAnAudioDeviceTheVideoPlaysSilently) {
    // No sound server to be found: Qt Multimedia offers no output device.
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse");
    ScriptedHostUi ui;
    TMainFrm frm(&ui);
    int64_t now = 0;
    frm.MediaPlayer().Clock = [&] { return now; };
    frm.OpenMovieFile(Clip("mpeg4").File);
    ASSERT_TRUE(frm.IsAviMode());
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_TRUE(frm.MediaPlayer().Playing());
    EXPECT_FALSE(frm.MediaPlayer().SoundPlaying());
    now += 1000;
    frm.Timer1Timer();
    EXPECT_EQ(frm.MediaPlayer().Position(), 1000);
    EXPECT_EQ(frm.FrameBarPosition(), 25);
    ExpectFrame(Clip("mpeg4"), frm.MediaPlayer().CurrentFrame(), 25);
}

TEST_F(TAviDecode, TheLastFramesOfAVideoWithBFramesAreShown) {
    const TClip& clip = Clip("h264");
    ASSERT_EQ(clip.Frames.size(), 50u);
    ScriptedHostUi ui;
    TMainFrm frm(&ui);
    int64_t now = 0;
    frm.MediaPlayer().Clock = [&] { return now; };
    frm.OpenMovieFile(clip.File);
    ASSERT_TRUE(frm.IsAviMode());
    EXPECT_EQ(frm.FrameBarMaximum(), 50);
    // Played to the end, the picture stays on the last frame.
    now += 1960;
    frm.Timer1Timer();
    ExpectFrame(clip, frm.MediaPlayer().CurrentFrame(), 49);
    now += 1000;
    frm.Timer1Timer();
    EXPECT_FALSE(frm.TimerActive());
    ExpectFrame(clip, frm.MediaPlayer().CurrentFrame(), 49);
    // "结束" and a step back from the start of the video.
    frm.FristClick();
    ExpectFrame(clip, frm.MediaPlayer().CurrentFrame(), 0);
    frm.lastClick();
    ExpectFrame(clip, frm.MediaPlayer().CurrentFrame(), 49);
    frm.MediaPlayer().StepFrames(-1);
    ExpectFrame(clip, frm.MediaPlayer().CurrentFrame(), 48);
    frm.MediaPlayer().Seek(1930);
    ExpectFrame(clip, frm.MediaPlayer().CurrentFrame(), 48);
}

TEST_F(TAviDecode, ADamagedVideoKeepsWhatThePlayerShowedWithFfmpegsReason) {
    ScriptedHostUi ui;
    TMainFrm frm(&ui);
    frm.OpenMovieFile(Clip("mjpeg").File);
    ASSERT_TRUE(frm.IsAviMode());
    // Its frames wiped: the file still parses, but no frame decodes.
    QFile in(Clip("mjpeg").File);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    for (qsizetype at = bytes.indexOf("00dc"); at >= 0; at = bytes.indexOf("00dc", at + 8)) {
        const qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (at + 8 + size <= bytes.size()) std::memset(bytes.data() + at + 8, 0x55, size_t(size));
    }
    const QString wiped = TClips::Get().Path("wiped.avi");
    QFile out(wiped);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    frm.OpenMovieFile(wiped);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_TRUE(ui.Messages[0].Text.startsWith(QStringLiteral("无法播放视频文件 %1：\n").arg(wiped)));
    EXPECT_TRUE(ui.Messages[0].Text.contains(QStringLiteral("视频的画面无法解码：")))
        << ui.Messages[0].Text.toStdString();
    EXPECT_EQ(frm.MediaPlayer().FileName, Clip("mjpeg").File);
    EXPECT_TRUE(frm.MediaPlayer().Playing());
}

TEST_F(TAviDecode, TheExportsFilesOpenInFfmpegAndInThePlayer) {
    QTemporaryDir dir;
    QImage frame(7, 5, QImage::Format_RGB32);
    for (int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        TAviWriter w;
        w.Width = 7, w.Height = 5, w.FrameTime = 40;
        w.FileName = dir.filePath(QStringLiteral("x%1.avi").arg(bits));
        for (int i = 0; i < 4; ++i) {
            frame.fill(qRgb(i * 60, 255 - i * 60, 128));
            frame.setPixel(i, 1, qRgb(255, 255, 255));
            if (i == 0)
                bits == 8 ? w.OpenStream8(frame) : w.OpenStream24(frame);
            else
                bits == 8 ? w.AddFrame8(frame, i) : w.AddFrame24(frame, i);
        }
        w.CloseStream();
        const QByteArray probe = FfmpegTool::Run(
            "ffprobe", {"-show_entries", "stream=codec_name,width,height,nb_frames,avg_frame_rate", "-of",
                        "default=noprint_wrappers=1", w.FileName});
        EXPECT_EQ(probe,
                  QByteArray("codec_name=rawvideo\nwidth=7\nheight=5\navg_frame_rate=25/1\nnb_frames=4\n"));
        const std::vector<QByteArray> ref = FfmpegTool::Frames(w.FileName, 7, 5);
        ASSERT_EQ(ref.size(), 4u);
        auto f = TAviFile::Open(w.FileName);
        ASSERT_EQ(f->Info().Length, 4);
        for (int i = 0; i < 4; ++i) {
            const QImage img = f->DecodeFrame(i);
            EXPECT_EQ(FfmpegTool::Psnr(img, ref[size_t(i)]), 1000) << i;
            EXPECT_EQ(img.pixel(i, 1), qRgb(255, 255, 255));
        }
    }
}
