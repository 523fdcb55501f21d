#include "platform/Resamplers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// For each target pixel along an axis, the source pixels that make it (from `First`, `Count` of
/// them) with whole weights summing to 256, kept flat from `Offset`.
struct TContributions {
    std::vector<int> First, Count, Offset;
    std::vector<uint32_t> Weights;
};

/// Contributions for target pixels i0..i1 - 1 of an n-pixel span stretched from m source pixels.
TContributions LinearContributions(int n, int m, int i0, int i1) {
    TContributions result;
    const double scale = double(m) / double(n);
    const double support = std::max(1.0, scale);
    std::vector<double> w;
    for (int i = i0; i < i1; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        const int lo = int(std::floor(centre - support)) + 1;
        const int hi = int(std::ceil(centre + support)) - 1;
        // Real triangle weights, folded onto the span's edge pixels where they reach beyond it.
        const int first = std::clamp(lo, 0, m - 1), last = std::clamp(hi, 0, m - 1);
        w.assign(size_t(last - first + 1), 0.0);
        double total = 0;
        for (int j = lo; j <= hi; ++j) {
            const double t = 1.0 - std::abs(j - centre) / support;
            if (t <= 0) continue;
            w[size_t(std::clamp(j, 0, m - 1) - first)] += t;
            total += t;
        }
        result.First.push_back(first);
        result.Count.push_back(int(w.size()));
        result.Offset.push_back(int(result.Weights.size()));
        uint32_t* out = &*result.Weights.insert(result.Weights.end(), w.size(), 0u);
        if (total <= 0) {
            out[0] = 256;
            continue;
        }
        int sum = 0;
        size_t biggest = 0;
        for (size_t k = 0; k < w.size(); ++k) {
            out[k] = uint32_t(std::lround(w[k] / total * 256.0));
            sum += int(out[k]);
            if (out[k] > out[biggest]) biggest = k;
        }
        // Rounding may leave the sum a little off 256; the largest weight takes the difference.
        out[biggest] = uint32_t(int(out[biggest]) + 256 - sum);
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
    const size_t n = size_t(vx.I1 - vx.I0);
    const TContributions across = LinearContributions(d.width(), s.width(), vx.I0, vx.I1);
    const TContributions down = LinearContributions(d.height(), s.height(), vy.I0, vy.I1);
    // Row pass over every source row of the span: four channels (in memory order) per visible
    // target column, with 8 extra bits.
    std::vector<uint16_t> temp(size_t(s.height()) * n * 4);
    for (int r = 0; r < s.height(); ++r) {
        const uint8_t* line = reinterpret_cast<const uint8_t*>(src.ScanLine(s.top() + r) + s.left());
        uint16_t* out = temp.data() + size_t(r) * n * 4;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = line + size_t(across.First[i]) * 4;
            const uint32_t* w = across.Weights.data() + across.Offset[i];
            uint32_t acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < across.Count[i]; ++k, p += 4)
                for (int ch = 0; ch < 4; ++ch)
                    acc[ch] += p[ch] * w[k];
            for (int ch = 0; ch < 4; ++ch)
                out[i * 4 + size_t(ch)] = uint16_t(acc[ch]);
        }
    }
    // Column pass: each target row sums its weighted rows of the row pass, then rounds.
    std::vector<uint32_t> acc(n * 4);
    for (int r = vy.I0; r < vy.I1; ++r) {
        const size_t j = size_t(r - vy.I0);
        std::fill(acc.begin(), acc.end(), 0u);
        for (int k = 0; k < down.Count[j]; ++k) {
            const uint32_t w = down.Weights[size_t(down.Offset[j] + k)];
            const uint16_t* v = temp.data() + size_t(down.First[j] + k) * n * 4;
            for (size_t q = 0; q < n * 4; ++q)
                acc[q] += v[q] * w;
        }
        uint8_t* out = reinterpret_cast<uint8_t*>(dst.ScanLine(d.top() + r) + d.left() + vx.I0);
        for (size_t q = 0; q < n * 4; ++q)
            out[q] = uint8_t((acc[q] + 0x8000) >> 16);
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
