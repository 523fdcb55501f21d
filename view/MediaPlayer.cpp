#include "view/MediaPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace view {

TMediaPlayer::TMediaPlayer() {
    Clock = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
}

TMediaPlayer::~TMediaPlayer() = default;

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
    File = std::move(file);
    OpenName = FileName;
    IsPlaying = false;
    Pos = 0;
    StepCount = Length() / 10;
    Shown = QImage();
    Display();
}

void TMediaPlayer::Close() {
    File.reset();
    OpenName.clear();
    IsPlaying = false;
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
        const int64_t p = PlayOrigin + std::max<int64_t>(0, Now() - ClockOrigin);
        if (p >= Length()) {
            IsPlaying = false;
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
    PlayOrigin = Pos;
    ClockOrigin = Now();
    IsPlaying = Pos < Length();
    Display();
}

void TMediaPlayer::Stop() {
    Pos = Position();
    IsPlaying = false;
    Display();
}

void TMediaPlayer::Seek(int64_t ms) {
    IsPlaying = false;
    Pos = std::clamp<int64_t>(ms, 0, Length());
    Display();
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
