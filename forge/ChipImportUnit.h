#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "forge/ChipOutputUnit.h"
#include "forge/FrameDataUnit.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataUnit.h"

/// VexoForge's chip import: 128-level 29C010 images turned back into a grid program through the
/// wiring file that belongs to them.
namespace forge {

/// Bytes of one 128-level 29C010 image and the beats it holds.
inline constexpr int ChipImageSize = 131072;
inline constexpr int ChipImageBeats = 16384;
/// Bytes an import takes for each beat beside its cells (the beat object and its allocations).
inline constexpr int ImportBeatOverhead = BeatOverhead;

/// What a wiring file holds: the grid size, base colours and the wiring records.
struct TWiringFile {
    int32_t Rows = 0;
    int32_t Cols = 0;
    int32_t BaseColors = 0;
    std::vector<TLineData> Records;
};

/// Reads a wiring file's header and records ("qvx", rows, columns, base colours, record count,
/// 53-byte records); anything after them (the display frame of the variant file) is ignored.
/// Returns "文件格式错误" for a missing signature or a record count the bytes do not hold (the
/// result unchanged), empty on success.
QString ReadWiringHeader(TStream& stream, TWiringFile& file);
/// Opens the file and `ReadWiringHeader`; file errors raise.
QString LoadWiringHeader(const QString& name, TWiringFile& file);

/// Sets the entry's primary in its cell of the beat from a chip byte: the first index x of the
/// primary's level map whose value equals the byte gives x x 17, no match gives 0. An entry
/// without a primary, or a cell outside the beat, changes nothing.
void ApplyChipLevel(const TLineData& entry, TFrameData& beat, uint8_t byte, const TLevelMaps& maps);

/// A chip file's bytes with the address permutation undone; `Present` tells which program bytes
/// the file held (a short file leaves the rest absent).
struct TChipData {
    std::vector<uint8_t> Bytes;
    std::vector<uint8_t> Present;
};
/// Undoes the permutation: program byte b x 4096 + UnmapAddress(j) := file byte b x 4096 + j.
TChipData UnmapChipImage(const std::vector<uint8_t>& file);
/// Reads at most one image's bytes of a chip file; file errors raise.
std::vector<uint8_t> ReadChipFile(const QString& name);

/// The outcome of an import.
struct TChipImport {
    /// The message to show (caption "错误") when nothing was imported; empty on success.
    QString Message;
    /// The wiring file's records, as the file holds them: the window's wiring after the import,
    /// so that it expands to the same channels, also once saved and loaded again.
    std::vector<TLineData> Records;
    /// Those records expanded into channel entries.
    std::vector<TLineData> Channels;
};

/// The chip files in the order of their numbered names, whatever order a file dialog gave them
/// in: names compared piece by piece, a run of digits by its number (natural order: "_2" before
/// "_10", "_999" before "_1000"), letters without regard to case.
QStringList ChipFileOrder(const QStringList& names);

/// Memory the beats of an import of a rows x cols grid take.
uint64_t ImportMemory(int rows, int cols);

/// Turns the chip images into the layer's beats: file k (0-based) holds channels 8k + 1 to
/// 8k + 8; the layer gets 16384 beats of the wiring file's grid, cell size 20 x 20, 3 base
/// colours and gradient scan. Channels and bytes that do not exist contribute nothing. Refused
/// with a message, the layer untouched: a grid a program file cannot hold or of more than
/// `MaxBlankBeatCells` cells, a wiring that expands to no channel or to too many, and beats that
/// need more memory than `memoryBudget` (0: the memory the system has available). The layer is
/// changed only when everything was read; file errors raise before it changes.
TChipImport ImportChipImages(const TWiringFile& wiring, const std::vector<std::vector<uint8_t>>& chips,
                             const TLevelMaps& maps, TLayer& layer, uint64_t memoryBudget = 0);
/// Reads the wiring file and the chip files, then `ImportChipImages`.
TChipImport ImportChipFiles(const QString& wiringName, const QStringList& chipNames, const TLevelMaps& maps,
                            TLayer& layer, uint64_t memoryBudget = 0);

} // namespace forge
