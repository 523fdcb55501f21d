#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QStringList>

#include "sampler/FrameConvert.h"
#include "sampler/ScreenGrabber.h"

namespace sampler {

/// The recording engine behind the sampler's window: the capture bitmap, the frame list, the
/// frame counter and total and the capture interval. The window's timer calls `Tick`.
class TSampleRecorder {
public:
    static constexpr int MaxGridSize = 65535; ///< rows and columns fit the file's 16-bit fields

    explicit TSampleRecorder(TScreenGrabber& grabber);

    /// Makes the frame list exactly `count` long: empty bitmaps appended, surplus ones dropped
    /// from the end.
    void ResizeFrameList(int count);

    /// Prepares a recording of `frameTotal` frames of `captureSize` at `framesPerSecond`: the
    /// frame list, counter 0 (the frames held before are dropped), the total and the interval
    /// (1000 div fps). Raises `ERefused` when the frames would not fit in memory; nothing changes
    /// then.
    void Start(int framesPerSecond, int frameTotal, QSize captureSize);

    /// One capture tick: grabs the capture bitmap's size at `screenTopLeft` into the next frame.
    /// Returns true when the total is reached (and then grabs nothing more). Raises `EIOError`
    /// when the screen cannot be read; the counter stays.
    bool Tick(QPoint screenTopLeft);

    /// One grab of `screenRect` into the capture bitmap, which is returned; the counter stays.
    /// Raises `ERefused` when the grab would not fit in memory, `EIOError` when the screen cannot
    /// be read.
    const QImage& Grab(const QRect& screenRect);

    /// Replaces the frames with the pictures of `names`, in order, all or nothing: a picture that
    /// cannot be read (`EFormatError`) or held (`ERefused`) ends the load with a message naming
    /// it, and the frames held stay as they were.
    void LoadPictures(const QStringList& names, const TProgressEvent& progress = {});

    /// Converts the counted frames to a grid of rows × cols and saves them as a grid program.
    /// Raises `ERefused` for a grid outside 1..65535 or one that would not fit in memory.
    /// A save settles the frames: they are no longer unsaved.
    void ConvertAndSave(const QString& fileName, int rows, int cols, const TProgressEvent& progress = {});

    /// The part of `screenRect` that lies on no screen: a grab records it black.
    QRegion OffScreenPart(const QRect& screenRect) const { return QRegion(screenRect) - Grabber.ScreenArea(); }

    /// Whether frames were recorded or loaded since the last save: dropping them loses work.
    bool HasUnsavedFrames() const { return Unsaved && Counter > 0; }

    /// Percent of the recording done.
    int Progress() const { return Total > 0 ? int(int64_t(Counter) * 100 / Total) : 0; }

    /// Bytes the recorder may take for frames; 0 means the memory the system has available.
    uint64_t MemoryLimit = 0;

    QImage CaptureBitmap;
    std::vector<QImage> Frames;
    int Counter = 0;
    int Total = 0;
    int Interval = 30;

private:
    uint64_t MemoryBudget(bool reuseFrames) const;
    QImage GrabChecked(const QRect& screenRect);

    TScreenGrabber& Grabber;
    bool Unsaved = false;
};

} // namespace sampler
