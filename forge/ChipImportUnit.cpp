#include "forge/ChipImportUnit.h"

#include <algorithm>
#include <functional>

#include "forge/ChannelUnit.h"
#include "platform/Errors.h"
#include "platform/SystemMemory.h"

namespace forge {

QString ReadWiringHeader(TStream& stream, TWiringFile& file) {
    const QString bad = QStringLiteral("文件格式错误");
    char sig[3] = {};
    if (stream.Read(sig, 3) != 3 || sig[0] != 'q' || sig[1] != 'v' || sig[2] != 'x') return bad;
    if (stream.Remaining() < 16) return bad;
    TWiringFile r;
    r.Rows = stream.ReadInt32LE();
    r.Cols = stream.ReadInt32LE();
    r.BaseColors = stream.ReadInt32LE();
    const int32_t count = stream.ReadInt32LE();
    // The count is checked against the bytes present before anything is allocated.
    if (count < 0 || int64_t(count) * TLineData::StreamSize > stream.Remaining()) return bad;
    r.Records.resize(size_t(count));
    for (TLineData& record : r.Records)
        record.LoadFromStream(stream);
    file = std::move(r);
    return {};
}

QString LoadWiringHeader(const QString& name, TWiringFile& file) {
    TFileStream stream(name, fmOpenRead | fmShareDenyWrite);
    return ReadWiringHeader(stream, file);
}

void ApplyChipLevel(const TLineData& entry, TFrameData& beat, uint8_t byte, const TLevelMaps& maps) {
    const int primary = ChannelPrimary(entry);
    if (primary < 0) return;
    const auto& map = maps.Map(primary);
    int value = 0;
    for (int x = 0; x < 16; ++x)
        if (map[size_t(x)] == byte) {
            value = x * 17;
            break;
        }
    beat.SetChannel(entry.Row, entry.Col, TChannel(primary), value);
}

TChipData UnmapChipImage(const std::vector<uint8_t>& file) {
    TChipData data;
    data.Bytes.assign(ChipImageSize, 0);
    data.Present.assign(ChipImageSize, 0);
    const size_t n = std::min<size_t>(file.size(), ChipImageSize);
    for (size_t at = 0; at < n; ++at) {
        const size_t block = at & ~size_t(4095);
        const size_t to = block + size_t(UnmapAddress(int(at & 4095)));
        data.Bytes[to] = file[at];
        data.Present[to] = 1;
    }
    return data;
}

std::vector<uint8_t> ReadChipFile(const QString& name) {
    TFileStream stream(name, fmOpenRead | fmShareDenyWrite);
    std::vector<uint8_t> bytes(size_t(std::min<int64_t>(stream.GetSize(), ChipImageSize)));
    bytes.resize(size_t(stream.Read(bytes.data(), int64_t(bytes.size()))));
    return bytes;
}

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

/// Natural order of two names: below 0 when `a` comes first. Equal names by that order (differing
/// in case or in leading zeros) fall back to their characters, so the order never depends on
/// the order given.
int NaturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Two numbers: without their leading zeros, the longer is larger, else digit by digit.
            while (i < a.size() && a[i] == u'0')
                ++i;
            while (j < b.size() && b[j] == u'0')
                ++j;
            qsizetype ei = i, ej = j;
            while (ei < a.size() && IsDigit(a[ei]))
                ++ei;
            while (ej < b.size() && IsDigit(b[ej]))
                ++ej;
            if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
            for (; i < ei; ++i, ++j)
                if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    return a.compare(b);
}

/// The message of an import whose beats would not fit in memory.
QString MemoryMessage(const TWiringFile& wiring, uint64_t needed, uint64_t budget) {
    return ProgramMemoryMessage(ChipImageBeats, wiring.Rows, wiring.Cols, needed, budget);
}

