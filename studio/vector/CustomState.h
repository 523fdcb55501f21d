#pragma once

#include <cstdint>
#include <memory>

#include "platform/Bitmap32.h"
#include "platform/Stream.h"

class TGraphicBase;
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

/// State kinds as shape records store them.
enum TStateKind : uint8_t {
    skPlain = 0,
    skPolyLineGroup = 1, ///< the outline divided into parts, one per grid cell
    skMask = 2,          ///< the mask shape of a masked layer
    skDengDai = 3,       ///< the light strip chaser
};

/// A new state object of a kind, bound to the shape. Kinds above 3 raise `EFormatError`; the
/// cell-divided outline and light strip states (kinds 1 and 3) are not built yet and raise `ERefused`.
std::unique_ptr<TCustomState> NewState(int kind, TGraphicBase* shape);
