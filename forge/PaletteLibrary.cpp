/*
 * Builds the rows of the palette window's colour library and the width of its image. Plain
 * libraries and pure-colour gradients come from PaletteFile::BuildLibrary, with the colours copied
 * into and out of the global TColor type it works with. Only a gradient program with blending on
 * has its rows computed here: one row of L columns per base colour, each channel stepped between
 * that colour and the next.
 */
#include "forge/PaletteLibrary.h"

#include <cmath>

#include "studio/grid/PaletteFile.h"

namespace forge::PaletteLibrary {

const std::vector<int>& LevelItems() {
    static const std::vector<int> items = {8, 16, 24, 32, 48, 64, 128};
    return items;
}

std::vector<std::vector<TColor>> Build(const std::vector<TColor>& baseColors, bool gradient, int levels,
                                       bool mix) {
    const int L = PaletteFile::ClampLevels(levels);
    if (!gradient || !mix) {
        std::vector<::TColor> base(baseColors.begin(), baseColors.end());
        const auto lib = PaletteFile::BuildLibrary(base, gradient, L, PaletteFile::TLibraryMode::Pure);
        std::vector<std::vector<TColor>> out;
        for (const auto& row : lib)
            out.emplace_back(row.begin(), row.end());
        return out;
    }
    const int n = int(baseColors.size());
    std::vector<std::vector<TColor>> out(size_t(n), std::vector<TColor>(size_t(L), 0));
    for (int c = 0; c < n; ++c) {
        const TColor to = baseColors[size_t(c)];
        const TColor from = baseColors[size_t((c + 1) % n)];
        for (int j = 0; j < L; ++j) {
            // a counts down from L - 1 to 0, so column 0 lands on colour c and the last column on
            // colour c + 1; with L = 8, from 0 and to 255, s is about 36.43 and column 0 gives
            // round(7 x 36.43) = 255.
            const float a = float(L - 1 - j);
            int channel[3];
            for (int k = 0; k < 3; ++k) {
                const int f = int((from >> (8 * k)) & 0xFF), t = int((to >> (8 * k)) & 0xFF);
                const float s = float(t - f) / float(L - 1);
                channel[k] = (f + int(std::nearbyint(a * s))) & 0xFF;
            }
            out[size_t(c)][size_t(j)] = RGB(channel[0], channel[1], channel[2]);
        }
    }
    return out;
}

int ImageWidth(int levels) {
    const int L = PaletteFile::ClampLevels(levels);
    // The largest multiple of L not above 578: 48 levels give 48 x 12 = 576.
    return L * (578 / L);
}

} // namespace forge::PaletteLibrary
