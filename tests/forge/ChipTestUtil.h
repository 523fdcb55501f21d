#pragma once

#include <vector>

#include "forge/FrameDataUnit.h"
#include "studio/grid/FrameDataUnit.h"

/// Wiring records and layers for the chip output and import tests.
namespace ChipTestUtil {

/// A wiring record of one cell: flags (1 red, 2 green, 4 blue), counts and colour order.
inline TLineData Record(int row, int col, uint8_t flags, int red = 1, int green = 1, int blue = 1,
                        int order = 1) {
    TLineData r;
    r.Row = row;
    r.Col = col;
    r.Flags = flags;
    r.RedCount = red;
    r.GreenCount = green;
    r.BlueCount = blue;
    r.ColorOrder = order;
    return r;
}

/// A channel entry: a cell and one primary bit.
inline TLineData Channel(int row, int col, uint8_t flag) {
    TLineData r;
    r.Row = row;
    r.Col = col;
    r.Flags = flag;
    return r;
}

/// Red channels of the cells (0, 0) to (0, n - 1).
inline std::vector<TLineData> RedRow(int n) {
    std::vector<TLineData> list;
    for (int c = 0; c < n; ++c)
        list.push_back(Channel(0, c, 1));
    return list;
}

/// A layer of `beats` beats of rows x cols, with the scan type; every cell black.
inline void Blank(forge::TLayer& layer, int rows, int cols, int beats, int scanType) {
    layer.SetRows(rows);
    layer.SetCols(cols);
    layer.ClearFrames();
    layer.ScanType = uint8_t(scanType);
    for (int i = 0; i < beats; ++i)
        layer.AddFrame(std::make_unique<forge::TFrameData>(rows, cols));
}

} // namespace ChipTestUtil
