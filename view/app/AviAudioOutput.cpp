/*
 * Plays the media player's sound through a QAudioSink that pulls, on the default output device,
 * from a sequential device whose reads are forwarded to the source function given to Start. Start
 * stops any earlier sound, picks a 16-bit format the device takes and writes the rate and channel
 * count it chose back into the caller's format. Stop drops the sink before closing the device, and
 * PlayedUs works out the play position from the sink.
 */
#include "view/app/AviAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>

namespace view {

/// Hands the sink whatever the player gives; the sink reads it on the main thread.
class TAudioPullDevice : public QIODevice {
public:
    std::function<int64_t(char*, int64_t)> Source;

    bool isSequential() const override { return true; }
    // Claims a megabyte beyond the base count, so the sink always sees data waiting and keeps
    // pulling; how much a read really gives is up to Source.
    qint64 bytesAvailable() const override { return (int64_t(1) << 20) + QIODevice::bytesAvailable(); }

protected:
    // With no source set, every read gives 0 bytes.
    qint64 readData(char* data, qint64 maxSize) override { return Source ? Source(data, maxSize) : 0; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

TQtAudioOutput::TQtAudioOutput() : Device(std::make_unique<TAudioPullDevice>()) {}

TQtAudioOutput::~TQtAudioOutput() {
    Stop();
}

bool TQtAudioOutput::Start(TAviAudioFormat& format, std::function<int64_t(char*, int64_t)> source) {
    Stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    QAudioFormat f;
    f.setSampleFormat(QAudioFormat::Int16);
    f.setSampleRate(format.SampleRate);
    f.setChannelCount(format.Channels);
    if (!device.isFormatSupported(f)) {
        // The device's own rate and channel count; the decoder converts to them.
        const QAudioFormat preferred = device.preferredFormat();
        f.setSampleRate(preferred.sampleRate());
        // For example, a device preferring 48000 Hz and 6 channels is asked for 48000 Hz stereo.
        f.setChannelCount(std::clamp(preferred.channelCount(), 1, 2));
        if (!device.isFormatSupported(f)) return false;
    }
    format.SampleRate = f.sampleRate();
    format.Channels = f.channelCount();
    Device->Source = std::move(source);
    Device->open(QIODevice::ReadOnly);
    Sink = std::make_unique<QAudioSink>(device, f);
    Sink->start(Device.get());
    // An underrun just after start only means no samples have come yet; any other error undoes the
    // start.
    if (Sink->error() != QAudio::NoError && Sink->error() != QAudio::UnderrunError) {
        Stop();
        return false;
    }
    return true;
}

void TQtAudioOutput::Stop() {
    if (Sink) {
        Sink->stop();
        Sink.reset();
    }
    Device->close();
    Device->Source = nullptr;
}

int64_t TQtAudioOutput::PlayedUs() {
    if (!Sink) return -1;
    const QAudio::Error error = Sink->error();
    // A sink that has failed reports -1, the same as having no sink.
    if (error == QAudio::OpenError || error == QAudio::IOError || error == QAudio::FatalError) return -1;
    // What the device took, less what still waits in its buffer.
    const qint64 buffered = std::max<qint64>(Sink->bufferSize() - Sink->bytesFree(), 0);
    // Worked case: 1,000,000 µs processed with 17,640 bytes still buffered at 44100 Hz stereo
    // 16-bit (176,400 bytes/s) gives 1,000,000 − 100,000 = 900,000 µs.
    return std::max<int64_t>(Sink->processedUSecs() - Sink->format().durationForBytes(qint32(buffered)), 0);
}

} // namespace view
