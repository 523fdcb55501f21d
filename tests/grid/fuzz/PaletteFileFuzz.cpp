// libFuzzer target for the palette files both editors read (.col records and .txt lines). The
// first byte chooses the reader: 0 a .col file for a normal program, 1 for a gradient program, 2
// a text palette file.
// - .col: one colour per whole 11-byte record; a normal program stops at the first gradient record
//   with its index, the colours before it set and the rest 0. What was read is written again and
//   reads back the same.
// - .txt: one colour per line, or a stop at the first bad line with the colours before it set.
// The colours read are then shown on a palette strip.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QTemporaryDir>

#include "platform/ByteOrder.h"
#include "platform/Stream.h"
#include "studio/grid/PaletteFile.h"
#include "support/FuzzCheck.h"

namespace {

void ColFile(const std::vector<uint8_t>& bytes, bool gradient) {
    const PaletteFile::TPaletteRead r = PaletteFile::ReadColBytes(bytes, gradient);
    const size_t n = bytes.size() / 11;
    FUZZ_CHECK(r.Colours.size() == n);
    const size_t read = r.Ok() ? n : size_t(r.ErrorLine);
    FUZZ_CHECK(r.Ok() || (!gradient && r.ErrorLine >= 0 && size_t(r.ErrorLine) < n));
    for (size_t i = 0; i < n; ++i)
        FUZZ_CHECK(r.Colours[i] == (i < read ? ByteOrder::LoadLE32(bytes.data() + i * 11 + 7) : 0u));
    if (!r.Ok()) return;
    const std::vector<TColor> colours(r.Colours.begin(), r.Colours.end());
    const PaletteFile::TPaletteRead again = PaletteFile::ReadColBytes(PaletteFile::ColBytes(colours, gradient), true);
    FUZZ_CHECK(again.Ok() && again.Colours == r.Colours);
}

void TextFile(const std::vector<uint8_t>& bytes) {
    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("palette.txt"));
    {
        TFileStream out(name, fmCreate);
        out.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    }
    const PaletteFile::TPaletteRead r = PaletteFile::LoadTextFile(name);
    if (!r.Ok()) {
        FUZZ_CHECK(r.ErrorLine >= 0 && size_t(r.ErrorLine) < r.Colours.size());
        for (size_t i = size_t(r.ErrorLine); i < r.Colours.size(); ++i)
            FUZZ_CHECK(r.Colours[i] == 0);
    }
    // Every stored channel is 0 or odd (2 x level + 1).
    const size_t read = r.Ok() ? r.Colours.size() : size_t(r.ErrorLine);
    for (size_t i = 0; i < read; ++i)
        for (int channel : {RedOf(r.Colours[i]), GreenOf(r.Colours[i]), BlueOf(r.Colours[i])})
            FUZZ_CHECK(channel == 0 || channel % 2 == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    switch (data[0] % 3) {
    case 0:
    case 1:
        ColFile(bytes, data[0] % 3 == 1);
        break;
    default:
        TextFile(bytes);
        break;
    }
    // The strip of the palette window over colours of that count.
    const int count = int(bytes.size() / 11);
    for (int width : {1, 7, 640})
        for (int x = -1; x <= width; ++x) {
            const int index = PaletteFile::PaletteIndexAt(x, width, count);
            FUZZ_CHECK(index >= -1 && index < count);
        }
    return 0;
}
