#include "studio/grid/FrameTransform.h"

#include <algorithm>
#include <cmath>

#include "studio/grid/BitmapConvert.h"

namespace FrameTransform {

namespace {

/// Progress of beat `current` in first..last: (current - first) / (last - first) × 100, rounded;
/// nothing for a single beat.
void ReportProgress(const TProgress& progress, int first, int last, int current) {
    if (!progress || first >= last) return;
    progress(int(std::lround(double(current - first) / double(last - first) * 100.0)));
}

void ProgressDone(const TProgress& progress) {
    if (progress) progress(0);
}

/// Largest side of the work pictures a kind needs for a beat whose larger side is m: the circle
/// works on a square of m × 1.43, the inverse triangles on one of m × 2.5.
int64_t WorkSide(int kind, int m) {
    if (kind == 5) return std::llround(m * 1.43) + 1;
    if (kind == 8) return std::llround(m * 2.5) + 1;
    return m;
}

/// The range lies inside the section, and every beat of it fits the pictures the kind works on,
/// so that a run never stops half way with some beats changed.
bool ValidRange(const TSection& section, int first, int last, int kind) {
    if (first < 0 || first > last || last >= section.Count()) return false;
    for (int i = first; i <= last; ++i) {
        const TFrameData& beat = *section.GetFrame(i);
        if (WorkSide(kind, std::max(beat.Rows(), beat.Cols())) > TBitmap32::MaxSide) return false;
    }
    return true;
}

} // namespace

void FrameToBitmap(const TFrameData& beat, TBitmap32& picture) {
    picture.SetSize(beat.Cols(), beat.Rows());
    for (int r = 0; r < beat.Rows(); ++r) {
        TColor32* line = picture.ScanLine(r);
        for (int c = 0; c < beat.Cols(); ++c)
            line[c] = Color32FromWinColor(beat.GetColor(r, c));
    }
}

void BitmapToFrame(const TBitmap32& picture, TFrameData& beat) {
    if (picture.Width() != beat.Cols() || picture.Height() != beat.Rows()) return;
    for (int r = 0; r < beat.Rows(); ++r) {
        const TColor32* line = picture.ScanLine(r);
        for (int c = 0; c < beat.Cols(); ++c)
            beat.SetColor(r, c, WinColor(line[c]));
    }
}

bool ResizeFrames(TFrameDataLayer* layer, int rows, int cols, bool linear, const TProgress& progress,
                  const std::function<void()>& resetJournals) {
    if (!layer || !layer->CurrentSection()) return false;
    if (rows <= 0 || cols <= 0 || rows > TBitmap32::MaxSide || cols > TBitmap32::MaxSide) return false;
    for (int s = 0; s < layer->Count(); ++s)
        for (const TFrameData* beat : *layer->GetSection(s))
            if (beat->Rows() > TBitmap32::MaxSide || beat->Cols() > TBitmap32::MaxSide) return false;
    TBitmap32 a(layer->Cols(), layer->Rows()), b(cols, rows);
    if (linear) a.SetResamplerClassName("TLinearResampler");
    const int total = layer->FrameCount();
    int index = 0;
    // Every section changes, not only the current one, so that all beats keep the grid's size.
    for (int s = 0; s < layer->Count(); ++s) {
        TSection& section = *layer->GetSection(s);
        for (int i = 0; i < section.Count(); ++i) {
            TFrameData& beat = *section.GetFrame(i);
            FrameToBitmap(beat, a);
            if (a.Empty()) b.Clear();
            a.DrawTo(b, b.BoundsRect());
            beat.SetSize(rows, cols);
            BitmapToFrame(b, beat);
            if (progress) progress(int(std::lround(double(index) / double(total) * 100.0)));
            ++index;
        }
    }
    ProgressDone(progress);
    layer->SetCols(cols);
    layer->SetRows(rows);
    if (layer->WiringFrame) layer->WiringFrame->ResizeKeepingCells(rows, cols);
    if (resetJournals) resetJournals();
    return true;
}

void SwirlFrames(TSection& section, int first, int last, int amount, const TProgress& progress) {
    if (!ValidRange(section, first, last, 0)) return;
    TBitmap32 picture;
    for (int b = first; b <= last; ++b) {
        TFrameData& beat = *section.GetFrame(b);
        const int rows = beat.Rows(), cols = beat.Cols();
        if (rows > 0 && cols > 0) {
            // The picture keeps the beat's old colours while the cells are rewritten.
            FrameToBitmap(beat, picture);
            const double cx = cols / 2.0, cy = rows / 2.0;
            const double k = -double(amount) / std::min(cols, rows);
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < cols; ++j) {
                    const double dx = j - cx, dy = i - cy;
                    const double r = std::hypot(dx, dy);
                    const double theta = std::atan2(dy, dx) + k * r;
                    // Positions are rounded to the nearest 1/65536, so an unturned cell samples
                    // exactly its own pixel.
                    const TColor32 c = picture.PixelX(Fixed(cx + r * std::cos(theta)),
                                                      Fixed(cy + r * std::sin(theta)), TEdgeMode::Wrap);
                    beat.SetColor(i, j, WinColor(c));
                }
        }
        ReportProgress(progress, first, last, b);
    }
    ProgressDone(progress);
}

void ShearFrames(TSection& section, int first, int last, const TProgress& progress) {
    if (!ValidRange(section, first, last, 1)) return;
    for (int b = first; b <= last; ++b) {
        section.GetFrame(b)->Shear45();
        ReportProgress(progress, first, last, b);
    }
    ProgressDone(progress);
}

void TransformFrames(TSection& section, int first, int last, int amount, int kind,
                     const TProgress& progress) {
    if (!ValidRange(section, first, last, kind)) return;
    if (kind == 0) return SwirlFrames(section, first, last, amount, progress);
    if (kind == 1) return ShearFrames(section, first, last, progress);
    std::unique_ptr<IBitmapConvert> convert = CreateBitmapConvert(kind);
    if (!convert) return;
    TBitmap32 a, b;
    for (int i = first; i <= last; ++i) {
        TFrameData& beat = *section.GetFrame(i);
        FrameToBitmap(beat, a);
        b = a;
        convert->Convert(b, a);
        BitmapToFrame(a, beat);
        ReportProgress(progress, first, last, i);
    }
    ProgressDone(progress);
}

} // namespace FrameTransform
