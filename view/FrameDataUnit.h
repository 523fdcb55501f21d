#pragma once

#include <cstdint>
#include <vector>

#include "platform/Stream.h"

namespace view {

/// One beat of the player: rows × cols cells of 12 bits (0x0RGB, four bits per channel).
class TFrameData {
public:
    /// Allocates the cells (all black); rows or cols below 1 raise "行数:%d或列数:%d小于1".
    TFrameData(int rows, int cols);

    void Assign(const TFrameData& source);
    /// The cell as a Windows colour value RGB(r × 17, g × 17, b × 17); unused high bits are ignored.
    uint32_t GetColor(int row, int col) const;
    /// Takes rows × cols × 3 bytes of 7-bit channels (grid-program file) and keeps their top four bits.
    void SetFileCells(const uint8_t* bytes);
    /// Reads the cells as little-endian uint16 values, row by row (movie body).
    void ReadFromMemory(TStream& stream);

    int Rows() const { return FRows; }
    int Cols() const { return FCols; }
    uint16_t Cell(int row, int col) const { return Cells[size_t(row) * size_t(FCols) + size_t(col)]; }
    void SetCell(int row, int col, uint16_t v) { Cells[size_t(row) * size_t(FCols) + size_t(col)] = v; }

private:
    int FCols;
    std::vector<uint16_t> Cells;
    int FRows;
};

} // namespace view
