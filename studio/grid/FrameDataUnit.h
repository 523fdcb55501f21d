#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "platform/MemoryBlock.h"
#include "platform/Serial.h"
#include "platform/Stream.h"
#include "studio/grid/BufferedStream.h"
#include "studio/grid/CustomObjectList.h"

/// A Windows colour value: red in bits 0-7, green in bits 8-15, blue in bits 16-23.
using TColor = uint32_t;

/// A rectangle of grid cells: left, top, right, bottom, all inclusive. The default is empty.
struct TGridRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = -1;
    int32_t Bottom = -1;

    /// Columns covered (right - left + 1).
    int32_t Width() const { return Right - Left + 1; }
    /// Rows covered (bottom - top + 1).
    int32_t Height() const { return Bottom - Top + 1; }
    /// True when the rectangle covers no cell.
    bool IsEmpty() const { return Right < Left || Bottom < Top; }
    bool operator==(const TGridRect&) const = default;
};

/// One stored grid cell: red, green, blue at 7 bits each (an 8-bit level shifted right by one).
struct TCellRGB {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    bool operator==(const TCellRGB&) const = default;
};
static_assert(sizeof(TCellRGB) == 3, "a cell is three bytes");

/// Each channel of a colour shifted right by one (7 bits).
TCellRGB EncodeCell(TColor color);
/// Each stored channel times two (stored 127 reads 254).
TColor DecodeCell(const TCellRGB& cell);
/// A 12-bit 0x0RGB value to a colour, each nibble times 17.
TColor Decode12Bit(uint16_t value);
/// A stored cell to 12 bits: each 7-bit level shifted right by 3, packed red << 8, green << 4, blue.
uint16_t Encode12Bit(const TCellRGB& cell);
/// Combines one source cell into one destination cell. Modes: 0 copy, 1 per-channel maximum,
/// 2 scale every channel by the source's red level, 3 blacken where the source is black,
/// 4 copy unless the source equals the transparent colour in 7-bit form; other modes do nothing.
void CombineCell(TCellRGB& dest, int mode, TColor transparent, const TCellRGB& source);

/// Largest grid (rows x columns) that the file and stream readers accept: 16,777,216 cells, 48 MiB
/// per beat. A grid size is not backed by bytes of the file when a layer has no beats, so the readers
/// bound it before they size the frames of a layer.
constexpr int64_t MaxGridCells = int64_t(1) << 24;

/// The bytes a stream still holds, or the largest value when the stream cannot tell
/// (a forward-only reader). Readers check promised sizes against it before allocating.
int64_t StreamBytesLeft(TStream& stream);
/// Whether the stream still holds `bytes` bytes (`TStream::Holds`); true when it cannot tell, as
/// `StreamBytesLeft` takes it. Readers check promised sizes with it before allocating.
bool StreamHolds(TStream& stream, int64_t bytes);

/// One beat: a grid of Rows x Cols cells, three bytes per cell, row-major (cell (r, c) starts at
/// byte (c + r * Cols) * 3). A beat normally owns its cells, either bytes of its own or, for a
/// beat read from a file, its slice of a block shared with the other beats of that read (see
/// `TCellBuffer`: a change of size gives it bytes of its own); a view (made by `CreateEx` with
/// owns false, such as a clipboard beat in a mapped file) reads cells that its creator provides
/// and refuses every change of size (`ERefused`).
///
/// Every accessor checks its cell and every rectangle operation its rectangle: a cell outside the
/// beat reads as zero and is not written; a rectangle that does not lie inside the beat does
/// nothing (or gives null), except the stream forms, which raise `ERefused` so that a stream is
/// never left out of step.
class TFrameData {
public:
    /// An owning 0 x 0 beat.
    TFrameData() = default;
    /// An owning beat of rows x cols, all black (negative sizes become 0).
    TFrameData(int rows, int cols);
    ~TFrameData() = default;
    TFrameData(const TFrameData&) = delete;
    TFrameData& operator=(const TFrameData&) = delete;
    /// Moves size and cells (an owned buffer or a view's pointer) from another beat.
    TFrameData(TFrameData&& other) noexcept;
    TFrameData& operator=(TFrameData&& other) noexcept;

