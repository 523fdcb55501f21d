#include "forge/ChannelUnit.h"

#include "studio/grid/ChipUnit.h"

namespace forge {

bool ExpandChannels(const TLineData& record, std::vector<TLineData>& list, int limit) {
    return TChipHelper::ExpandChannels(record, list, limit);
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
