#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "forge/FrameDataUnit.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataUnit.h"

/// The RA32V256 controller's files: the whole program in one file, either numbered cards of
/// 768 channels (.dat) or a self-running file of 15-bit colour pixels (.pps).
namespace forge {

inline constexpr int PXRecordSize = 512;
inline constexpr int PXCardChannels = 768;
/// Card entries the numbered file's header has room for.
inline constexpr int PXMaxCards = 192;
/// Beats the 16-bit beat number can count.
inline constexpr int PXMaxBeats = 65535;
/// Pixels the self-running file's 16-bit pixel-byte count can hold.
inline constexpr int PXMaxPixels = 32767;

/// Card-numbering modes of the numbered file.
enum class TPXMode { Continuous = 0, Skip = 1, Cycle = 2 };

/// Address of card c (1-based): mode 0 c - 1; mode 1 ((c - 1) div 2) x 4 + (c - 1) mod 2;
/// mode 2 (c - 1) mod 4.
int PXCardAddress(int card, TPXMode mode);
/// Cards of a channel count: padded to a multiple of 768.
int PXCardCount(int channels);
/// Pixels of a channel count (channels beyond the last whole pixel dropped) and the sectors of
/// a beat record.
int PXPixelCount(int channels);
int PXSectorCount(int pixels);

/// The message of a program or wiring the file cannot hold; empty when it fits.
QString PXNumberedLimitMessage(const TLayer& layer, int channels);
QString PXSelfRunLimitMessage(const TLayer& layer, int channels);

/// The 512-byte header of the numbered file.
std::vector<uint8_t> PXHeader(int cards);
/// Writes the numbered file of the layer's beats (gradient levels for gradient programs, normal
/// levels otherwise) into the stream. Nothing when the layer holds no beats; `ERefused` for a
/// program beyond the limits above.
void WritePXNumberedFile(const TLayer& layer, const std::vector<TLineData>& channels, TPXMode mode,
                         TStream& stream);
/// The 512-byte header of the self-running file.
std::vector<uint8_t> PXSelfRunHeader(int pixels);
/// Writes the self-running file (five-bit levels for gradient programs, normal levels otherwise).
void WritePXSelfRunFile(const TLayer& layer, const std::vector<TLineData>& channels, TStream& stream);

/// Writes a file through a temporary file: a buffered writer of 8192 bytes onto it, the
/// temporary file renamed over `name` once everything is written.
void SavePXNumberedFile(const QString& name, const TLayer& layer, const std::vector<TLineData>& channels,
                        TPXMode mode);
void SavePXSelfRunFile(const QString& name, const TLayer& layer, const std::vector<TLineData>& channels);

} // namespace forge
