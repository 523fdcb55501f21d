#pragma once

#include <memory>

#include "view/MediaPlayer.h"

class QAudioSink;

namespace view {

class TAudioPullDevice;

/// The media player's sound through Qt Multimedia: a `QAudioSink` on the default output
/// device pulling the player's samples. Without a device (or one that takes no 16-bit sound)
/// `Start` says so and the video plays silently.
class TQtAudioOutput : public TAudioOutput {
public:
    TQtAudioOutput();
    ~TQtAudioOutput() override;

    bool Start(TAviAudioFormat& format, std::function<int64_t(char*, int64_t)> source) override;
    void Stop() override;
    int64_t PlayedUs() override;

private:
    std::unique_ptr<TAudioPullDevice> Device;
    std::unique_ptr<QAudioSink> Sink;
};

} // namespace view
