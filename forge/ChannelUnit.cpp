/*
 * Wiring helpers for the output channels. They expand each wiring record into single-channel
 * entries through the chip helper, report when any record falls outside the grid, and read a
 * channel entry's primary from its flag bits.
 */
#include "forge/ChannelUnit.h"

#include <algorithm>

#include "studio/grid/ChipUnit.h"

namespace forge {

bool ExpandChannels(const TLineData& record, std::vector<TLineData>& list, int limit) {
    return TChipHelper::ExpandChannels(record, list, limit);
}

bool ExpandWiring(const std::vector<TLineData>& wiring, std::vector<TLineData>& list, int limit) {
    // Stops at the first record that does not fit; entries added by earlier records stay in the
    // list.
    for (const TLineData& record : wiring)
        if (!ExpandChannels(record, list, limit)) return false;
    return true;
}

QString WiringOutsideGridMessage(const std::vector<TLineData>& wiring, int rows, int cols) {
    bool outside = false;
    // The bounds start at 0, so row and column 0 are always counted: rows -2 and 5 need 5 - (-2) +
    // 1 = 8 rows.
    int64_t top = 0, left = 0, bottom = 0, right = 0;
    for (const TLineData& record : wiring) {
        outside = outside || record.Row < 0 || record.Row >= rows || record.Col < 0 || record.Col >= cols;
        top = std::min<int64_t>(top, record.Row);
        left = std::min<int64_t>(left, record.Col);
        bottom = std::max<int64_t>(bottom, record.Row);
        right = std::max<int64_t>(right, record.Col);
    }
    if (!outside) return {};
    return QStringLiteral("线路超出了程序的网格:\n线路需要%1行%2列的网格,程序的网格是%3行%4列")
        .arg(bottom - top + 1)
        .arg(right - left + 1)
        .arg(rows)
        .arg(cols);
}

int ChannelPrimary(const TLineData& entry) {
    // Bits are tested red, green, blue in turn; the first set bit wins.
    if (entry.Flags & 1) return 0;
    if (entry.Flags & 2) return 1;
    if (entry.Flags & 4) return 2;
    return -1;
}

} // namespace forge
