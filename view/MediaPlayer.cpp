#include "view/MediaPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace view {

namespace {

/// How far the sound device's clock may fall behind the steady clock before the player stops
/// waiting for it.
constexpr int64_t kAudioLagMs = 500;

} // namespace

TMediaPlayer::TMediaPlayer() {
    Clock = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
}

TMediaPlayer::~TMediaPlayer() {
    StopAudio();
}

int64_t TMediaPlayer::Now() const {
    return Clock ? Clock() : 0;
}

void TMediaPlayer::Display() {
    if (OnDisplay) OnDisplay();
}

void TMediaPlayer::Open() {
    // Parse the new file before letting go of the open one.
    std::unique_ptr<TAviFile> file = TAviFile::Open(FileName);
    if (FileName != OpenName) StartPos = -1;
    StopAudio();
    File = std::move(file);
    OpenName = FileName;
    IsPlaying = false;
    IsPaused = false;
    Pos = 0;
    StepCount = Length() / 10;
    Shown = QImage();
    Display();
}

void TMediaPlayer::Close() {
    StopAudio();
    File.reset();
    OpenName.clear();
    IsPlaying = false;
    IsPaused = false;
    Pos = 0;
    StepCount = 0;
    StartPos = -1;
    Shown = QImage();
    Display();
}

int64_t TMediaPlayer::Length() const {
    return File ? File->Info().LengthMs() : 0;
}

QSize TMediaPlayer::VideoSize() const {
    return File ? QSize(File->Info().Width, File->Info().Height) : QSize();
}

int64_t TMediaPlayer::Position() {
    if (!File) return 0;
    if (IsPlaying) {
        int64_t p = PlayOrigin + std::max<int64_t>(0, Now() - ClockOrigin);
        if (AudioRunning) {
            // The sound device's clock leads; a device that fails or falls far behind the
            // clock (stalled, or through with the sound) hands the time back to the clock.
            const int64_t us = Audio->PlayedUs();
            if (us >= 0) HeardPos = std::max(HeardPos, PlayOrigin + us / 1000);
            if (us >= 0 && p - HeardPos <= kAudioLagMs) {
                p = HeardPos;
            } else {
                const bool soundLeft = us >= 0 && AudioBytesLeft != 0;
                StopAudio();
                PlayOrigin = p = HeardPos;
                ClockOrigin = Now();
                if (soundLeft && p < Length()) StartAudio();
            }
        }
        if (p >= Length()) {
            IsPlaying = false;
            StopAudio();
            Pos = Length();
        } else {
            return p;
        }
    }
    return Pos;
}

void TMediaPlayer::Play() {
    if (!File) return;
    if (StartPos >= 0) {
        Pos = std::clamp<int64_t>(StartPos, 0, Length());
        StartPos = -1;
    } else {
        Pos = Position();
    }
    StopAudio();
    PlayOrigin = Pos;
    ClockOrigin = Now();
    IsPlaying = Pos < Length();
    IsPaused = false;
    if (IsPlaying) StartAudio();
    Display();
}

void TMediaPlayer::Stop() {
    Pos = Position();
    IsPlaying = false;
    IsPaused = false;
    StopAudio();
    Display();
}

void TMediaPlayer::Pause() {
    if (IsPaused) {
        Play();
    } else if (IsPlaying) {
        Stop();
        IsPaused = true;
    }
}

void TMediaPlayer::Seek(int64_t ms) {
    IsPlaying = false;
    IsPaused = false;
    StopAudio();
    Pos = std::clamp<int64_t>(ms, 0, Length());
    Display();
}

void TMediaPlayer::StepFrames(int frames) {
    if (!File) return;
    const TAviFileInfo& info = File->Info();
    const int64_t target =
        std::clamp<int64_t>(int64_t(info.FrameAt(Position())) + frames, 0, info.Length - 1);
    Seek(info.FrameStartMs(int(target)));
}

void TMediaPlayer::StartAudio() {
    if (!Audio || !File || !File->HasAudio()) return;
    AudioFormat = File->NativeAudioFormat();
    // The sound is moved to the position when the device first asks for it, in the format
    // the device settled on.
    AudioBytesLeft = -1;
    HeardPos = PlayOrigin;
    AudioRunning =
        Audio->Start(AudioFormat, [this](char* buffer, int64_t bytes) { return PullAudio(buffer, bytes); });
}

void TMediaPlayer::StopAudio() {
    if (AudioRunning) Audio->Stop();
    AudioRunning = false;
}

int64_t TMediaPlayer::PullAudio(char* buffer, int64_t bytes) {
    if (!AudioRunning || !File || AudioFormat.Channels < 1) return 0;
    const int64_t frameBytes = AudioFormat.BytesPerFrame();
    if (AudioBytesLeft < 0) {
        File->SeekAudio(PlayOrigin, AudioFormat);
        // Up to the end of the video and a little past it, so that the device's clock surely
        // reaches the end.
        const int64_t ms = Length() - PlayOrigin + 50;
        AudioBytesLeft = std::max<int64_t>(ms, 0) * AudioFormat.SampleRate / 1000 * frameBytes;
    }
    const int64_t n = std::min(bytes - bytes % frameBytes, AudioBytesLeft);
    if (n <= 0) return 0;
    const int64_t got = std::max<int64_t>(File->ReadAudio(buffer, n), 0);
    std::memset(buffer + got, 0, size_t(n - got)); // silence where the sound ends before the video
    AudioBytesLeft -= n;
    return n;
}

void TMediaPlayer::Step() {
    Seek(Position() + StepCount);
}

void TMediaPlayer::Back() {
    Seek(Position() - StepCount);
}

void TMediaPlayer::SetStartPos(int64_t ms) {
    StartPos = std::max<int64_t>(ms, 0);
}

QImage TMediaPlayer::CurrentFrame() {
    if (!File) return QImage();
    try {
        Shown = File->DecodeFrame(File->Info().FrameAt(Position()));
    } catch (const EVexoError& e) {
        // The file changed under the player: keep showing the last picture.
        std::fprintf(stderr, "VexoView: %s\n", e.what());
    }
    return Shown;
}

} // namespace view
