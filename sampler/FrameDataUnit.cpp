/*
 * Holds beats as packed 12-bit cells in row-major order, keeps the list of layers with its
 * selected layer, and writes layer lists as grid-program files. SaveToFile sends the bytes through
 * a buffering writer into a file stream. The derived WriteLayers emits each layer's header and
 * then every beat's cells. The buffer must be flushed before Commit, or its last bytes would be
 * missing from the file.
 */
#include "sampler/FrameDataUnit.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"

namespace sampler {

namespace {

/// Forward-only writer that gathers small writes in a fixed buffer before they reach the target.
class TWriter : public TStream {
public:
    TWriter(TStream& target, int bufferSize) : Target(target), Buffer(size_t(bufferSize)) {}

    int64_t Read(void*, int64_t) override { throw EIOError("这种数据流只能写入"); }
    // Copies in chunks and flushes whenever the buffer is full. For example, with a 4196-byte
    // buffer, Used at 4000 and 500 bytes to write: 196 are copied, the buffer is flushed, then 304
    // are copied, leaving Used at 304.
    int64_t Write(const void* buffer, int64_t count) override {
        const auto* p = static_cast<const uint8_t*>(buffer);
        int64_t left = count;
        while (left > 0) {
            if (Used == int64_t(Buffer.size())) FlushBuffer();
            const int64_t n = std::min<int64_t>(left, int64_t(Buffer.size()) - Used);
            std::memcpy(Buffer.data() + Used, p, size_t(n));
            Used += n;
            p += n;
            left -= n;
        }
        // Counts every byte accepted, including those still in the buffer, so it is the logical
        // position of the stream.
        Written += count;
        return count;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        // Only the position query is served; any real seek is refused.
        if (offset == 0 && origin == TSeekOrigin::soCurrent) return Written;
        throw EIOError("非法流操作");
    }
    /// Writes out what is buffered; raises `EWriteError` when the target does not take it all.
    void FlushBuffer() {
        if (Used > 0) Target.WriteBuffer(Buffer.data(), Used);
        Used = 0;
    }

private:
    TStream& Target;
    std::vector<uint8_t> Buffer;
    int64_t Used = 0;
    int64_t Written = 0;
};

} // namespace

TFrameData::TFrameData(int rows, int cols) : FCols(cols), FRows(rows) {
    // Checked before anything is allocated, so no empty beat ever exists.
    if (rows < 1 || cols < 1) throw ERefused(QString::asprintf("行数:%d或列数:%d小于1", rows, cols));
    // The cell for (row, col) is at row × cols + col.
    Cells.assign(size_t(rows) * size_t(cols), 0);
}

uint32_t TFrameData::GetColor(int row, int col) const {
    const uint16_t c = Cell(row, col);
    // Multiplying by 17 spreads a nibble over 0..255: 0xA becomes 170 and 0xF becomes 255.
    return RGB(((c >> 8) & 0xF) * 17, ((c >> 4) & 0xF) * 17, (c & 0xF) * 17);
}

void TFrameData::WriteCells(TStream& writer) const {
    // One row buffer is reused for every row, so each row costs a single WriteBuffer call.
    std::vector<uint8_t> row(size_t(FCols) * 3);
    for (int r = 0; r < FRows; ++r) {
        const uint16_t* cells = Cells.data() + size_t(r) * size_t(FCols);
        for (int c = 0; c < FCols; ++c) {
            // For example, nibble 0xF gives 255 >> 1 = 127, and 0x8 gives 136 >> 1 = 68.
            row[size_t(c) * 3 + 0] = uint8_t((((cells[c] >> 8) & 0xF) * 17) >> 1);
            row[size_t(c) * 3 + 1] = uint8_t((((cells[c] >> 4) & 0xF) * 17) >> 1);
            row[size_t(c) * 3 + 2] = uint8_t(((cells[c] & 0xF) * 17) >> 1);
        }
        writer.WriteBuffer(row.data(), int64_t(row.size()));
    }
}

TLayers::TLayers() {
    Reset();
}

void TLayers::Reset() {
    // The counter restarts, so automatic names begin again at 第1层.
    NextNumber = 1;
    Layers.clear();
    AddLayer(QStringLiteral("底管"));
}

TLayer& TLayers::AddLayer(const QString& name) {
    auto layer = std::make_unique<TLayer>();
    if (name.isEmpty()) {
        // Only unnamed layers take a number and advance the counter.
        layer->Name = QString::asprintf("第%d层", NextNumber);
        ++NextNumber;
    } else {
        layer->Name = name;
    }
    // Every other layer is cleared first, so after this the new layer is the only selected one.
    for (auto& l : Layers)
        l->Selected = 0;
    layer->Selected = 1;
    Layers.push_back(std::move(layer));
    return *Layers.back();
}

TLayer* TLayers::CurrentLayer() const {
    // If more than one layer is marked, the earliest one wins.
    for (const auto& l : Layers)
        if (l->Selected) return l.get();
    return nullptr;
}

void TCustomLayerStream::ReadLayers(TStream&) {
    throw ERefused("不支持读取图层");
}

void TCustomLayerStream::SaveToFile(const QString& fileName) {
    TSafeFileStream file(fileName);
    TWriter writer(file, 4196);
    WriteLayers(writer);
    writer.FlushBuffer();
    // Runs only after the final flush, so the committed file holds every byte.
    file.Commit();
}

void TOldLayerStream::WriteLayers(TStream& stream) {
    for (int i = 0; i < Owner.Count(); ++i) {
        const TLayer& layer = Owner.Layer(i);
        uint8_t header[14];
        // Layout: bytes 0-3 hold the beat count, 4-5 the rows, 6-7 the columns, 8-9 the cell
        // height, 10-11 the cell width, 12 the colour count and 13 the scan type.
        ByteOrder::StoreBE32(header, uint32_t(layer.FrameCount()));
        ByteOrder::StoreBE16(header + 4, uint16_t(layer.Rows));
        ByteOrder::StoreBE16(header + 6, uint16_t(layer.Cols));
        ByteOrder::StoreBE16(header + 8, uint16_t(layer.CellHeight));
        ByteOrder::StoreBE16(header + 10, uint16_t(layer.CellWidth));
        header[12] = uint8_t(layer.ColorCount);
        header[13] = layer.ScanType;
        stream.WriteBuffer(header, sizeof header);
        for (const auto& frame : layer.Frames) {
            // The header gives one size for every beat; a beat of another size would shift
            // every later cell of the file.
            if (frame->Rows() != layer.Rows || frame->Cols() != layer.Cols)
                throw EFormatError("节拍的大小与图层不一致");
            // Each beat adds rows × cols × 3 bytes straight after the header, with no separator.
            frame->WriteCells(stream);
        }
    }
}

} // namespace sampler