    /// New owning beat of rows x cols, all black.
    static std::unique_ptr<TFrameData> Create(int rows, int cols);
    /// With `owns` true as `Create`; with `owns` false a view of rows x cols whose cells the
    /// caller binds with `SetData`.
    static std::unique_ptr<TFrameData> CreateEx(int rows, bool owns, int cols);

    /// Rows (height in cells).
    int Rows() const { return FRows; }
    /// Columns (width in cells).
    int Cols() const { return FCols; }
    /// True when the beat allocated its cells.
    bool OwnsBuffer() const { return FOwnsBuffer; }
    /// The cell bytes, Rows * Cols * 3 of them (null for a 0-cell beat or an unbound view).
    uint8_t* Data() { return FData; }
    /// The cell bytes, read only.
    const uint8_t* Data() const { return FData; }
    /// Rows * Cols * 3.
    int64_t ByteSize() const { return int64_t(FRows) * FCols * 3; }
    /// Binds a view to cells held elsewhere; `size` must cover `ByteSize`. Refused on an owning beat.
    void SetData(uint8_t* data, int64_t size);

    /// Takes another beat's size and cells (a copy). Refused on a view.
    void Assign(const TFrameData& source);
    /// New owning beat with the same size and cells.
    std::unique_ptr<TFrameData> Clone() const;
    /// New size (negatives become 0); the buffer keeps its leading bytes as they are (cells are
    /// not rearranged) and new bytes are black. Refused on a view.
    void SetSize(int rows, int cols);
    /// `SetSize` with the rows changed; nothing when unchanged.
    void SetRows(int n);
    /// `SetSize` with the columns changed; nothing when unchanged.
    void SetCols(int n);
    /// New size keeping every cell at its row and column: cells outside the new size are dropped,
    /// new cells are black. Refused on a view.
    void ResizeKeepingCells(int rows, int cols);

    /// True when (r, c) is a cell of the beat.
    bool ContainsCell(int r, int c) const { return r >= 0 && c >= 0 && r < FRows && c < FCols; }
    /// True when the rectangle is non-empty and lies inside the beat.
    bool ContainsRect(const TGridRect& rect) const;
    /// The whole beat as a rectangle (0, 0, Cols - 1, Rows - 1).
    TGridRect WholeRect() const { return TGridRect{0, 0, FCols - 1, FRows - 1}; }

    /// The stored cell; zeros outside the beat.
    TCellRGB GetRaw(int r, int c) const;
    /// Stores the cell; ignored outside the beat.
    void SetRaw(int r, int c, const TCellRGB& cell);
    /// `DecodeCell` of the cell; 0 outside the beat.
    TColor GetColor(int r, int c) const;
    /// `EncodeCell` into the cell; ignored outside the beat.
    void SetColor(int r, int c, TColor color);
    /// The stored red level; 0 outside the beat.
    uint8_t GetRed7(int r, int c) const;
    /// The stored green level; 0 outside the beat.
    uint8_t GetGreen7(int r, int c) const;
    /// The stored blue level; 0 outside the beat.
    uint8_t GetBlue7(int r, int c) const;
    /// Address of the cell's three bytes; null outside the beat.
    uint8_t* CellPtr(int r, int c);
    /// Address of the cell's three bytes, read only; null outside the beat.
    const uint8_t* CellPtr(int r, int c) const;

    /// Every cell takes the colour.
    void Fill(TColor color);
    /// Every cell of the rectangle takes the colour.
    void FillRect(const TGridRect& rect, TColor color);
    /// New owning beat holding the rectangle's cells; null unless the rectangle lies inside.
    std::unique_ptr<TFrameData> CopyRect(const TGridRect& rect) const;
    /// The beat becomes the rectangle's part; nothing unless the rectangle lies inside.
    void Crop(const TGridRect& rect);
    /// Cell (r, c) moves to (c, r); Rows and Cols swap.
    void Transpose();
    /// 45-degree shear: column j moves down by j cells, the cells entering from the top being
    /// the beat's first rows mirrored upwards.
    void Shear45();

