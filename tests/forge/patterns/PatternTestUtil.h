/*
 * Converts between layer beats and the text form the pattern tests compare. Code and FromCode map
 * colours to letters and back. Show renders one frame or every beat of a layer, Beat parses text
 * into a frame, and Load rebuilds a layer from texts.
 */
#pragma once

#include <string>
#include <vector>

#include "forge/FrameDataUnit.h"

/// Beats of small layers written as text: one letter per cell ('.' black, 'R', 'G', 'B', 'W'),
/// rows separated by '|'.
namespace PatternTestUtil {

inline constexpr forge::TColor R = forge::RGB(255, 0, 0);
inline constexpr forge::TColor G = forge::RGB(0, 255, 0);
inline constexpr forge::TColor B = forge::RGB(0, 0, 255);
inline constexpr forge::TColor W = forge::RGB(255, 255, 255);

// Any colour other than black and the four named ones shows as '?', so tests can catch unexpected
// colours.
inline char Code(forge::TColor c) {
    switch (c) {
    case 0:
        return '.';
    case R:
        return 'R';
    case G:
        return 'G';
    case B:
        return 'B';
    case W:
        return 'W';
    default:
        return '?';
    }
}

// '.' and any unknown letter read as black.
inline forge::TColor FromCode(char c) {
    switch (c) {
    case 'R':
        return R;
    case 'G':
        return G;
    case 'B':
        return B;
    case 'W':
        return W;
    default:
        return 0;
    }
}

inline std::string Show(const forge::TFrameData& f) {
    std::string s;
    for (int r = 0; r < f.Rows(); ++r) {
        if (r > 0) s += '|';
        for (int c = 0; c < f.Cols(); ++c)
            s += Code(f.GetCell(r, c));
    }
    return s;
}

inline std::vector<std::string> Show(const forge::TLayer& layer) {
    std::vector<std::string> out;
    for (int i = 0; i < layer.FrameCount(); ++i)
        out.push_back(Show(layer.GetFrame(i)));
    return out;
}

// Letters fill a row from column 0, and each '|' moves to column 0 of the next row. The text
// should not hold more rows or letters per row than the frame has.
inline std::unique_ptr<forge::TFrameData> Beat(int rows, int cols, const std::string& text) {
    auto f = std::make_unique<forge::TFrameData>(rows, cols);
    int r = 0, c = 0;
    for (char ch : text) {
        if (ch == '|') {
            ++r;
            c = 0;
            continue;
        }
        f->SetCell(r, c++, FromCode(ch));
    }
    return f;
}

/// A layer of the given beats, or of one blank placeholder beat when none are given.
inline void Load(forge::TLayer& layer, int rows, int cols, const std::vector<std::string>& beats = {}) {
    layer.SetRows(rows);
    layer.SetCols(cols);
    // Clearing first makes Load replace whatever the layer held.
    layer.ClearFrames();
    if (beats.empty()) {
        layer.AddBlankFrame();
        return;
    }
    for (const std::string& b : beats)
        layer.AddFrame(Beat(rows, cols, b));
}

} // namespace PatternTestUtil
