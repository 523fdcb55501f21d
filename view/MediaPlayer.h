#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QImage>
#include <QString>

#include "view/AviFile.h"

namespace view {

/// Where the player's sound goes: a device that pulls 16-bit samples (channels interleaved)
/// from the player while it plays. The window gives the player Qt Multimedia's audio output;
/// without one the player is silent.
class TAudioOutput {
public:
    virtual ~TAudioOutput() = default;
    /// Starts playing sound of `format` (which it may change to the nearest rate and channel
    /// count its device takes), pulling it through `source`, which fills a buffer and gives the
    /// bytes it wrote. False when no device plays sound: the video then plays silently.
    virtual bool Start(TAviAudioFormat& format, std::function<int64_t(char*, int64_t)> source) = 0;
    virtual void Stop() = 0;
    /// Microseconds of sound the device has played since `Start`; negative once it has failed.
    virtual int64_t PlayedUs() = 0;
};

/// Plays an AVI video for the player window: open, play, stop (keeping the position), seek,
/// step forward and back, a start point for the next play, position and length in
/// milliseconds. Time runs on a clock (the steady clock unless a test gives another) or, while
/// the video's sound plays, on the sound device, so that picture and sound stay in step; the
/// window asks for the picture at the position (`CurrentFrame`) whenever it draws.
class TMediaPlayer {
public:
    TMediaPlayer();
    ~TMediaPlayer();
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;

    /// The file that `Open` opens.
    QString FileName;
    /// Milliseconds since any fixed moment.
    std::function<int64_t()> Clock;
    /// Called whenever the picture to show may have changed (open, seek, step, play, stop).
    std::function<void()> OnDisplay;
    /// The sound device (none: silent).
    std::unique_ptr<TAudioOutput> Audio;

    /// Opens `FileName` (closing what was open) at position 0, stopped; the step count becomes
    /// a tenth of the length. Raises `EAviOpenError`. A start point set for the same file stays
    /// set, so a reopened video plays on from there.
    void Open();
    void Close();
    bool IsOpen() const { return bool(File); }

    /// Plays from the start point when one is set (once), else from the position.
    void Play();
    /// Stops playing; the position stays where it is.
    void Stop();
    /// Stops playing at the position; a second `Pause` plays on from there.
    void Pause();
    /// Moves by `frames` whole frames from the frame shown (to the first moment of the frame
    /// reached) and stops.
    void StepFrames(int frames);
    /// Moves to `ms` (kept inside 0 … length) and stops.
    void Seek(int64_t ms);
    /// Moves forward or back by the step count and stops.
    void Step();
    void Back();
    /// Where the next `Play` starts.
    void SetStartPos(int64_t ms);

    /// The position in milliseconds; playing stops by itself at the length.
    int64_t Position();
    /// The length in milliseconds.
    int64_t Length() const;
    /// The step count of `Step` and `Back`, in milliseconds.
    int64_t Frames() const { return StepCount; }
    bool Playing() const { return IsPlaying; }
    bool Paused() const { return IsPaused; }
    /// Whether the video's sound is playing now.
    bool SoundPlaying() const { return AudioRunning; }
    /// Picture size of the open video (empty when none).
    QSize VideoSize() const;
    const TAviFileInfo* Info() const { return File ? &File->Info() : nullptr; }

    /// The picture at the position (null when nothing is open; the previous picture when a
    /// frame cannot be read).
    QImage CurrentFrame();

private:
    int64_t Now() const;
    void Display();
    /// Starts the sound at the position when the file has some and a device plays it.
    void StartAudio();
    void StopAudio();
    /// Sound for the device: the file's sound, then silence up to the end of the video.
    int64_t PullAudio(char* buffer, int64_t bytes);

    std::unique_ptr<TAviFile> File;
    QString OpenName;
    bool IsPlaying = false;
    bool IsPaused = false;
    bool AudioRunning = false;
    TAviAudioFormat AudioFormat;
    int64_t AudioBytesLeft = 0; // sound still to give up to the end of the video
    int64_t HeardPos = 0;       // the position the sound device reached
    int64_t PlayOrigin = 0;     // position when playing started
    int64_t ClockOrigin = 0;
    int64_t Pos = 0; // position while stopped
    int64_t StepCount = 0;
    int64_t StartPos = -1; // pending start point
    QImage Shown;
};

} // namespace view