    /// Writes the source's cells into the rectangle as they are. The rectangle must lie inside
    /// and have the source's size; otherwise nothing is written (so for every place and paste).
    void Place(const TFrameData& source, const TGridRect& rect);
    /// As `Place`, mirrored left-right.
    void PlaceMirrored(const TFrameData& source, const TGridRect& rect);
    /// As `Place`, upside down.
    void PlaceFlipped(const TFrameData& source, const TGridRect& rect);
    /// Combines the source's cells into the rectangle through `CombineCell` with the mode.
    void Paste(const TFrameData& source, const TGridRect& rect, TColor transparent, int mode);
    /// As `Paste`, mirrored left-right.
    void PasteMirrored(const TFrameData& source, const TGridRect& rect, TColor transparent, int mode);
    /// As `Paste`, upside down.
    void PasteFlipped(const TFrameData& source, const TGridRect& rect, TColor transparent, int mode);
    /// As `PasteMirrored`, skipping source cells equal to the transparent colour in 7-bit form.
    void PasteMirroredTransparent(const TFrameData& source, const TGridRect& rect, TColor transparent,
                                  int mode);
    /// As `PasteFlipped`, skipping source cells equal to the transparent colour in 7-bit form.
    void PasteFlippedTransparent(const TFrameData& source, const TGridRect& rect, TColor transparent,
                                 int mode);

    /// Reads Rows * Cols * 3 raw bytes.
    void ReadFromStream(TStream& stream);
    /// Writes Rows * Cols * 3 raw bytes.
    void WriteToStream(TStream& stream) const;
    /// `ReadFromStream` through a buffered reader.
    void ReadFromReader(TBufferedReader& reader);
    /// `WriteToStream` through a buffered writer.
    void WriteToWriter(TBufferedWriter& writer) const;
    /// Reads the rectangle's cells row by row ((right - left + 1) * 3 bytes per row); nothing
    /// for an empty rectangle; `ERefused` for one not inside the beat.
    void ReadRect(TStream& reader, const TGridRect& rect);
    /// Writes the rectangle's cells row by row; as `ReadRect`.
    void WriteRect(TStream& stream, const TGridRect& rect) const;
    /// Reads Rows lines of Cols 16-bit little-endian 0x0RGB values.
    void Read12Bit(TStream& stream);
    /// Writes the beat as Rows lines of Cols 16-bit little-endian 0x0RGB values.
    void Write12Bit(TStream& stream) const;

private:
    friend class TFrameDataLayer;
    friend class TSection;
    friend class TGridDocument;
    /// Owning beat whose cells are left for a read to fill (every byte is written before use).
    static std::unique_ptr<TFrameData> CreateForRead(int rows, int cols);
    /// Owning beat whose cells are the bytes at `offset` of a block a read has filled.
    static std::unique_ptr<TFrameData> CreateInBlock(int rows, int cols, std::shared_ptr<TMemoryBlock> block,
                                                     int64_t offset);
    void RequireOwner(const char* what) const;
    uint8_t* RawPtr(int r, int c) { return FData + (int64_t(c) + int64_t(r) * FCols) * 3; }
    const uint8_t* RawPtr(int r, int c) const { return FData + (int64_t(c) + int64_t(r) * FCols) * 3; }
    bool FitsPaste(const TFrameData& source, const TGridRect& rect) const;
    template <class Op>
    void ForPasteCells(const TFrameData& source, const TGridRect& rect, int orientation, Op op);

    int FCols = 0;
    int FRows = 0;
    bool FOwnsBuffer = true;
    uint8_t* FData = nullptr;
    TCellBuffer FCells;
};

