#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QRect>
#include <QString>

#include "platform/MemoryBlock.h"
#include "platform/Serial.h"
#include "platform/Stream.h"
#include "studio/grid/BeatSequence.h"

class HostUi;

/// VexoForge's own grid-program model: beats of 8-bit Windows colour values, layers of beats
/// and the layer list, with the .tol layer streams. Kept apart from VexoStudio's classes of the
/// same names.
namespace forge {

/// A Windows colour value: red in the low byte, then green, then blue; the top byte 0.
using TColor = uint32_t;

inline constexpr TColor RGB(int r, int g, int b) {
    return TColor(uint8_t(r)) | (TColor(uint8_t(g)) << 8) | (TColor(uint8_t(b)) << 16);
}

/// Channel of a colour value.
enum class TChannel { Red = 0, Green = 1, Blue = 2 };

/// One beat: rows x columns cells of Windows colour values, indexed [row][column].
/// Cell access outside the frame reads 0 and writes nothing.
class TFrameData {
public:
    /// A black beat; rows or columns below 1 raise "行数:%d或列数:%d小于1".
    TFrameData(int rows, int cols);
    /// A beat whose cells come from a program file's bytes (one per colour, as SetFileCells takes).
    TFrameData(int rows, int cols, const uint8_t* fileCells);
    /// A beat whose cells are `cells`, rows x columns x 3 levels already converted (a reader's
    /// slice of a shared block).
    TFrameData(int rows, int cols, TCellBuffer cells);
    TFrameData(const TFrameData& other);
    TFrameData& operator=(const TFrameData&) = delete;

    /// Takes the rows, columns and every cell of `source`.
    void Assign(const TFrameData& source);

    int Rows() const { return FRows; }
    int Cols() const { return FCols; }
    bool Contains(int row, int col) const { return row >= 0 && col >= 0 && row < FRows && col < FCols; }

    TColor GetCell(int row, int col) const { return Contains(row, col) ? CellAt(Index(row, col)) : 0; }
    void SetCell(int row, int col, TColor value);
    uint8_t GetChannel(int row, int col, TChannel ch) const;
    /// Sets one channel of a cell (truncated to 8 bits); the other two stay.
    void SetChannel(int row, int col, TChannel ch, int value);
    /// Every cell black.
    void Clear();

    /// Reads rows x columns x 3 file bytes (7 bits per channel) as 8-bit levels:
    /// b becomes (b << 1) | (b & 1), so 127 reads 255.
    void ReadCells(TStream& reader);
    /// The same from rows x columns x 3 file bytes in memory.
    void SetFileCells(const uint8_t* bytes);
    /// Writes every channel shifted right by one (0..127), row after row, red, green, blue.
    void WriteCells(TStream& writer) const;
    /// Every cell as a little-endian 32-bit colour value, row after row (the top byte reads as 0).
    void ReadRaw(TStream& stream);
    void WriteRaw(TStream& stream) const;

    /// Grows on every write to a cell, so a layer can tell an untouched beat from an edited one.
    uint64_t WriteCount() const { return Writes; }
    /// Names the beat: a beat made after this one was freed may have its address, never its serial.
    const TSerial Serial;
    /// Every cell's colour value, row after row.
    std::vector<TColor> Data() const;

    static uint8_t FileToLevel(uint8_t b) { return uint8_t((b << 1) | (b & 1)); }
    static uint8_t LevelToFile(uint8_t v) { return uint8_t(v >> 1); }

private:
    size_t Index(int row, int col) const { return (size_t(row) * size_t(FCols) + size_t(col)) * 3; }
    TColor CellAt(size_t i) const { return RGB(Cells[i], Cells[i + 1], Cells[i + 2]); }

    int FCols;
    /// Red, green and blue level of every cell, row after row: a large program costs no more
    /// memory than its file's beat bytes. A beat read from a file has its cells in the block of
    /// that read; copies and new beats have bytes of their own.
    TCellBuffer Cells;
    int FRows;
    uint64_t Writes = 0;
};

using TFrameList = std::vector<std::unique_ptr<TFrameData>>;

/// A beat as the shared effects see it: a handle onto a stored beat, or a beat of its own
/// until a layer takes it over.
class TFrameBeat : public IBeat {
public:
    explicit TFrameBeat(TFrameData& stored) : Frame(&stored) {}
    explicit TFrameBeat(std::unique_ptr<TFrameData> own) : Own(std::move(own)), Frame(Own.get()) {}

    int Rows() const override { return Frame->Rows(); }
    int Cols() const override { return Frame->Cols(); }
    std::unique_ptr<IBeat> Clone() const override;
    uint32_t GetColor(int r, int c) const override { return Frame->GetCell(r, c); }
    void SetColor(int r, int c, uint32_t colour) override { Frame->SetCell(r, c, colour); }