/// The import with the chip files fetched one at a time, so only one is held in memory.
TChipImport Import(const TWiringFile& wiring, size_t files,
                   const std::function<std::vector<uint8_t>(size_t)>& chip, const TLevelMaps& maps,
                   TLayer& layer, uint64_t budget) {
    TChipImport r;
    // The grid comes from a file: refuse sizes that no beat can have, grids that a program file
    // cannot hold (16 bits a side), so the imported program can be saved and opened again, and
    // beats larger than a user can make, which the chip bytes do not fill, whatever memory the
    // machine has free.
    if (wiring.Rows < 1 || wiring.Cols < 1) {
        r.Message = QStringLiteral("文件格式错误");
        return r;
    }
    if (wiring.Rows > MaxGridFileSide || wiring.Cols > MaxGridFileSide ||
        int64_t(wiring.Rows) * wiring.Cols > MaxBlankBeatCells) {
        r.Message = QStringLiteral("网格太大,无法转换芯片文件");
        return r;
    }
    if (!ExpandWiring(wiring.Records, r.Channels)) {
        r.Message = TooManyChannelsMessage();
        r.Channels.clear();
        return r;
    }
    // Without a channel every beat would stay black.
    if (r.Channels.empty()) {
        r.Message = NoChannelsMessage();
        return r;
    }
    // The beats are checked against the memory the system can give before any is made, as a
    // recording is.
    if (!budget) budget = SystemMemory::AvailableMemory();
    const uint64_t needed = ImportMemory(wiring.Rows, wiring.Cols);
    if (budget && needed > budget) {
        r.Message = MemoryMessage(wiring, needed, budget);
        r.Channels.clear();
        return r;
    }
    TFrameList beats;
    try {
        beats.reserve(ChipImageBeats);
        for (int i = 0; i < ChipImageBeats; ++i)
            beats.push_back(std::make_unique<TFrameData>(wiring.Rows, wiring.Cols));
    } catch (const std::bad_alloc&) {
        r.Message = MemoryMessage(wiring, needed, budget);
        r.Channels.clear();
        return r;
    }
    for (size_t k = 0; k < files; ++k) {
        const TChipData data = UnmapChipImage(chip(k));
        for (int j = 0; j < 8; ++j) {
            const size_t channel = 8 * k + size_t(j);
            if (channel >= r.Channels.size()) break;
            const TLineData& entry = r.Channels[channel];
            for (int i = 0; i < ChipImageBeats; ++i) {
                const size_t at = 8 * size_t(i) + size_t(j);
                if (data.Present[at]) ApplyChipLevel(entry, *beats[size_t(i)], data.Bytes[at], maps);
            }
        }
    }
    layer.ClearFrames();
    layer.SetRows(wiring.Rows);
    layer.SetCols(wiring.Cols);
    layer.AddBlankFrame();
    for (auto& beat : beats)
        layer.AddFrame(std::move(beat));
    layer.CellHeight = 20;
    layer.CellWidth = 20;
    layer.BaseColors = 3;
    layer.ScanType = 1;
    r.Records = wiring.Records;
    return r;
}

} // namespace

QStringList ChipFileOrder(const QStringList& names) {
    QStringList ordered = names;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; });
    return ordered;
}

uint64_t ImportMemory(int rows, int cols) {
    return ProgramMemory(ChipImageBeats, rows, cols);
}

TChipImport ImportChipImages(const TWiringFile& wiring, const std::vector<std::vector<uint8_t>>& chips,
                             const TLevelMaps& maps, TLayer& layer, uint64_t memoryBudget) {
    return Import(
        wiring, chips.size(), [&](size_t k) { return chips[k]; }, maps, layer, memoryBudget);
}

TChipImport ImportChipFiles(const QString& wiringName, const QStringList& chipNames, const TLevelMaps& maps,
                            TLayer& layer, uint64_t memoryBudget) {
    TWiringFile wiring;
    TChipImport r;
    r.Message = LoadWiringHeader(wiringName, wiring);
    if (!r.Message.isEmpty()) return r;
    return Import(
        wiring, size_t(chipNames.size()), [&](size_t k) { return ReadChipFile(chipNames[qsizetype(k)]); },
        maps, layer, memoryBudget);
}

} // namespace forge