/// A list that shares beats owned elsewhere (the flat frame list of a layer): it never frees them.
class TFrameList {
public:
    /// Number of entries.
    int Count() const { return int(Items.size()); }
    /// The beat at an index; raises `EListError` outside 0..Count-1.
    TFrameData* GetFrame(int index) const;
    /// Appends a beat (not owned); returns its index.
    int Add(TFrameData* frame);
    /// Empties the list; the beats are not touched.
    void Clear() { Items.clear(); }
    std::vector<TFrameData*>::const_iterator begin() const { return Items.begin(); }
    std::vector<TFrameData*>::const_iterator end() const { return Items.end(); }

private:
    std::vector<TFrameData*> Items;
};

/// A run of beats, owned, with a current flag.
class TSection : public TCustomObjectList<TFrameData> {
public:
    /// Level count the palette window takes from the grid editor's palette strip; kept in the stream.
    int32_t LevelCount = 16;
    /// The section is the one edited and shown (the first current one of a layer counts).
    bool Current = true;
    /// Names the section while it may be freed (a block cut finds where its beats go back by it).
    const TSerial Serial;

    /// The beat at an index; raises `EListError` outside 0..Count-1.
    TFrameData* GetFrame(int index) const { return GetItem(index); }
    /// Inserts at index + 1, or appends when the section is empty or the index is not below the last.
    void InsertAfter(int index, std::unique_ptr<TFrameData> frame);
    /// Reads the section's movie-stream form, replacing the beats only when all of it was read.
    /// With rows and cols >= 0, beats of another size are refused as a corrupt stream. Beats of no
    /// cells take no bytes, so the file cannot bound their count: they are taken from the budget
    /// (`MaxEmptyBeats` for the section alone when none is given), and a section promising more
    /// than is left is refused before any beat is made.
    void LoadFromStream(TStream& stream, int rows = -1, int cols = -1, int64_t* emptyBeatsLeft = nullptr);
    /// Most beats of no cells one stream may hold, over all its layers and sections.
    static constexpr int64_t MaxEmptyBeats = int64_t(1) << 16;
    /// The refusal of a stream holding more beats of no cells than that.
    static QString TooManyEmptyBeats();
    /// Writes the movie-stream form; refuses (`ERefused`) beats of differing sizes.
    void SaveToStream(TStream& stream) const;
};

/// The wiring of one cell: its row and column and, for red, green and blue, whether the channel
/// is wired (`Flags` bits 0, 1, 2), how many output lines it drives and its first and last line.
class TLineData {
public:
    int32_t BlueLast = 0;
    int32_t BlueFirst = 0;
    int32_t Col = 0;
    /// Base-colour count of the layer when the record was made (1 to 3).
    int32_t ColorCount = 0;
    int32_t BlueCount = 0;
    int32_t GreenCount = 0;
    int32_t RedCount = 0;
    int32_t GreenLast = 0;
    int32_t GreenFirst = 0;
    /// 1 red-green-blue, 2 red-blue-green, 3 green-red-blue, 4 green-blue-red, 5 blue-red-green,
    /// 6 blue-green-red.
    int32_t ColorOrder = 0;
    int32_t RedLast = 0;
    int32_t RedFirst = 0;
    int32_t Row = 0;
    /// Bit 0 red wired, bit 1 green wired, bit 2 blue wired.
    uint8_t Flags = 0;

    /// Bytes of the stream form.
    static constexpr int StreamSize = 53;
    /// True when every field is equal.
    bool operator==(const TLineData&) const = default;

    /// Copies every field of another record.
    void Assign(const TLineData& source);
    /// Adds the offset to the first and last line numbers of every wired channel.
    void ShiftChannels(int offset);
    /// Moves the cell by (dRow, dCol) when any channel is wired.
    void MoveCell(int dRow, int dCol);
    /// The highest line number of its wired channels, first or last; 0 when none is above 0.
    int32_t LastWiredLine() const;
    /// Reads the 53-byte stream form (all of it or nothing).
    void LoadFromStream(TStream& stream);
    /// Writes the 53-byte stream form: counts red, green, blue; the colour order after the row.
    void SaveToStream(TStream& stream) const;
};
