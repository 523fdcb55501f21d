#pragma once

#include <vector>

#include "forge/FrameDataUnit.h"

/// Layers of small grids written out as cell values, beat after beat, row after row.
namespace ForgeTestUtil {

using TBeat = std::vector<forge::TColor>;
using TBeats = std::vector<TBeat>;

inline std::unique_ptr<forge::TFrameData> Frame(int rows, int cols, const TBeat& cells) {
    auto f = std::make_unique<forge::TFrameData>(rows, cols);
    for (int i = 0; i < rows * cols; ++i)
        f->SetCell(i / cols, i % cols, cells[size_t(i)]);
    return f;
}

inline void Fill(forge::TLayer& layer, int rows, int cols, const TBeats& beats) {
    layer.SetRows(rows);
    layer.SetCols(cols);
    layer.ClearFrames();
    for (const TBeat& b : beats)
        layer.AddFrame(Frame(rows, cols, b));
}

inline forge::TFrameList List(int rows, int cols, const TBeats& beats) {
    forge::TFrameList list;
    for (const TBeat& b : beats)
        list.push_back(Frame(rows, cols, b));
    return list;
}

inline TBeats Dump(const forge::TLayer& layer) {
    TBeats out;
    for (int i = 0; i < layer.FrameCount(); ++i)
        out.push_back(layer.GetFrame(i).Data());
    return out;
}

} // namespace ForgeTestUtil
