#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "forge/FrameDataUnit.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataUnit.h"

/// VexoForge's code listing: the beat strings of the output channels as text, one line per beat
/// with one hexadecimal digit per channel in channel order (the gradient level 0 to F for a
/// gradient program, the normal level 0 or 1 otherwise), not padded to any group size.
namespace forge {

/// Most characters of the listing the code window is given. A program of many beats and a
/// wiring of many channels makes a listing of billions of digits; the window shows the beats
/// that fit and ends with a line that says how many it left out. Saving writes every beat.
inline constexpr int64_t MaxCodeChars = int64_t(8) * 1024 * 1024;

/// The listing line of one beat.
QString BuildBeatText(const TFrameData& beat, const std::vector<TLineData>& channels, bool gradient);

/// The listing as the code window shows it.
struct TCodeListing {
    QStringList Lines;
    /// Beats of the program, and beats whose lines are in `Lines`.
    int Beats = 0;
    int Shown = 0;
};

/// The lines of the layer's beats in order, as many whole lines as keep the digits within
/// `maxChars` (always at least the first beat); when beats are left out, one more line says so.
TCodeListing BuildCodeListing(const TLayer& layer, const std::vector<TLineData>& channels,
                              int64_t maxChars = MaxCodeChars);

/// The line that ends a listing cut short.
QString CodeCutLine(int shown, int beats);

/// Writes every beat's line, each ended by CR LF, to the stream; the lines are made one at a
/// time, so memory stays at one line whatever the program's size.
void WriteCodeListing(TStream& stream, const TLayer& layer, const std::vector<TLineData>& channels);

/// Writes the whole listing to a text file through a temporary file renamed over it.
void SaveCodeListing(const QString& fileName, const TLayer& layer, const std::vector<TLineData>& channels);

} // namespace forge
