#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QPoint>

#include "platform/Bitmap32.h"
#include "platform/Stream.h"

class TGraphicBase;
class TGraphicBaseList;
class TFrameDataLayers;

/// The animation state that every shape owns: it decides how the shape is coloured from the grid
/// program during playback. The plain state colours a mapped shape from its grid cell each beat;
/// the cell-divided outline, the mask and the light strip derive from it.
class TCustomState {
public:
    explicit TCustomState(TGraphicBase* shape = nullptr) : Shape(shape) {}
    virtual ~TCustomState() = default;
    TCustomState(const TCustomState&) = delete;
    TCustomState& operator=(const TCustomState&) = delete;

    /// The shape the state belongs to (not owned); the shape sets it whenever it makes or keeps
    /// its state object.
    TGraphicBase* Shape = nullptr;

    /// Copies what the state holds of its own from another state; the plain state holds nothing.
    virtual void Assign(const TCustomState& source);
    /// The shape's `SetCached`.
    virtual void SetCached(bool on, TBitmap32* bitmap);
    /// The shape's `Draw` in the colour (a Windows colour value).
    virtual void Draw(TBitmap32* bitmap, uint32_t colour);
    /// Reads the state's record of a version-6 shape record; the plain state has none.
    virtual void LoadFromStream(TStream& stream);
    /// Writes the state's parts of a legacy shape record; the plain state writes nothing.
    virtual void SaveOldParts(TStream& stream);
    /// Draws the shape for one beat of the grid program (the frame colour rule).
    virtual void DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap);
    /// Writes the state's record of a version-6 shape record; the plain state has none.
    virtual void SaveToStream(TStream& stream);
    /// Multiplies the coverage cached in the shape's drawing context by the mask's alpha.
    virtual void SetMask(const TBitmap32* mask);
    /// A state that maps its parts to a rectangle of cells forgets that rectangle (its grid layer
    /// was deleted); the plain state maps no rectangle.
    virtual void ClearCellRect() {}
};

/// The state of a layer's mask shape: it draws nothing and reads and writes no record.
class TMaskState : public TCustomState {
public:
    using TCustomState::TCustomState;
    void Draw(TBitmap32* bitmap, uint32_t colour) override;
    void DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap) override;
};

/// The cell-divided outline: the shape's outline is cut into as many parts as a block of grid cells
/// has cells, and each part is lit by its own cell. Cells are numbered column by column from
/// (`FirstRow`, `FirstCol`).
class TPolyLineGroupState : public TCustomState {
public:
    explicit TPolyLineGroupState(TGraphicBase* shape = nullptr);
    ~TPolyLineGroupState() override;

    /// The part shapes (owned); exists only between `BuildParts` and `ReleaseParts`.
    std::unique_ptr<TGraphicBaseList> Parts;
    /// The block of grid cells, inclusive.
    int32_t FirstCol = 0;
    int32_t FirstRow = 0;
    int32_t LastCol = 0;
    int32_t LastRow = 0;
    /// Only copied, read and written.
    int32_t SpareInt = 0;
    /// The outline divider's mode: 0 dots, 1 squares, 2 segments.
    int32_t PartKind = 0;
    /// 1 lights part i from cell i; 0 lights the parts in reverse order.
    uint8_t Forward = 0;

    /// The most parts an outline is divided into; a larger block (only from a damaged file) makes
    /// no parts.
    static constexpr int64_t MaxParts = 65536;

    /// Number of cells of the block; 0 for an empty block.
    int64_t CellCount() const;
    /// Row and column of cell i (column by column).
    void CellOf(int64_t index, int& row, int& col) const;
    /// One cell: the shape is mapped to it and no parts are made. Otherwise the outline divided
    /// into one part per cell, in the shape's pen colour, dots and squares the pen width wide.
    void BuildParts();
    /// Frees the parts, from the last to the first.
    void ReleaseParts();

    void Assign(const TCustomState& source) override;
    void SetCached(bool on, TBitmap32* bitmap) override;
    void Draw(TBitmap32* bitmap, uint32_t colour) override;
    /// 25 bytes: int32 `FirstCol`, `FirstRow`, `LastCol`, `LastRow`, `PartKind`, `SpareInt`; byte
    /// `Forward`.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    /// int32 part count, then every part's legacy record mapped to its cell.
    void SaveOldParts(TStream& stream) override;
    /// Lights every part from its cell; a block of one cell lights the whole shape from it.
    void DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap) override;
    void SetMask(const TBitmap32* mask) override;
    /// The cell block becomes (0, 0, 0, 0).
    void ClearCellRect() override;
};

