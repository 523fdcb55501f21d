#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "platform/Stream.h"

/// VexoSampler's own frame model: beats of 12-bit cells held in a list of layers, and the
/// writer of grid-program (.tol) files.
namespace sampler {

/// A Windows colour value: red in the low byte, then green, then blue.
inline uint32_t RGB(uint32_t r, uint32_t g, uint32_t b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

/// One beat: rows × columns cells of 12 bits each, 0x0RGB (red in bits 8-11, green in bits 4-7,
/// blue in bits 0-3).
class TFrameData {
public:
    /// All cells 0 (black). Raises `ERefused` "行数:%d或列数:%d小于1" when either is below 1.
    TFrameData(int rows, int cols);

    int Rows() const { return FRows; }
    int Cols() const { return FCols; }
    uint16_t Cell(int row, int col) const { return Cells[size_t(row) * size_t(FCols) + size_t(col)]; }
    /// Keeps the high four bits of each channel of a Windows colour value.
    void SetCellColor(int row, int col, uint32_t colour) {
        Cells[size_t(row) * size_t(FCols) + size_t(col)] = CellFromColor(colour);
    }
    /// The cell as a Windows colour value, each channel nibble × 17.
    uint32_t GetColor(int row, int col) const;
    /// Writes rows × cols × 3 bytes, row after row, each cell red, green, blue; each channel is
    /// the 8-bit level (nibble × 17) shifted right by one, so 0..127.
    void WriteCells(TStream& writer) const;

    static uint16_t CellFromColor(uint32_t colour) {
        return uint16_t((((colour & 0xFF) >> 4) << 8) | ((colour >> 8) & 0xF0) | ((colour >> 20) & 0x0F));
    }

private:
    int FCols;
    std::vector<uint16_t> Cells;
    int FRows;
};

/// One grid layer: geometry, scan type, base colours and its beats in order.
class TLayer {
public:
    TLayer() = default;
    TLayer(const TLayer&) = delete;
    TLayer& operator=(const TLayer&) = delete;

    QString Name;
    int CellHeight = 10;
    int CellWidth = 10;
    int ColorCount = 3;
    int Cols = 1;
    std::vector<std::unique_ptr<TFrameData>> Frames;
    uint8_t ScanType = 0; ///< 0 normal scan, 1 gradient scan
    int Rows = 1;
    uint8_t Selected = 0;
    /// Set on creation; kept from the layer design the sampler shares, which marks a layer whose
    /// only beat is a placeholder. The sampler's layers start without beats and never read it.
    uint8_t Placeholder = 1;

    int FrameCount() const { return int(Frames.size()); }
    /// Appends the frame; the layer owns it.
    void AddFrame(std::unique_ptr<TFrameData> frame) { Frames.push_back(std::move(frame)); }
};

/// The list of layers with one selected (current) layer.
class TLayers {
public:
    /// Starts with one layer named "底管".
    TLayers();
    TLayers(const TLayers&) = delete;
    TLayers& operator=(const TLayers&) = delete;

    /// Counter 1, every layer freed, then one layer named "底管".
    void Reset();
    /// Appends a layer named `name`, or "第%d层" with the counter (which then counts up) when no
    /// name is given; the new layer becomes the only selected one.
    TLayer& AddLayer(const QString& name = {});
    /// The first selected layer, or none.
    TLayer* CurrentLayer() const;
    int Count() const { return int(Layers.size()); }
    TLayer& Layer(int index) const { return *Layers.at(size_t(index)); }

private:
    int NextNumber = 1;
    std::vector<std::unique_ptr<TLayer>> Layers;
};

/// Reads and writes a layer list in a stream; derived classes pick the file form.
class TCustomLayerStream {
public:
    explicit TCustomLayerStream(TLayers& owner) : Owner(owner) {}
    virtual ~TCustomLayerStream() = default;

    /// Reading is no part of the sampler: raises `ERefused`.
    virtual void ReadLayers(TStream& stream);
    virtual void WriteLayers(TStream& stream) = 0;

    /// Writes the layers to the file through a 4196-byte buffer and a temporary file that
    /// replaces the target only once everything is written.
    void SaveToFile(const QString& fileName);

protected:
    TLayers& Owner;
};

/// The grid-program form: one block per layer, a 14-byte big-endian header (beat count, rows,
/// columns, cell height, cell width, base colours, scan type) followed by the cells.
class TOldLayerStream : public TCustomLayerStream {
public:
    using TCustomLayerStream::TCustomLayerStream;
    void WriteLayers(TStream& stream) override;
};

} // namespace sampler
