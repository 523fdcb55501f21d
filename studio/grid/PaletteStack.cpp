/*
 * Turns a palette into stacking beats on a grid layer. BuildStackLines runs the conveyor on a 1 x
 * n line with NextColour, and it resets the shared cursor each time so every run starts at colour
 * 0. AppendBeats then gives each line a beat of the layer's size and paints line cell k onto path
 * k of the area through a callback. A path is a column, a row, or a diagonal stripe built by
 * TVexoAction and passed as packed cells.
 */
#include "studio/grid/PaletteStack.h"

#include <algorithm>
#include <cstdint>

#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameLayerBeats.h"
#include "studio/grid/VexoActionUnit.h"

namespace {

// Reverses PackCell's row * 65536 + column for the non-negative coordinates it produces.
int UnpackRow(int32_t cell) {
    return int(uint32_t(cell) >> 16);
}
int UnpackCol(int32_t cell) {
    return int(uint32_t(cell) & 0xFFFFu);
}

/// The area inside the layer's grid (empty when it lies wholly outside).
TGridRect ClipArea(const TFrameDataLayer& layer, const TGridRect& area) {
    TGridRect r{std::max(area.Left, 0), std::max(area.Top, 0), std::min(area.Right, layer.Cols() - 1),
                std::min(area.Bottom, layer.Rows() - 1)};
    if (r.IsEmpty()) return TGridRect{};
    return r;
}

} // namespace

TPaletteStack::TPaletteStack(std::vector<TColor> palette) : FPalette(std::move(palette)) {}

TColor TPaletteStack::NextColour() {
    if (FPalette.empty()) return 0;
    FCursor = FCursor + 1 >= int(FPalette.size()) ? 0 : FCursor + 1;
    return FPalette[size_t(FCursor)];
}

// With n = 10, s = 3 and p = 5, passes = ceil(10 / 3) - 1 = 3, giving 10 + 3 * 2 = 16 lines, as
// many as BuildStackLines makes; when p <= s the passes add no lines.
int64_t TPaletteStack::StackLineCount(int n, int s, int p) {
    if (n <= 0 || s <= 0) return 0;
    const int64_t passes = (int64_t(n) + s - 1) / s - 1;
    return int64_t(n) + passes * std::max<int64_t>(0, int64_t(p) - s);
}

TStackLines TPaletteStack::BuildStackLines(int n, int s) {
    TStackLines lines;
    if (n <= 0 || s <= 0) return lines;
    // The cursor starts before colour 0, so the first cell entered is colour 0.
    FCursor = -1;
    std::vector<TColor> state(size_t(n), 0);
    auto pushLine = [&] {
        auto line = TFrameData::Create(1, n);
        for (int k = 0; k < n; ++k)
            line->SetColor(0, k, state[size_t(k)]);
        lines.push_back(std::move(line));
    };
    // Fill: every cell moves one place toward the far end, the last one drops out.
    for (int step = 0; step < n; ++step) {
        const TColor colour = NextColour();
        // Cells 0 .. n - 2 move one place up and the old last cell is lost.
        std::move_backward(state.begin(), state.end() - 1, state.end());
        state[0] = colour;
        pushLine();
    }
    // Each pass moves only cells 0 .. c - 1; cells c .. n - 1 stay frozen.
    const int p = int(FPalette.size());
    for (int c = n - s; c > 0; c -= s) {
        for (int step = 0; step < p - s; ++step) {
            const TColor colour = NextColour();
            // Cells 0 .. c - 2 move into 1 .. c - 1 and cell c - 1 is dropped. With n = 10 and s =
            // 3 the passes freeze cells 7..9, then 4..6, then 1..3, and at c = 1 only cell 0
            // changes. When n <= s there is no pass.
            std::move_backward(state.begin(), state.begin() + (c - 1), state.begin() + c);
            state[0] = colour;
            pushLine();
        }
    }
    return lines;
}

void TPaletteStack::FreeLines(TStackLines& lines) {
    lines.clear();
}

