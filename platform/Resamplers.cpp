#include "platform/Resamplers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// The source pixels that make one target pixel along an axis, with whole weights summing to 256.
struct TContribution {
    int First = 0;            // index of the first source pixel, relative to the span
    std::vector<int> Weights; // one weight per source pixel from First on
};

/// Contributions for target pixels i0..i1 - 1 of an n-pixel span stretched from m source pixels.
std::vector<TContribution> LinearContributions(int n, int m, int i0, int i1) {
    std::vector<TContribution> result(size_t(i1 - i0));
    const double scale = double(m) / double(n);
    const double support = std::max(1.0, scale);
    for (int i = i0; i < i1; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        const int lo = int(std::floor(centre - support)) + 1;
        const int hi = int(std::ceil(centre + support)) - 1;
        // Real triangle weights, folded onto the span's edge pixels where they reach beyond it.
        const int first = std::clamp(lo, 0, m - 1), last = std::clamp(hi, 0, m - 1);
        std::vector<double> w(size_t(last - first + 1), 0.0);
        double total = 0;
        for (int j = lo; j <= hi; ++j) {
            const double t = 1.0 - std::abs(j - centre) / support;
            if (t <= 0) continue;
            w[size_t(std::clamp(j, 0, m - 1) - first)] += t;
            total += t;
        }
        TContribution& c = result[size_t(i - i0)];
        c.First = first;
        c.Weights.assign(w.size(), 0);
        if (total <= 0) {
            c.Weights[0] = 256;
            continue;
        }
        int sum = 0;
        size_t biggest = 0;
        for (size_t k = 0; k < w.size(); ++k) {
            c.Weights[k] = int(std::lround(w[k] / total * 256.0));
            sum += c.Weights[k];
            if (c.Weights[k] > c.Weights[biggest]) biggest = k;
        }
        // Rounding may leave the sum a little off 256; the largest weight takes the difference.
        c.Weights[biggest] += 256 - sum;
    }
    return result;
}

/// The visible part of a target span: target pixels i0..i1 - 1 of the rectangle's side lie
/// inside the target's side of `size` pixels.
struct TVisible {
    int I0, I1;
};
TVisible VisiblePart(int start, int length, int size) {
    const int64_t i0 = std::max<int64_t>(0, -int64_t(start));
    const int64_t i1 = std::min<int64_t>(length, int64_t(size) - start);
    return {int(i0), int(std::max(i0, i1))};
}

void StretchNearest(TBitmap32& dst, const QRect& d, const TBitmap32& src, const QRect& s) {
    const TVisible vx = VisiblePart(d.left(), d.width(), dst.Width());
    const TVisible vy = VisiblePart(d.top(), d.height(), dst.Height());
    const int64_t n = d.width(), rows = d.height();
    std::vector<int> columns;
    for (int i = vx.I0; i < vx.I1; ++i)
        columns.push_back(s.left() + int((2 * i + 1) * int64_t(s.width()) / (2 * n)));
    for (int r = vy.I0; r < vy.I1; ++r) {
        const TColor32* line = src.ScanLine(s.top() + int((2 * r + 1) * int64_t(s.height()) / (2 * rows)));
        TColor32* out = dst.ScanLine(d.top() + r) + d.left();
        for (int i = vx.I0; i < vx.I1; ++i)
            out[i] = line[columns[size_t(i - vx.I0)]];
    }
}

void StretchLinear(TBitmap32& dst, const QRect& d, const TBitmap32& src, const QRect& s) {
    const TVisible vx = VisiblePart(d.left(), d.width(), dst.Width());
    const TVisible vy = VisiblePart(d.top(), d.height(), dst.Height());
    const int n = vx.I1 - vx.I0;
    const std::vector<TContribution> across = LinearContributions(d.width(), s.width(), vx.I0, vx.I1);
    const std::vector<TContribution> down = LinearContributions(d.height(), s.height(), vy.I0, vy.I1);
    // Row pass over every source row of the span: four channels per visible target column, with
    // 8 extra bits.
    std::vector<uint16_t> temp(size_t(s.height()) * size_t(n) * 4);
    for (int r = 0; r < s.height(); ++r) {
        const TColor32* line = src.ScanLine(s.top() + r) + s.left();
        uint16_t* out = temp.data() + size_t(r) * size_t(n) * 4;
        for (int i = 0; i < n; ++i) {
            const TContribution& c = across[size_t(i)];
            uint32_t acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < c.Weights.size(); ++k) {
                const TColor32 p = line[c.First + int(k)];
                const uint32_t w = uint32_t(c.Weights[k]);
                acc[0] += (p & 0xFF) * w;
                acc[1] += ((p >> 8) & 0xFF) * w;
                acc[2] += ((p >> 16) & 0xFF) * w;
                acc[3] += (p >> 24) * w;
            }
            for (int ch = 0; ch < 4; ++ch)
                out[size_t(i) * 4 + size_t(ch)] = uint16_t(acc[ch]);
        }
    }
    for (int r = vy.I0; r < vy.I1; ++r) {
        const TContribution& c = down[size_t(r - vy.I0)];
        TColor32* out = dst.ScanLine(d.top() + r) + d.left() + vx.I0;
        for (int i = 0; i < n; ++i) {
            uint32_t acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < c.Weights.size(); ++k) {
                const uint16_t* v = temp.data() + (size_t(c.First) + k) * size_t(n) * 4 + size_t(i) * 4;
                const uint32_t w = uint32_t(c.Weights[k]);
                for (int ch = 0; ch < 4; ++ch)
                    acc[ch] += uint32_t(v[ch]) * w;
            }
            TColor32 p = 0;
            for (int ch = 0; ch < 4; ++ch)
                p |= ((acc[ch] + 0x8000) >> 16) << (8 * ch);
            out[i] = p;
        }
    }
}

} // namespace

void StretchTransfer(TBitmap32& dst, const QRect& dstRect, const TBitmap32& src, const QRect& srcRect,
                     TResamplerKind kind) {
    const QRect s = srcRect.intersected(src.BoundsRect());
    if (s.isEmpty() || dstRect.isEmpty() || !dstRect.intersects(dst.BoundsRect())) return;
    if (kind == TResamplerKind::Linear)
        StretchLinear(dst, dstRect, src, s);
    else
        StretchNearest(dst, dstRect, src, s);
}
