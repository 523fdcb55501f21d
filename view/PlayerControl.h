#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace view {

/// The playback state of the player window without its widgets: the frame position as the
/// frame scroll bar holds it (1-based, kept inside its range), the step of the speed setting,
/// the loop flag, the timer interval and the play queue of the last open dialog.
class TPlaybackControl {
public:
    /// What a playback tick did.
    enum class TTick { Moved, Looped, Finished };

    /// Called with the new position whenever it changes (the window draws frame position − 1).
    std::function<void(int)> OnPositionChange;

    /// A new file was loaded with this many frames.
    void SetFrameCount(int count) { FrameCount = count; }
    /// Play: clears the loop flag, sets the range 1 … frame count, the 30 ms interval and the
    /// first frame. Returns whether playback runs (a file without frames does not play).
    bool Play();
    /// Play with the loop flag set.
    bool PlayLoop();
    void Stop() { Playing = false; }
    /// One timer tick: moves by the step; reaching the end stops and moves the queue on, while a
    /// loop shows the last frame and goes back to the first on the next tick.
    TTick Tick();

    /// Moves the position, kept inside the range; reports a change.
    void SetPosition(int p);
    void First() { SetPosition(Min); }
    void Last() { SetPosition(Max()); }
    void Next() { SetPosition(std::min(Position + 10, Max())); }
    void Prior() { SetPosition(std::max(Position - 10, Min)); }

    /// Step of the speed setting, 1 … 8.
    void SetStep(int step);
    /// The speed track bar position (1 … 100) gives the timer interval in tens of milliseconds.
    void SetSpeedPosition(int pos);

    /// The files of an open dialog, played in turn from the first.
    void SetQueue(const QStringList& names);
    /// The queued file at the queue index, or an empty string when the queue is done.
    QString QueuedFile() const;

    int Min = 1;
    int Max() const { return std::max(Min, FrameCount); }
    int Position = 1;
    int FrameCount = 0;
    int Step = 1;
    int SpeedPosition = 5;
    int Interval = 50;
    bool Loop = false;
    bool Playing = false;
    QStringList Queue;
    int QueueIndex = 0;
};

} // namespace view