int64_t TPaletteStack::BeatCount(const TGridRect& area, int s, bool diagonal, bool vertical) const {
    if (area.IsEmpty()) return 0;
    const int64_t n = diagonal   ? int64_t(area.Width()) + area.Height() - 1
                      : vertical ? area.Height()
                                 : area.Width();
    // The count is capped at INT32_MAX before it goes into the int parameter.
    return StackLineCount(int(std::min<int64_t>(n, INT32_MAX)), s, int(FPalette.size()));
}

int TPaletteStack::AppendBeats(TFrameDataLayer& layer, int n, int s, bool forward,
                               const std::function<void(TFrameData&, int, TColor)>& paintPath) {
    TSection* section = layer.CurrentSection();
    // With no current section or no paths, nothing is built or added.
    if (!section || n <= 0) return 0;
    TStackLines lines = BuildStackLines(n, s);
    for (const auto& line : lines) {
        auto beat = TFrameData::Create(layer.Rows(), layer.Cols());
        // Backward runs reverse the paths, so the entry cell 0 paints the last path.
        for (int k = 0; k < n; ++k)
            paintPath(*beat, forward ? k : n - 1 - k, line->GetColor(0, k));
        section->Add(std::move(beat));
    }
    const int added = int(lines.size());
    FreeLines(lines);
    // The frame list is rebuilt once, after all beats are added.
    layer.RebuildFrameList();
    return added;
}

int TPaletteStack::AppendPaths(TFrameDataLayer& layer, const TCellLists& paths, int s, bool forward) {
    return AppendBeats(layer, int(paths.size()), s, forward,
                       [&paths](TFrameData& beat, int path, TColor colour) {
                           for (int32_t cell : paths[size_t(path)])
                               beat.SetColor(UnpackRow(cell), UnpackCol(cell), colour);
                       });
}

int TPaletteStack::StackHorizontal(TFrameDataLayer& layer, const TGridRect& area, int s, bool forward) {
    const TGridRect r = ClipArea(layer, area);
    if (r.IsEmpty()) return 0;
    // Path k is column left + k of the clipped area, from top to bottom.
    return AppendBeats(layer, r.Width(), s, forward, [&r](TFrameData& beat, int path, TColor colour) {
        beat.FillRect(TGridRect{r.Left + path, r.Top, r.Left + path, r.Bottom}, colour);
    });
}

int TPaletteStack::StackVertical(TFrameDataLayer& layer, const TGridRect& area, int s, bool forward) {
    const TGridRect r = ClipArea(layer, area);
    if (r.IsEmpty()) return 0;
    return AppendBeats(layer, r.Height(), s, forward, [&r](TFrameData& beat, int path, TColor colour) {
        beat.FillRect(TGridRect{r.Left, r.Top + path, r.Right, r.Top + path}, colour);
    });
}

int TPaletteStack::StackMainDiagonal(TFrameDataLayer& layer, const TGridRect& area, int s, bool forward) {
    const TGridRect r = ClipArea(layer, area);
    if (r.IsEmpty()) return 0;
    // The effects' stripe builder gives the "/" stripes from the top-left corner.
    TFrameLayerBeats beats(&layer);
    TVexoAction action(&beats);
    const TCellLists paths = action.AntiDiagonalStripes(RectLTRB(r.Left, r.Top, r.Right, r.Bottom));
    return AppendPaths(layer, paths, s, forward);
}

int TPaletteStack::StackAntiDiagonal(TFrameDataLayer& layer, const TGridRect& area, int s, bool forward) {
    const TGridRect r = ClipArea(layer, area);
    if (r.IsEmpty()) return 0;
    // The "\" stripes from the top-right corner.
    TFrameLayerBeats beats(&layer);
    TVexoAction action(&beats);
    const TCellLists paths = action.DiagonalStripes(RectLTRB(r.Left, r.Top, r.Right, r.Bottom));
    return AppendPaths(layer, paths, s, forward);
}