    TFrameData& Data() { return *Frame; }
    /// The beat's own frame, or a copy of the stored one.
    std::unique_ptr<TFrameData> TakeFrame();

private:
    std::unique_ptr<TFrameData> Own;
    TFrameData* Frame;
};

/// A rectangle of cells given by its inclusive corners (left, top, right, bottom).
inline QRect CellRect(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

/// One grid layer: its beats in order, the grid's geometry, scan type and base-colour count,
/// and the block operations of the editor. A layer always holds at least one beat once it has
/// been loaded, created or edited; when its last beat goes it keeps one black beat flagged as a
/// placeholder, which the next added beat replaces. The flag means "the only beat is the
/// untouched blank": a write to that beat or a second beat clears it.
///
/// The layer is the beat sequence the shared effects and fills run on.
class TLayer : public IBeatSequence {
public:
    TLayer();

    QString Name;
    int CellHeight = 10;
    int CellWidth = 10;
    int BaseColors = 3;
    uint8_t ScanType = 0;
    bool Selected = false;
    /// Where the size message of a paste goes; none in quiet use.
    HostUi* Ui = nullptr;

    /// Rows and columns of every beat.
    int Rows() const override { return FRows; }
    int Cols() const override { return FCols; }
    void SetRows(int rows) { FRows = rows; }
    void SetCols(int cols) { FCols = cols; }

    int FrameCount() const { return int(Frames.size()); }
    /// The beat at index; a bad index raises "List index out of bounds (%d)".
    TFrameData& GetFrame(int index);
    const TFrameData& GetFrame(int index) const;

    /// True while the only beat is the untouched blank that the next added beat replaces.
    bool Placeholder() const;
    /// Marks the only beat as the untouched blank.
    void SetPlaceholder();

    /// Appends the frame, or copies it into the placeholder beat.
    void AddFrame(std::unique_ptr<TFrameData> frame);
    /// Inserts the frame directly after beat `after` (appends when that is the last), or copies
    /// it into the placeholder beat.
    void InsertFrame(int after, std::unique_ptr<TFrameData> frame);
    /// Inserts copies of the list's frames at position `at`, in list order; a placeholder beat
    /// takes the list's last frame.
    void InsertFrames(int at, const TFrameList& list);
    /// Removes the beat; the last one goes for a blank placeholder beat.
    void DeleteFrame(int index);
    /// Removes `count` beats from `from` on; nothing when count < 1.
    void DeleteFrames(int from, int count);
    /// Frees every beat (the placeholder flag stays).
    void ClearFrames();
    /// Appends a blank beat of the layer's size and flags it as the placeholder.
    void AddBlankFrame();

    /// Every cell of the rectangle becomes black in the beats from..to (inclusive).
    void ClearRect(int from, int to, const QRect& rect);
    /// Fills the list with copies of the rectangle of beats from..from+count-1; a range outside
    /// the layer raises "开始位置和数量不在原列表之中,From:%d,Count:%d".
    void CopyBlock(int from, int count, const QRect& rect, TFrameList& list) const;
    void CopyBeats(int from, int count, TFrameList& list) const;
    /// True when the rectangle has the clipboard frame's size; otherwise shows the size message.
    bool CheckPasteSize(const QRect& rect, const TFrameData& clip) const;

    /// Combination of a pasted cell with the beat's cell: 0 replace, 1 larger of each channel,
    /// 2 smaller of each channel, 3 mask (black where the source is black).
    static TColor CombineCell(TColor source, TColor dest, int mode);

    void PasteOver(int start, const TFrameList& list, const QRect& rect, bool transparent, int mode);
    void PasteOverMirrored(int start, const TFrameList& list, const QRect& rect, bool transparent, int mode);
    void PasteOverFlipped(int start, const TFrameList& list, const QRect& rect, bool transparent, int mode);
    void PasteOverReversed(int start, const TFrameList& list, const QRect& rect, bool transparent, int mode);
    /// `PasteOver` of the clipboard frame's full size at (0, 0), mode 0, not transparent.
    void PasteWholeGrid(int start, const TFrameList& list);

    void PasteInsert(int start, const TFrameList& list, const TFrameData& templ, const QRect& rect);
    void PasteInsertMirrored(int start, const TFrameList& list, const TFrameData& templ, const QRect& rect);
    void PasteInsertFlipped(int start, const TFrameList& list, const TFrameData& templ, const QRect& rect);
    void PasteInsertReversed(int start, const TFrameList& list, const TFrameData& templ, const QRect& rect);

    /// Paste over in which white clipboard cells paint `forWhite` and red ones `forRed`.
    void PasteTwoColours(int start, const TFrameList& list, const QRect& rect, TColor forWhite,
                         TColor forRed);
    /// Paste insert in which each cell becomes KeyedColour(outputKey, ChannelLevel(cell, levelKey)).
    void InsertRecoloured(int start, const TFrameList& list, const TFrameData& templ, const QRect& rect,
                          TColor levelKey, TColor outputKey);

    static int ChannelLevel(TColor colour, TColor key);
    static TColor KeyedColour(TColor key, int v);

    // The beat sequence of the shared effects: the layer's beats, inserted under the
    // placeholder rule.
    bool HasBeats() const override { return true; }
    int BeatCount() const override { return FrameCount(); }
    std::unique_ptr<IBeat> Beat(int index) override;
    std::unique_ptr<IBeat> NewBeat() const override;
    void InsertAfter(int index, std::unique_ptr<IBeat> beat) override;
    void DeleteBeat(int index) override;

private:
    enum class TOrient { Normal, Mirrored, Flipped, Reversed };
    /// New value of a beat cell from the clipboard cell and the beat cell; `appended` tells a
    /// beat appended by the paste from one that existed.
    using TOverCell = std::function<TColor(TColor source, TColor dest, bool appended)>;
    using TInsertCell = std::function<TColor(TColor source)>;

    void PasteOverImpl(int start, const TFrameList& list, const QRect& rect, TOrient orient,
                       const TOverCell& cell);
    void PasteInsertImpl(int start, const TFrameList& list, const TFrameData& templ, const QRect& rect,
                         TOrient orient, const TInsertCell& cell);

    int FCols = 1;
    bool PlaceholderFlag = false;
    TFrameList Frames;
    int FRows = 1;
    // The beat (by its serial) and its write count at the moment it became the placeholder.
    uint64_t PlaceholderFrame = 0;
    uint64_t PlaceholderWrites = 0;
};

/// The list of layers with one selected layer.
class TLayers {
public:
    TLayers();
    TLayers(const TLayers&) = delete;
    TLayers& operator=(const TLayers&) = delete;

    /// Counter back to 1, every layer freed, one selected layer "底管".
    void Reset();
    /// A new selected layer named `name`, or "第%d层" numbered by the counter when none is given.
    TLayer& AddLayer(const QString& name = QString());
    /// The first selected layer, or none.
    TLayer* SelectedLayer() const;
    TLayer& Layer(int index) const;
    int Count() const { return int(List.size()); }
    /// Exchanges the content of two lists (a program read into new layers replaces the old).
    void Swap(TLayers& other);
    /// Gives every layer, present and future, the host for its messages.
    void SetHostUi(HostUi* ui);

private:
    int Counter = 1;
    std::vector<std::unique_ptr<TLayer>> List;
    HostUi* Ui = nullptr;
};

/// Largest rows or columns a program file's 16-bit header fields hold.
inline constexpr int MaxGridFileSide = 65535;
/// Bytes each beat takes in memory beside its cells (the beat object and its allocations).
inline constexpr int BeatOverhead = 128;
/// Bytes the beats of a program take in memory: three bytes (red, green, blue) a cell and the
/// overhead of every beat. A program always holds at least one beat.
uint64_t ProgramMemory(int64_t beats, int rows, int cols);
/// The message of a program whose beats need more memory than the system can give.
QString ProgramMemoryMessage(int64_t beats, int rows, int cols, uint64_t needed, uint64_t available);
/// Most cells of a beat that a file does not hold (the blank beat of a program file without
/// beats, the beats of a chip import): those of the largest grid "网格规格" makes, 3000 x 3000.
inline constexpr int64_t MaxBlankBeatCells = int64_t(3000) * 3000;
/// The refusal of a program file without beats whose grid's blank beat would pass
/// `MaxBlankBeatCells`.
QString BlankBeatTooLargeMessage(int rows, int cols);

/// Opens or creates a .tol file and hands a reader or writer to its overridable operations.
class TCustomLayerStream {
public:
    explicit TCustomLayerStream(TLayers* layers = nullptr) : Layers(layers) {}
    virtual ~TCustomLayerStream() = default;

    virtual void ReadLayers(TStream& reader);
    virtual void WriteLayers(TStream& writer);

    /// Opens the file denying writers, stores its size and reads it through a 4096-byte buffer.
    void LoadFromFile(const QString& name);
    /// Writes through a 4096-byte buffer into a temporary file renamed over `name` once complete;
    /// a failed write raises and leaves any previous file as it was.
    void SaveToFile(const QString& name);

    int64_t FileSize() const { return Size; }
    /// Told the percentage of the file read so far while a file loads.
    std::function<void(int percent)> OnProgress;
    /// Memory the beats of a file read may take; 0: what the system has available.
    uint64_t MemoryBudget = 0;

protected:
    TLayers* Layers;
    int64_t Size = 0;
};

/// The .tol stream as VexoForge reads and writes it: the first header's geometry with the beat
/// count taken from the file size; one block per layer when writing.
class TOldLayerStream : public TCustomLayerStream {
public:
    using TCustomLayerStream::TCustomLayerStream;
    /// Raises `EFormatError` for 0 rows or columns and for a header that promises beats when the
    /// file holds not one whole beat, and `ERefused`, before any beat is made, for a file without
    /// beats whose blank beat would pass `MaxBlankBeatCells` (`BlankBeatTooLargeMessage`) and,
    /// with the memory message, when the file's beats (or that blank beat) need more memory than
    /// the budget.
    void ReadLayers(TStream& reader) override;
    /// Raises `ERefused` (the grid file's size message) before writing anything when a layer's
    /// rows, columns or cell sizes do not fit the header's 16 bits.
    void WriteLayers(TStream& writer) override;
};

} // namespace forge
