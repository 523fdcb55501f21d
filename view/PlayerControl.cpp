#include "view/PlayerControl.h"

#include <algorithm>

namespace view {

void TPlaybackControl::SetPosition(int p) {
    p = std::clamp(p, Min, Max());
    if (p == Position) return;
    Position = p;
    if (OnPositionChange) OnPositionChange(Position);
}

bool TPlaybackControl::Play() {
    Loop = false;
    SetSpeedPosition(3);
    SetPosition(0);
    Playing = FrameCount > 0;
    return Playing;
}

bool TPlaybackControl::PlayLoop() {
    const bool playing = Play();
    Loop = true;
    return playing;
}

TPlaybackControl::TTick TPlaybackControl::Tick() {
    // A loop goes back to the first frame on the tick after the last one, so the last frame is
    // shown for a tick like every other.
    if (Loop && Position >= FrameCount) {
        SetPosition(Min);
        return TTick::Looped;
    }
    SetPosition(Position + Step);
    if (Position < FrameCount || Loop) return TTick::Moved;
    ++QueueIndex;
    Playing = false;
    return TTick::Finished;
}

void TPlaybackControl::SetStep(int step) {
    Step = std::clamp(step, 1, 8);
}

void TPlaybackControl::SetSpeedPosition(int pos) {
    SpeedPosition = std::clamp(pos, 1, 100);
    Interval = SpeedPosition * 10;
}

void TPlaybackControl::SetQueue(const QStringList& names) {
    Queue = names;
    QueueIndex = 0;
}

QString TPlaybackControl::QueuedFile() const {
    return QueueIndex >= 0 && QueueIndex < Queue.size() ? Queue[QueueIndex] : QString();
}

} // namespace view
