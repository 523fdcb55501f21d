#pragma once

#include <cstdint>
#include <vector>

#include "platform/MemoryBlock.h"
#include "platform/Stream.h"

namespace view {

/// One beat of the player: rows × cols cells of 12 bits (0x0RGB, four bits per channel), kept
/// as a grid-program file holds them, three bytes of 7-bit channels per cell: a large program
/// opens by reading its bytes into place (its beats share the blocks of that read), with nothing
/// to convert.
class TFrameData {
public:
    /// Allocates the cells (all black); rows or cols below 1 raise "行数:%d或列数:%d小于1".
    TFrameData(int rows, int cols);
    /// The same, with the cells taken from rows × cols × 3 bytes of a grid-program file.
    TFrameData(int rows, int cols, const uint8_t* fileCells);
    /// The same, with the cells being `cells` (rows × cols × 3 file bytes, a slice of a read's block).
    TFrameData(int rows, int cols, TCellBuffer cells);

    void Assign(const TFrameData& source);
    /// The cell as a Windows colour value RGB(r × 17, g × 17, b × 17); unused high bits are ignored.
    uint32_t GetColor(int row, int col) const;
    /// Reads the cells as little-endian uint16 values, row by row (movie body).
    void ReadFromMemory(TStream& stream);

    int Rows() const { return FRows; }
    int Cols() const { return FCols; }
    uint16_t Cell(int row, int col) const {
        const uint8_t* c = &Cells[Index(row, col)];
        // 7-bit channels: dividing by 8 keeps the top four bits (masked against stray high bits).
        return uint16_t((((c[0] >> 3) & 0xF) << 8) | (((c[1] >> 3) & 0xF) << 4) | ((c[2] >> 3) & 0xF));
    }
    /// Keeps the low 12 bits of `v`.
    void SetCell(int row, int col, uint16_t v) {
        uint8_t* c = &Cells[Index(row, col)];
        c[0] = uint8_t(((v >> 8) & 0xF) << 3);
        c[1] = uint8_t(((v >> 4) & 0xF) << 3);
        c[2] = uint8_t((v & 0xF) << 3);
    }

private:
    size_t Index(int row, int col) const { return (size_t(row) * size_t(FCols) + size_t(col)) * 3; }

    int FCols;
    TCellBuffer Cells;
    int FRows;
};

} // namespace view
