#pragma once

#include <cstdint>
#include <vector>

#include <QRect>

#include "forge/FrameDataUnit.h"

namespace forge {

/// The colour-band patterns of VexoForge's automatic patterns window. A band of colours is
/// pushed into one line of the rectangle (the shared colour push), the band's beats are pasted
/// into the other lines a delay apart, and the result may be mirrored, flipped or crossed.
/// Every pattern appends beats after the layer's last beat (a placeholder beat is replaced by
/// the first one); the beats that were there before stay as they are.
class TFrameAuto {
public:
    /// The layer worked on; set by the user, not owned.
    TLayer* Layer = nullptr;
    /// The first beat produced by the last band step.
    int32_t StartBeat = 0;

    /// The dispatchers take the rectangle, the colours, the delay in beats between neighbouring
    /// lines and the type 0 to 3; any other type, an empty colour list, a negative delay or a
    /// rectangle outside the grid does nothing.
    void WavesForward(const QRect& r, const std::vector<TColor>& colours, int delay, int type);
    void WavesBackward(const QRect& r, const std::vector<TColor>& colours, int delay, int type);
    void FromCentre(const QRect& r, const std::vector<TColor>& colours, int delay, int type);
    void Cross(const QRect& r, const std::vector<TColor>& colours, int delay, int type);
    void CrossHalves(const QRect& r, const std::vector<TColor>& colours, int delay, int type);
    void InwardHalves(const QRect& r, const std::vector<TColor>& colours, int delay, int type);
    void OutwardHalves(const QRect& r, const std::vector<TColor>& colours, int delay, int type);

    /// Pushes the colours, then blacks, from the left into a one-row rectangle (one new beat per
    /// push) and returns the row of every beat from `StartBeat` on.
    TFrameList RowBand(const QRect& r, const std::vector<TColor>& colours);
    /// The same from the top into a one-column rectangle.
    TFrameList ColumnBand(const QRect& r, const std::vector<TColor>& colours);
    /// Pastes the band over every further row (`vertical`) or column of the rectangle, each
    /// starting `delay` beats per line of distance after `StartBeat`: downwards or rightwards
    /// (`forward`) from the first line, else upwards or leftwards from the last.
    void Replicate(const TFrameList& band, int delay, bool vertical, bool forward, const QRect& r);

    /// Largest number of beats a pattern's delays may reach past its start.
    static constexpr int64_t MaxReach = 1000000;

private:
    bool Ready(const QRect& r, const std::vector<TColor>& colours, int delay, int type) const;
    TFrameList Band(const QRect& line, const std::vector<TColor>& colours, bool across);
    bool WaveDown(const QRect& r, const std::vector<TColor>& colours, int delay);
    bool WaveUp(const QRect& r, const std::vector<TColor>& colours, int delay);
    bool WaveRight(const QRect& r, const std::vector<TColor>& colours, int delay);
    bool WaveLeft(const QRect& r, const std::vector<TColor>& colours, int delay);
    bool RowsFromCentre(const QRect& r, const std::vector<TColor>& colours, int delay);
    bool ColumnsFromCentre(const QRect& r, const std::vector<TColor>& colours, int delay);
    bool CrossOfRows(const QRect& r, const std::vector<TColor>& colours, int delay);
    bool CrossOfColumns(const QRect& r, const std::vector<TColor>& colours, int delay);
    /// Copies of `from` of every generated beat pasted onto the same beats over `to`, mirrored
    /// left-right or flipped upside down.
    void CopyOver(const QRect& from, const QRect& to, bool mirrored);
    /// The rectangle of every generated beat mirrored or flipped in place.
    void MirrorGenerated(const QRect& r);
    void FlipGenerated(const QRect& r);
};

} // namespace forge
