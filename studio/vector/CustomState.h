#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QPoint>
#include <QRect>

#include "platform/Bitmap32.h"
#include "platform/Polygons.h"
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
///
/// The parts are made once and kept while the outline, the block, the part kind and the pen they
/// were made from stay the same: repaints and a playback's set-up draw the same parts. Every
/// drawing pass that draws them outside a playback takes their work and keeps their memory
/// (`TRasterBudget`); past either the parts are let go and the outline draws undivided, lit during
/// a playback by its first cell.
class TPolyLineGroupState : public TCustomState {
public:
    explicit TPolyLineGroupState(TGraphicBase* shape = nullptr);
    ~TPolyLineGroupState() override;

    /// The part shapes (owned), or null: made by `BuildParts`, freed by `ReleaseParts`.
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
    /// What a part costs a drawing pass beyond its own fills (a shape made or drawn with its
    /// context, its outline built): about as much as filling a thousand pixels.
    static constexpr int64_t PartWork = 1024;
    /// The memory a kept part holds: the shape, its drawing context and the memo of its last
    /// drawing.
    static constexpr int64_t PartBytes = 1536;

    /// Number of cells of the block; 0 for an empty block.
    int64_t CellCount() const;
    /// Row and column of cell i (column by column).
    void CellOf(int64_t index, int& row, int& col) const;
    /// The outline divided into one part per cell, in the shape's pen colour, dots and squares the
    /// pen width wide, made anew; null for a block of one cell, an empty one or one of more than
    /// `MaxParts` cells.
    std::unique_ptr<TGraphicBaseList> MakeParts();
    /// One cell: the shape is mapped to it and no parts are made. Otherwise `Parts` as `MakeParts`
    /// makes them, kept from an earlier call when made from the same outline, block, part kind
    /// and pen, within the drawing pass's budget and memory allowance (the kept parts count again
    /// unless a playback holds them). False, with no parts, when there are none or the pass cannot
    /// afford them.
    bool BuildParts();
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
    /// Lights every part from its cell; a block of one cell, or an outline whose parts its pass
    /// could not afford, lights the whole shape from its first cell.
    void DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap) override;
    void SetMask(const TBitmap32* mask) override;
    /// The cell block becomes (0, 0, 0, 0).
    void ClearCellRect() override;

private:
    // What the kept parts were made from: when any of it changes they are made again.
    struct TPartsSource {
        TArrayOfFixedPoint Outline;
        int64_t Cells = 0;
        int32_t Kind = 0;
        uint32_t PenColor = 0;
        TFixed PenWidth = 0;
        uint8_t TypeCode = 0;
        const void* Collection = nullptr;
        bool operator==(const TPartsSource&) const = default;
    };
    TPartsSource CurrentSource() const;
    // A block of at least two cells and at most `MaxParts`: the outline is divided.
    bool Divided() const;
    // Takes the work and keeps the memory of `count` parts from the drawing pass.
    static bool AffordParts(int64_t count);

    TPartsSource PartsSource;
    // The kept parts draw from their caches for a playback (between `SetCached` on and off).
    bool PartsCached = false;
};

/// A light strip: bulbs spaced along the outline, lit by a running three-way or four-way chaser.
///
/// Only the bulbs that can show on the bitmap drawn on are placed, each counted against the drawing
/// pass (a pixel of work, and the memory it is kept in), and each lit bulb takes the pixels it draws
/// inside the bitmap's clip from the pass: a long outline with a small spacing, or bulbs far larger
/// than the canvas, cost what shows. A bulb past the pass's budget is not drawn.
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
    /// One coverage map per placed bulb (`BulbSize` × `BulbSize`, row by row) while a masked layer
    /// plays; null otherwise. Bulbs past the maps that their pass could keep have none.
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
    /// The centres of the placed bulbs, in order along the outline.
    std::vector<QPoint> Bulbs;
    /// The number of each placed bulb along the whole strip: the chaser lights bulbs by it.
    std::vector<int64_t> BulbNumbers;
    /// How many bulbs the whole strip has, placed or not.
    int64_t BulbCount = 0;
    /// Distance between bulbs in bulb sizes.
    int32_t Spacing = 1;
    /// The phase moves every `Speed` + 1 frames.
    int32_t Speed = 1;

    /// Bulbs larger than this (only from a damaged file) are not drawn.
    static constexpr int MaxBulbSize = 1000;

    /// Paints the bulb picture and places the bulbs along the flattened outline as the shape
    /// currently draws it: those whose square meets the target's clip, every bulb without a target.
    void RebuildBulbs(const TBitmap32* target = nullptr);
    /// Bulbs every `step` pixels along the outline, those whose centre lies in `area` (all without
    /// one); none for pictures, texts, groups and LED panels.
    void PlaceBulbs(int64_t step, const QRect* area = nullptr);
    /// Walks the path as bulbs are placed on it: the first path point, bulbs every `step` pixels,
    /// then the last point when at least a pixel was left over. Each bulb whose centre lies in
    /// `area` (every bulb without one) goes to `place` with its number along the path, in order,
    /// until `place` returns false. Returns how many bulbs the whole path has: the bulbs of a
    /// segment are counted, and only those in the area visited.
    static int64_t WalkOutline(const std::vector<QPoint>& path, int64_t step, const QRect* area,
                               const std::function<bool(int64_t, QPoint)>& place);
    /// Blends bulb `index` centred at `centre` onto the bitmap: the bulb picture, or through the
    /// bulb's mask in the colour (a Windows colour value); only the pixels inside the bitmap's
    /// clip, taken from the drawing pass (nothing past its budget).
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
    /// One mask per placed bulb: the bulb picture's alpha times the mask bitmap's alpha under the
    /// bulb, as many as the drawing pass can make and keep.
    void SetMask(const TBitmap32* mask) override;

private:
    // Whether placed bulb i is lit in the phase of a chaser with `ways` ways.
    bool Lit(size_t index, int phase, int ways) const;
    // Paints `BulbBitmap` within the drawing pass; false (and no picture) past its budget.
    bool PaintBulb();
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