/// A light strip: bulbs spaced along the outline, lit by a running three-way or four-way chaser.
class TDengDaiState : public TCustomState {
public:
    explicit TDengDaiState(TGraphicBase* shape = nullptr);
    ~TDengDaiState() override;

    /// Current chaser phase, 0 … `ChaserKind` − 1.
    int32_t Phase = 0;
    /// Frames since the phase last moved.
    int32_t Tick = 0;
    /// Running direction in use: 1 forward, 0 reverse.
    uint8_t Forward = 0;
    /// The bulb picture, `BulbSize` square, blended onto the target.
    TBitmap32 BulbBitmap;
    /// One coverage map per bulb (`BulbSize` × `BulbSize`, row by row) while a masked layer plays;
    /// null otherwise.
    std::unique_ptr<std::vector<std::vector<uint8_t>>> BulbMasks;
    /// Windows colour value.
    uint32_t BulbColor = 0x00FFFF;
    /// Bulb diameter in pixels.
    int32_t BulbSize = 3;
    /// 0 forward, 1 reverse, 2 both ways.
    uint8_t Direction = 2;
    /// Frames since the last turn in both-ways mode.
    int32_t TurnTick = 0;
    /// 3 or 4 ways.
    int32_t ChaserKind = 3;
    /// Bulb centres.
    std::vector<QPoint> Bulbs;
    /// Distance between bulbs in bulb sizes.
    int32_t Spacing = 1;
    /// The phase moves every `Speed` + 1 frames.
    int32_t Speed = 1;

    /// Bulbs larger than this (only from a damaged file) are not drawn.
    static constexpr int MaxBulbSize = 1000;

    /// Places the bulbs along the flattened outline as the shape currently draws it and paints the
    /// bulb picture.
    void RebuildBulbs();
    /// Bulbs every `step` pixels along the outline; none for pictures, texts, groups and LED panels.
    void PlaceBulbs(int64_t step);
    /// The first path point, then bulbs every `step` pixels along the path, then the last point
    /// when at least a pixel was left over.
    static std::vector<QPoint> WalkOutline(const std::vector<QPoint>& path, int64_t step);
    /// The points from s towards e every `step` pixels, as many whole steps as fit.
    static std::vector<QPoint> BulbRun(QPoint s, QPoint e, int64_t step);
    /// Blends bulb `index` centred at `centre` onto the bitmap: the bulb picture, or through the
    /// bulb's mask in the colour (a Windows colour value).
    void DrawBulb(int index, QPoint centre, TBitmap32* bitmap, uint32_t colour);
    /// Every third bulb, starting by the phase.
    void DrawThreeWay(int phase, TBitmap32* bitmap);
    /// Two neighbouring bulbs in four, moving with the phase.
    void DrawFourWay(int phase, TBitmap32* bitmap);

    void Assign(const TCustomState& source) override;
    void SetCached(bool on, TBitmap32* bitmap) override;
    void Draw(TBitmap32* bitmap, uint32_t colour) override;
    /// 21 bytes: int32 `BulbColor`, `BulbSize`; byte `Direction`; int32 `ChaserKind`, `Spacing`,
    /// `Speed`.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    /// One chaser step per frame; the grid program is not used and a mapped strip is not drawn.
    void DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap) override;
    /// One mask per bulb: the bulb picture's alpha times the mask bitmap's alpha under the bulb.
    void SetMask(const TBitmap32* mask) override;

private:
    // Whether bulb i of `Bulbs` is lit in the phase of a chaser with `ways` ways.
    bool Lit(int index, int phase, int ways) const;
};

/// State kinds as shape records store them.
enum TStateKind : uint8_t {
    skPlain = 0,
    skPolyLineGroup = 1, ///< the outline divided into parts, one per grid cell
    skMask = 2,          ///< the mask shape of a masked layer
    skDengDai = 3,       ///< the light strip chaser
};

/// A new state object of a kind, bound to the shape. Kinds above 3 raise `EFormatError`.
std::unique_ptr<TCustomState> NewState(int kind, TGraphicBase* shape);
