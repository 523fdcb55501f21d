#include "forge/ChannelUnit.h"

#include <algorithm>

namespace forge {

namespace {

// Primaries (0 red, 1 green, 2 blue) of the six colour orders.
constexpr int Orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

} // namespace

bool ExpandChannels(const TLineData& record, std::vector<TLineData>& list, int limit) {
    if (record.ColorOrder < 1 || record.ColorOrder > 6) return true;
    const int32_t counts[3] = {record.RedCount, record.GreenCount, record.BlueCount};
    for (int primary : Orders[record.ColorOrder - 1]) {
        const uint8_t bit = uint8_t(1u << primary);
        if (!(record.Flags & bit) || counts[primary] < 1) continue;
        const int64_t room = std::max<int64_t>(0, int64_t(limit) - int64_t(list.size()));
        const int64_t n = std::min<int64_t>(counts[primary], room);
        TLineData entry;
        entry.Row = record.Row;
        entry.Col = record.Col;
        entry.Flags = bit;
        list.insert(list.end(), size_t(n), entry);
        if (n < counts[primary]) return false;
    }
    return true;
}

bool ExpandWiring(const std::vector<TLineData>& wiring, std::vector<TLineData>& list, int limit) {
    for (const TLineData& record : wiring)
        if (!ExpandChannels(record, list, limit)) return false;
    return true;
}

int ChannelPrimary(const TLineData& entry) {
    if (entry.Flags & 1) return 0;
    if (entry.Flags & 2) return 1;
    if (entry.Flags & 4) return 2;
    return -1;
}

} // namespace forge
