// libFuzzer target: any bytes given to the AVI reader either open, or are refused with one of our
// own errors. An open video then decodes frames in order, backwards and by seeks to the middle
// and the end, each a picture no larger than the player takes, and gives its sound from a seek;
// the number of frames and sound bytes asked for is bounded, so every input ends quickly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "view/AviFile.h"

namespace {

void Decode(view::TAviFile& file, int index) {
    try {
        const QImage img = file.DecodeFrame(index);
        if (int64_t(img.width()) * img.height() > view::TAviFile::MaxArea) __builtin_trap();
    } catch (const EVexoError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<view::TAviFile> file;
    try {
        file =
            view::TAviFile::Read(std::make_unique<TMemoryStream>(std::vector<uint8_t>(data, data + size)), 1);
    } catch (const EVexoError&) {
        return 0;
    }
    const view::TAviFileInfo& info = file->Info();
    if (info.Length < 1 || info.Rate == 0) __builtin_trap();
    (void)info.FrameAt(info.LengthMs() / 2);
    for (int i = 0; i < info.Length && i < 16; ++i)
        Decode(*file, i);
    for (int i : {info.Length - 1, info.Length / 2, 0, info.Length / 3})
        Decode(*file, i);
    if (file->HasAudio()) {
        const view::TAviAudioFormat native = file->NativeAudioFormat();
        if (native.Channels < 1 || native.Channels > 2) __builtin_trap();
        for (int64_t ms : {int64_t(0), info.LengthMs() / 2}) {
            file->SeekAudio(ms, {8000, native.Channels});
            std::vector<char> sound(4096);
            for (int k = 0; k < 4; ++k)
                if (file->ReadAudio(sound.data(), int64_t(sound.size())) % native.Channels != 0)
                    __builtin_trap();
        }
    }
    return 0;
}
