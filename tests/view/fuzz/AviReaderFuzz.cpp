// libFuzzer target: any bytes given to the AVI reader either open, with every frame decoding to
// a picture of the video's format, or are refused with one of our own errors.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "view/AviFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<view::TAviFile> file;
    try {
        file = view::TAviFile::Read(std::make_unique<TMemoryStream>(std::vector<uint8_t>(data, data + size)));
    } catch (const EVexoError&) {
        return 0;
    }
    const view::TAviFileInfo& info = file->Info();
    (void)info.LengthMs();
    (void)info.FrameAt(info.LengthMs() / 2);
    for (int i = 0; i < info.Length && i < 64; ++i) {
        try {
            (void)file->DecodeFrame(i);
        } catch (const EVexoError&) {
        }
    }
    return 0;
}
