/*
 * Holds one beat as a grid of 12-bit cells stored in three bytes each. The constructors size the
 * buffer (zeroed, copied from file bytes, or taken as given and checked), and Cell, SetCell,
 * GetColor and ReadFromMemory convert between the 0x0RGB value and those bytes. ReadFromMemory
 * fills the cells of an already-sized grid.
 */
#include "view/FrameDataUnit.h"

#include "platform/ByteOrder.h"
#include "platform/Errors.h"

namespace view {

TFrameData::TFrameData(int rows, int cols) : FCols(cols), FRows(rows) {
    if (rows < 1 || cols < 1) throw EFormatError(QStringLiteral("行数:%1或列数:%2小于1").arg(rows).arg(cols));
    // Zero bytes give every cell the value 0, which is black.
    Cells.assign(size_t(rows) * size_t(cols) * 3, 0);
}

TFrameData::TFrameData(int rows, int cols, const uint8_t* fileCells) : FCols(cols), FRows(rows) {
    if (rows < 1 || cols < 1) throw EFormatError(QStringLiteral("行数:%1或列数:%2小于1").arg(rows).arg(cols));
    // The caller must supply at least rows × cols × 3 readable bytes; only that many are copied.
    Cells.assign(fileCells, fileCells + size_t(rows) * size_t(cols) * 3);
}

TFrameData::TFrameData(int rows, int cols, TCellBuffer cells) : FCols(cols), Cells(std::move(cells)), FRows(rows) {
    if (rows < 1 || cols < 1) throw EFormatError(QStringLiteral("行数:%1或列数:%2小于1").arg(rows).arg(cols));
    // A buffer of the wrong length is refused here, so Index never reaches past its end.
    if (Cells.size() != size_t(rows) * size_t(cols) * 3) throw EFormatError("Beat cells do not match its size");
}

void TFrameData::Assign(const TFrameData& source) {
    FRows = source.FRows;
    FCols = source.FCols;
    Cells = source.Cells;
}

uint32_t TFrameData::GetColor(int row, int col) const {
    const uint16_t c = Cell(row, col);
    const uint32_t r = (c >> 8) & 0xF, g = (c >> 4) & 0xF, b = c & 0xF;
    // The red channel goes to the low byte. Example: cell 0x0F80 gives r = 255, g = 136, b = 0, so
    // 0x000088FF.
    return (r * 17) | ((g * 17) << 8) | ((b * 17) << 16);
}

void TFrameData::ReadFromMemory(TStream& stream) {
    // One row is FCols × 2 bytes. Stream errors pass on, and rows that were already read keep
    // their new values.
    std::vector<uint8_t> row(size_t(FCols) * 2);
    for (int r = 0; r < FRows; ++r) {
        stream.ReadBuffer(row.data(), int64_t(row.size()));
        for (int c = 0; c < FCols; ++c)
            SetCell(r, c, ByteOrder::LoadLE16(&row[size_t(c) * 2]));
    }
}

} // namespace view
