#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "studio/vector/GRIntegerMap.h"
#include "studio/vector/GraphicsExt.h"

/// One byte per pixel: the alpha of a masked layer's mask.
struct TByteMap {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Bytes;
    uint8_t Value(int x, int y) const { return Bytes[size_t(y) * size_t(Width) + size_t(x)]; }
};

/// Draws `source` through the shape's transformation onto the target, only where the mask byte is
/// not 0, each pixel sampled bilinearly and blended with the mask byte as master alpha. The source's
/// outermost border is made transparent first (it is a margin the drawing owns).
void DrawMaskedBitmap(TGraphicBase& shape, TBitmap32& source, const TByteMap& mask, TBitmap32& target);

/// The LED panel: a block of cells of a grid layer's beat shown as coloured dots, one pixel of
/// margin around the panel.
class TLEDGraphic : public TGraphicBase {
public:
    explicit TLEDGraphic(TLayerCollection* layerCollection = nullptr);
    ~TLEDGraphic() override;

    /// Largest dot panel side and pixel count a record may ask for.
    static constexpr int64_t MaxPixels = int64_t(64) << 20;

    /// The dot panel (linear resampler, blend mode), a picture of `PanelSize` made by the drawing
    /// pass that draws the panel and kept while each pass that draws it can keep it (`KeepPanel`);
    /// empty until then, and never read, copied or saved.
    TPictureBitmap LedBitmap;
    /// The panel's size in dots: its cells with their gaps and one pixel of margin around them, set
    /// by `SizePanel` (empty for a panel that has none). The panel's box, for its bounds, hit tests
    /// and selection frame, whether or not the dot panel is made.
    QSize PanelSize;
    /// Alpha of the masked layer's mask, only while playing a masked layer.
    std::unique_ptr<TByteMap> MaskMap;
    int32_t FirstCol = 0;
    int32_t FirstRow = 0;
    int32_t LastCol = 0;
    int32_t LastRow = 0;
    int32_t CellWidth = 1;
    int32_t CellHeight = 1;
    uint8_t SpareByte = 0;
    std::array<uint8_t, 32> SpareBlock{};
    int32_t GapX = 0;
    int32_t GapY = 0;

    void Assign(const TGraphicBase& source) override;
    std::unique_ptr<TGraphicBase> Clone() const override;
    bool HitTest(int x, int y) override;
    void DrawPath(QPainterPath& path) override;
    void GetBounds(TFixedRect& rect) override;
    /// Shows what the dot panel holds; the colour is not used.
    void Draw(TBitmap32* bitmap, uint32_t colour) override;
    /// Paints the dots from the beat's cells and draws the panel.
    void DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap) override;
    void SetMask(const TBitmap32* mask) override;
    void SetCached(bool on, TBitmap32* bitmap) override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    /// Sizes the panel (`PanelSize`) from the cell block, cell size and gaps and lets the dot panel
    /// go, to be made afresh (red) when the panel is next drawn. A block, size or gap that makes no
    /// panel, or one of more than `MaxPixels` dots, raises `EFormatError`.
    void SizePanel();
    /// Keeps the dot panel for this drawing pass, making it red when it is not made, within the
    /// pass's memory allowance (`TRasterBudget::Keep`, its bytes counted in every pass that draws
    /// it). Past the allowance the panel keeps nothing, the frame of its box shows on the target
    /// (when there is one) and false is returned.
    bool KeepPanel(TBitmap32* target);
    /// The dot rectangle of the cell in column c and row r.
    QRect DotRect(int c, int r) const;
    /// Draws the dot panel in the editor's way, within the drawing pass's work and memory.
    void DrawBitmap(TBitmap32& target);
    void DrawMasked(TBitmap32& target);
    /// The matrix has a rotation or skew term.
    bool IsRotated() const;

private:
    // The pixels of the panel's box on the target.
    QRect PanelBox() const;
    // Draws the dot panel, made, onto the target through the transformation.
    void StretchPanel(TBitmap32& target);
};

/// The light: a picture that swings between two angles during playback about one of nine anchors.
class TLightGraphic : public TGraphicBase {
public:
    explicit TLightGraphic(TLayerCollection* layerCollection = nullptr);
    ~TLightGraphic() override;

    static constexpr int64_t MaxPixels = int64_t(64) << 20;

    /// The picture (linear resampler, blend mode).
    TPictureBitmap Picture;
    /// 1 swings up, 0 down.
    uint8_t SwingUp = 0;
    int32_t SwingStep = 0;
    /// Anchor index 0-8 of the pivot.
    int32_t RotationPoint = 0;
    /// Frames since the last step.
    int32_t SwingTick = 0;
    std::unique_ptr<TByteMap> MaskMap;
    float EndAngle = 180.0f;
    /// Steps from the start to the end angle; below 1 the light does not swing.
    int32_t StepCount = 200;
    float StartAngle = 0.0f;
    /// The swing advances one step every `Speed` + 1 frames.
    int32_t Speed = 1;

    void Assign(const TGraphicBase& source) override;
    std::unique_ptr<TGraphicBase> Clone() const override;
    bool HitTest(int x, int y) override;
    void DrawPath(QPainterPath& path) override;
    void GetBounds(TFixedRect& rect) override;
    /// The picture through the transformation; the colour is not used.
    void Draw(TBitmap32* bitmap, uint32_t colour) override;
    /// One frame of the swing.
    void DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap) override;
    void SetMask(const TBitmap32* mask) override;
    void SetCached(bool on, TBitmap32* bitmap) override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    /// `RotationPoint` := index and the pivot to its anchor of the box (0 top-left, numbered column
    /// by column; 4 and any other value the centre).
    void SetRotationPoint(int index);
    /// The angle the swing adds to the light's own angle at the current step.
    float SwingOffset() const;
    void DrawMasked(TBitmap32& target);
};
