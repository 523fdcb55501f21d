#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QString>

#include "platform/Stream.h"
#include "studio/grid/LineSetup.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDataUnit.h"

class TFrameDesignHelper;

/// Wiring of grid cells to output lines: the ten cell orders of a wiring area, the line numbers
/// of a record, the wiring file (.lnf), the level-table file and the wiring block clipboard.
namespace LineWiring {

/// Captions of the ten cell orders, in the order of their numbers.
const std::vector<QString>& OrderCaptions();
/// Captions of the six colour orders ("红绿蓝" is colour order 1).
const std::vector<QString>& ColorOrderCaptions();

/// The cells of the area (inclusive; left/right columns, top/bottom rows) as (row, column) pairs
/// in the given order 0-9; empty for an empty area or an unknown order.
std::vector<std::pair<int, int>> CellOrder(const TGridRect& area, int order);

/// Lines one cell takes: the sum of the counts of the ticked colours.
int LinesPerCell(const TLineSetup& setup);
/// The last line an area would take when numbering starts at `from` ("到" of the dialog).
int64_t RangeEnd(const TGridRect& area, const TLineSetup& setup, int from);
/// Assigns the lines of the ticked colours in the colour order from `counter` on, setting their
/// flag bits; advances the counter.
void AssignLines(TLineData& record, const TLineSetup& setup, int32_t& counter);
/// Indicator colour of the ticked colours (red, green, yellow, blue, magenta, cyan, white, black).
TColor IndicatorColor(const bool ticked[3]);
/// One record per cell of the layer's `WiringRect` in the chosen order, numbered from `NextLine`,
/// appended to the layer's wiring; the area's cells of `WiringFrame` take the indicator colour.
/// Returns the records added, or -1 (nothing changed) when the lines would pass the largest
/// 32-bit line number.
int DefineArea(TFrameDataLayer& layer, const TLineSetup& setup);
/// Starts a definition: wiring emptied, `NextLine` 1, a black `WiringFrame` of the grid's size,
/// `ShowWiringFrame` on and `WiringRect` (0, 0, 0, 0).
void StartDefinition(TFrameDataLayer& layer);

/// Bytes of the .lnf header ("qvx", rows, columns, base colours, record count).
constexpr int LnfHeaderSize = 19;
/// Writes the .lnf header for a grid of the given size and base colours and `count` records,
/// which follow it in their 53-byte form.
void WriteLnfHeader(TStream& stream, int32_t rows, int32_t cols, int32_t colours, int32_t count);
/// Writes the layer's wiring in the .lnf form.
void WriteLnf(const TFrameDataLayer& layer, TStream& stream);
/// Grid size and base colours a wiring file was made for.
struct TLnfHeader {
    int32_t Rows = 0;
    int32_t Cols = 0;
    int32_t Colours = 0;
};
/// Reads the signature and the grid fields of a .lnf file; false when the signature is missing
/// or the header with its record count is short (the stream is then left anywhere).
bool ReadLnfHeader(TStream& stream, TLnfHeader& header);
/// The message for a wiring file made for another grid (rows, then columns, then base colours
/// compared, the file's value first); empty when all three agree.
QString LnfMismatch(const TLnfHeader& file, int32_t rows, int32_t cols, int32_t colours);
/// Reads the record count after the header and checks it against the bytes left; -1 for a
/// count that is negative or promises more records than the stream holds.
int32_t ReadLnfCount(TStream& stream);
/// The message of a wiring file that is not one ("文件格式错误").
QString LnfFormatError();
/// `WriteLnf` into a file through a temporary file renamed over it.
void SaveLnfFile(const TFrameDataLayer& layer, const QString& fileName);
/// Reads a .lnf file's bytes into the layer's wiring. The signature, the grid size and base
/// colours and the record count against the bytes present are all checked before the wiring
/// changes; the result is the message to show (caption "错误"), empty on success.
QString ReadLnf(TFrameDataLayer& layer, TStream& stream);
/// Opens the file and `ReadLnf`; file errors raise.
QString LoadLnfFile(TFrameDataLayer& layer, const QString& fileName);

/// Three level tables of 128-level output (entry i: output level of channel step i).
struct TLevelTables {
    std::vector<uint8_t> Red, Green, Blue;
    bool operator==(const TLevelTables&) const = default;
};
/// The 16-entry default tables.
TLevelTables DefaultLevelTables();
/// Writes a level-table file: N = entries of the red table, then N bytes of each table
/// (a shorter green or blue table is padded with 0).
void WriteLevelTables(const TLevelTables& tables, TStream& stream);
/// `WriteLevelTables` into a file through a temporary file renamed over it.
void SaveLevelTableFile(const TLevelTables& tables, const QString& fileName);
/// Message of a level-table file that cannot be used.
QString LevelTableFileError();
/// Reads a level-table file: at least 16 entries and all three tables present, values above 127
/// taken as 127. False (tables unchanged) for a short or bad file.
bool ReadLevelTables(TStream& stream, TLevelTables& tables);
/// Opens the file and `ReadLevelTables`; file errors raise.
bool LoadLevelTableFile(const QString& fileName, TLevelTables& tables);

/// True when moving the record's cell by (dRow, dCol) and shifting its wired lines by `offset` is
/// done in 32 bits: the move, the cell of every record (wired or not) and every wired line.
/// Records read from files may hold any value.
bool MovesSafely(const TLineData& d, int64_t dRow, int64_t dCol, int64_t offset);
/// Largest repeat count of a wiring block paste.
constexpr int MaxPasteRepeats = 10000;
/// "定义线路块": the block begins at the layer's current end of wiring.
void BeginLineBlock(TFrameDesignHelper& engine, const TFrameDataLayer& layer);
/// "复制线路块": ends the block and fills the wiring clipboard with its records moved to (0, 0)
/// and lines from 0. False when the block holds no record or a record whose numbers cannot be
/// moved within 32 bits (nothing copied).
bool CopyLineBlock(TFrameDesignHelper& engine, const TFrameDataLayer& layer);
/// Appends the clipboard's records moved by the offsets with lines after the layer's last line,
/// lights their cells in `WiringFrame` and advances `NextLine` by the block's line span.
/// False when there is nothing to paste or the paste would pass the 32-bit range (nothing added).
bool PasteLineBlock(const TFrameDesignHelper& engine, TFrameDataLayer& layer, int rowOffset, int colOffset);

} // namespace LineWiring
