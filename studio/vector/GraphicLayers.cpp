#include "studio/vector/GraphicLayers.h"

#include <algorithm>

#include "platform/Polygons.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicsExt.h"

namespace {

// Windows colour value of opaque red: the colour the mask outline is rasterised in.
constexpr uint32_t MaskWinColour = 255;
// The mask outline as a pixel of the layer bitmap: its alpha is the mask.
constexpr TColor32 MaskPixel = 0xFFFF0000u;

QString NumberedName(int number) {
    return QStringLiteral("第%1层").arg(number);
}

// Gives the layer bitmap the size of the bitmap a masked layer is shown on.
void FitLayerBitmap(TBitmap32& layerBitmap, const TBitmap32& target) {
    if (layerBitmap.Width() != target.Width() || layerBitmap.Height() != target.Height())
        layerBitmap.SetSize(target.Width(), target.Height());
}

// The pattern's pixels under the coverage blended onto the target, their alpha scaled by it.
void BlendCoverageWithPattern(TBitmap32& target, const TCoverageRuns& coverage, const TBitmap32& pattern) {
    const QRect clip = target.ClipRect() & pattern.BoundsRect();
    if (clip.isEmpty()) return;
    for (const TCoverageRuns::TRun& run : coverage.Runs) {
        const int y = run.Y;
        if (y < clip.top() || y > clip.bottom()) continue;
        const int64_t from = std::max<int64_t>(run.X, clip.left());
        const int64_t to = std::min<int64_t>(int64_t(run.X) + int64_t(run.Length) - 1, clip.right());
        const TColor32* source = pattern.ScanLine(y);
        TColor32* line = target.ScanLine(y);
        for (int64_t x = from; x <= to; ++x) {
            const uint32_t cover = coverage.At(run, uint32_t(x - run.X));
            const TColor32 p = source[x];
            const uint32_t a = AlphaComponent(p);
            if (cover == 0 || a == 0) continue;
            // Wholly covered opaque pattern pixels (most of a large masked layer) are copied.
            if ((cover & a) == 255) {
                line[x] = p;
                continue;
            }
            const uint32_t alpha = (a * cover + 127) / 255;
            if (alpha != 0) line[x] = BlendColor((p & 0x00FFFFFFu) | (alpha << 24), line[x]);
        }
    }
}

// The coverage of a mask outline inside the clip; past the budget of the drawing pass, its whole
// box, so that the layer shows inside the box rather than nowhere.
void MaskCoverage(const TArrayOfArrayOfFixedPoint& polygon, const QRect& clip, TCoverageRuns& coverage) {
    if (!RasterizeWithinPass(polygon, TPolyFillMode::Winding, clip, coverage))
        BoxCoverage(ContoursPixelBox(polygon), clip, coverage);
}

// Whether a masked layer has a mask shape and a shape that it can show (any but the mask shape).
bool ShowsAnything(const TLayer& layer) {
    if (!layer.MaskShape) return false;
    for (TGraphicBase* shape : layer.Shapes)
        if (shape != layer.MaskShape && shape->StateKind != skMask) return true;
    return false;
}

// Takes from the drawing pass the pixels of showing a masked layer: its layer bitmap cleared over
// the box and blended through the mask's coverage. Past the pass's budget the layer shows nothing.
bool TakeMaskedLayer(const QRect& box, const TCoverageRuns& coverage) {
    return TRasterBudget::TakePixels(RectPixels(box, box) + BlendedPixel * coverage.Pixels());
}

// The mask shape's outline, as it draws into the layer bitmap, in the layer's `MaskPolygon`, and
// its coverage inside the clip.
void MaskOutline(TLayer& layer, TBitmap32& layerBitmap, const QRect& clip, TCoverageRuns& coverage) {
    layer.MaskShape->UpdateTransformation();
    layer.MaskShape->PrepareContext(&layerBitmap, MaskWinColour);
    layer.MaskShape->AddToPolygon(*layer.MaskPolygon);
    MaskCoverage(*layer.MaskPolygon, clip, coverage);
}

} // namespace

// ---- TLayer

TLayer::TLayer() = default;

TLayer::~TLayer() {
    MaskShape = nullptr;
    Shapes.FreeAll();
}

int TLayer::Add(std::unique_ptr<TGraphicBase> shape) {
    TGraphicBase* raw = shape.get();
    const int index = Shapes.Add(std::move(shape));
    Arrived(raw);
    return index;
}

void TLayer::Insert(int index, std::unique_ptr<TGraphicBase> shape) {
    TGraphicBase* raw = shape.get();
    Shapes.Insert(index, std::move(shape));
    Arrived(raw);
}

void TLayer::Forget(const TGraphicBase* shape) {
    if (!HoldsShape(shape, MaskShape)) return;
    MaskShape = nullptr;
    // A copy of the mask shape that stays (it keeps the mask state) becomes the mask, as reading
    // the movie again would make it; without one the layer shows nothing until a mask comes back.
    FindMaskShape();
}

void TLayer::Arrived(TGraphicBase* shape) {
    if (Masked && !MaskShape && shape) shape->AttachToLayer(this);
}

void TLayer::FindMaskShape() {
    if (!Masked || MaskShape) return;
    for (TGraphicBase* shape : Shapes)
        shape->AttachToLayer(this);
}

std::unique_ptr<TGraphicBase> TLayer::Remove(const TGraphicBase* shape) {
    std::unique_ptr<TGraphicBase> out = Shapes.Remove(shape);
    if (out) Forget(out.get());
    return out;
}

void TLayer::Delete(int index) {
    if (index < 0 || index >= Shapes.Count()) return;
    // Out of the list first: the mask is looked for among the shapes that stay.
    std::unique_ptr<TGraphicBase> gone = Shapes.Remove(Shapes.GetItem(index));
    Forget(gone.get());
}

void TLayer::RemoveAndFree(const TGraphicBase* shape) {
    std::unique_ptr<TGraphicBase> gone = Remove(shape);
}

void TLayer::FreeAll() {
    MaskShape = nullptr;
    Shapes.FreeAll();
}

std::vector<std::unique_ptr<TGraphicBase>> TLayer::Clear() {
    MaskShape = nullptr;
    return Shapes.Clear();
}

QString TLayer::GetName() {
    if (Name.isEmpty()) Name = NumberedName(Number + 1);
    return Name;
}

TGraphicBase* TLayer::HitTest(int x, int y) {
    for (int i = Shapes.Count() - 1; i >= 0; --i) {
        TGraphicBase* shape = Shapes.GetItem(i);
        if (shape->HitTest(x, y)) return shape;
    }
    return nullptr;
}

void TLayer::SetMasked(bool on) {
    if (on == Masked) return;
    Masked = on;
    if (!on)
        MaskPolygon.reset();
    else if (!MaskPolygon)
        MaskPolygon = std::make_unique<TArrayOfArrayOfFixedPoint>();
}

void TLayer::SetMaskShape(TGraphicBase* shape) {
    if (!shape) return;
    MaskShape = shape;
    SetMasked(true);
    MaskPolygon->clear();
}

void TLayer::Draw(TBitmap32& bitmap) {
    if (!Masked) {
        for (TGraphicBase* shape : Shapes)
            shape->DrawWithState(&bitmap);
        return;
    }
    if (!LayerBitmap || Shapes.Count() == 0) return;
    if (!MaskPolygon) MaskPolygon = std::make_unique<TArrayOfArrayOfFixedPoint>();
    MaskPolygon->clear();
    // Without a mask shape the outline is empty and nothing of the layer shows; with nothing but
    // the mask shape there is nothing to show: either costs nothing.
    if (!ShowsAnything(*this)) return;
    TBitmap32& layerBitmap = *LayerBitmap;
    // The layer is drawn into the layer bitmap at the places it takes on the bitmap painted, so the
    // layer bitmap takes that bitmap's size: the view's buffer is often larger than the canvas the
    // layer bitmap was last sized to, and the layer would be cut off at its edge.
    FitLayerBitmap(layerBitmap, bitmap);
    layerBitmap.ResetClipRect();
    TCoverageRuns coverage;
    MaskOutline(*this, layerBitmap, bitmap.ClipRect() & layerBitmap.BoundsRect(), coverage);
    // Only the mask's box is cleared and drawn: nothing outside it can show.
    const QRect box = coverage.Bounds();
    if (box.isEmpty() || !TakeMaskedLayer(box, coverage)) return;
    layerBitmap.SetClipRect(box);
    FillRectS(layerBitmap, box, 0);
    for (TGraphicBase* shape : Shapes) {
        shape->UpdateTransformation();
        if (shape->StateKind != skMask) shape->DrawWithState(&layerBitmap);
    }
    layerBitmap.ResetClipRect();
    BlendCoverageWithPattern(bitmap, coverage, layerBitmap);
}

bool TLayer::DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32& bitmap,
                       const std::function<bool()>& interrupted) {
    if (!Masked) {
        for (TGraphicBase* shape : Shapes) {
            shape->DrawFrame(gridLayers, beat, &bitmap);
            if (interrupted && interrupted()) return false;
        }
        return true;
    }
    if (!LayerBitmap || Shapes.Count() == 0 || MaskBox.isEmpty()) return true;
    TBitmap32& layerBitmap = *LayerBitmap;
    // The designer may have painted through the shared layer bitmap since the set-up.
    FitLayerBitmap(layerBitmap, bitmap);
    // A mask whose coverage the set-up could not keep is rasterised again for the beat.
    TCoverageRuns again;
    if (!MaskCoverageKept && MaskPolygon) MaskCoverage(*MaskPolygon, layerBitmap.BoundsRect(), again);
    const TCoverageRuns& coverage = MaskCoverageKept ? KeptMaskCoverage : again;
    if (!TakeMaskedLayer(MaskBox, coverage)) return true;
    // Only the mask's box is cleared and drawn: nothing outside it can show.
    layerBitmap.SetClipRect(MaskBox);
    FillRectS(layerBitmap, MaskBox, 0);
    for (TGraphicBase* shape : Shapes)
        if (shape != MaskShape && shape->StateKind != skMask) {
            shape->DrawFrame(gridLayers, beat, &layerBitmap);
            if (interrupted && interrupted()) return false;
        }
    BlendCoverageWithPattern(bitmap, coverage, layerBitmap);
    return true;
}

void TLayer::SetContextBitmap(TBitmap32* bitmap) {
    for (TGraphicBase* shape : Shapes)
        shape->SetContextBitmap(bitmap);
}

void TLayer::SaveToStream(TStream& stream) {
    stream.WriteByte(Masked ? 1 : 0);
    stream.WriteInt32LE(StoredRecordCount(Shapes));
    for (TGraphicBase* shape : Shapes)
        shape->SaveToStream(stream);
}

// ---- TControlLayer

TControlLayer::TControlLayer(TLayerCollection* layerCollection) : LayerCollection(layerCollection) {}

TControlLayer::~TControlLayer() {
    Layers.FreeAll();
}

int TControlLayer::AddLayer(std::unique_ptr<TLayer> layer) {
    return Layers.Add(std::move(layer));
}

TLayer* TControlLayer::NewLayer(const QString& name) {
    int number = 0;
    for (TLayer* layer : Layers)
        number = std::max(number, layer->Number);
    // One more than the highest number; the first layer is number 1.
    number = Layers.Count() == 0 ? 1 : number + 1;
    for (TLayer* layer : Layers)
        layer->Current = false;
    auto layer = std::make_unique<TLayer>();
    layer->Number = number;
    layer->Name = name.isEmpty() ? NumberedName(number) : name;
    layer->Current = true;
    TLayer* out = layer.get();
    Layers.Add(std::move(layer));
    return out;
}

TLayer* TControlLayer::GetCurrentLayer() {
    if (Layers.Count() == 0) Layers.Add(std::make_unique<TLayer>());
    for (TLayer* layer : Layers)
        if (layer->Current) return layer;
    return nullptr;
}

void TControlLayer::Remove(const TLayer* layer) {
    std::unique_ptr<TLayer> gone = Layers.Remove(layer);
}

void TControlLayer::GetBoundsRect(QRect& rect) const {
    QRect acc(0, 0, 0, 0);
    for (TLayer* layer : Layers)
        for (TGraphicBase* shape : layer->Shapes) {
            QRect box;
            shape->GetBoundsRect(box);
            if (acc.isEmpty())
                acc = box;
            else if (!box.isEmpty())
                acc = QRect(QPoint(std::min(acc.left(), box.left()), std::min(acc.top(), box.top())),
                            QPoint(std::max(acc.right(), box.right()), std::max(acc.bottom(), box.bottom())));
        }
    rect = acc;
}

void TControlLayer::MoveAll(float dx, float dy) {
    for (TLayer* layer : Layers)
        for (TGraphicBase* shape : layer->Shapes)
            shape->MoveBy(dx, dy);
}

void TControlLayer::SetLiveDraw(bool on) {
    for (TLayer* layer : Layers)
        for (TGraphicBase* shape : layer->Shapes)
            shape->SetLiveDraw(on);
}

void TControlLayer::SetViewMapped(bool on) {
    for (TLayer* layer : Layers)
        for (TGraphicBase* shape : layer->Shapes) {
            shape->SetViewMapped(on);
            shape->UpdateTransformation();
        }
}

void TControlLayer::SetCached(bool on, TBitmap32* bitmap) {
    // Every shape draws once: one drawing pass, whose allowance bounds what the caches keep.
    TRasterBudget pass(bitmap ? TRasterBudget::ForBitmap(*bitmap) : TRasterBudget::MaxPassWork,
                       bitmap ? TRasterBudget::MemoryForBitmap(*bitmap) : TRasterBudget::MaxPassMemory);
    for (TLayer* layer : Layers) {
        // A masked layer rasterises into its layer bitmap, clipped to the mask shape's box; a
        // masked layer without one draws straight onto the given bitmap. One that can show
        // nothing draws nowhere and keeps nothing.
        TBitmap32* target = layer->Masked && layer->LayerBitmap ? layer->LayerBitmap : bitmap;
        if (layer->Masked && !ShowsAnything(*layer)) target = nullptr;
        if (target && target == layer->LayerBitmap) {
            if (bitmap) FitLayerBitmap(*target, *bitmap);
            QRect box;
            if (layer->MaskShape) layer->MaskShape->GetBoundsRect(box);
            // A pixel more each way: the outline's antialiased edge reaches into it.
            target->SetClipRect(box.adjusted(-1, -1, 1, 1));
        }
        for (TGraphicBase* shape : layer->Shapes)
            DrawAndSetCached(*shape, on, target);
        if (target) target->ResetClipRect();
    }
}

void TControlLayer::PrepareMaskLayers() {
    TRasterBudget pass(TRasterBudget::MaxPassWork);
    for (TLayer* layer : Layers) {
        layer->MaskBox = QRect();
        layer->KeptMaskCoverage.Clear();
        layer->KeptMaskCoverage.ShrinkToFit();
        layer->MaskCoverageKept = false;
        if (!layer->Masked) continue;
        if (!layer->MaskPolygon) layer->MaskPolygon = std::make_unique<TArrayOfArrayOfFixedPoint>();
        layer->MaskPolygon->clear();
        // A layer without a layer bitmap, a mask shape or anything else shows nothing: it costs
        // nothing.
        if (!layer->LayerBitmap || !ShowsAnything(*layer)) continue;
        TBitmap32& layerBitmap = *layer->LayerBitmap;
        layerBitmap.ResetClipRect();
        // The mask is kept as coverage rather than multiplied into each shape's cache: thin and
        // wide lines and pictures draw without a coverage cache, and they are clipped alike. Past
        // the pass's allowance it is made again for each beat.
        TCoverageRuns coverage;
        MaskOutline(*layer, layerBitmap, layerBitmap.BoundsRect(), coverage);
        layer->MaskBox = coverage.Bounds();
        // The layer bitmap gets the mask as alpha over its box.
        if (TakeMaskedLayer(layer->MaskBox, coverage)) {
            FillRectS(layerBitmap, layer->MaskBox, 0);
            DrawCoverage(layerBitmap, coverage, MaskPixel);
        }
        coverage.ShrinkToFit();
        if (TRasterBudget::Keep(coverage.MemoryBytes())) {
            layer->KeptMaskCoverage = std::move(coverage);
            layer->MaskCoverageKept = true;
        }
    }
}

void TControlLayer::Paint(TBitmap32& bitmap) {
    TRasterBudget pass(bitmap);
    for (TLayer* layer : Layers)
        if (layer->Visible) layer->Draw(bitmap);
    if (OnPaintOver) OnPaintOver(bitmap);
}

void TControlLayer::Paint(QImage& buffer, const QTransform&) {
    if (buffer.isNull()) return;
    const bool opaque = buffer.format() == QImage::Format_RGB32;
    // The view's buffer is an opaque 32-bit image, whose pixel words are the bitmap's with the
    // alpha made opaque: they go into a bitmap kept from paint to paint and back without
    // conversions. Other buffers are converted.
    TBitmap32& bitmap = PaintBitmap;
    bitmap.ResetClipRect();
    bitmap.OuterColor = 0;
    bitmap.Resampler = TResamplerKind::Nearest;
    // Copies the pixel rows between the view's buffer and the bitmap, alpha made opaque.
    auto copyOpaque = [&](bool intoBitmap) {
        for (int y = 0; y < bitmap.Height(); ++y) {
            const TColor32* from =
                intoBitmap ? reinterpret_cast<const TColor32*>(buffer.constScanLine(y)) : bitmap.ScanLine(y);
            TColor32* to = intoBitmap ? bitmap.ScanLine(y) : reinterpret_cast<TColor32*>(buffer.scanLine(y));
            std::transform(from, from + bitmap.Width(), to, [](TColor32 c) { return c | 0xFF000000u; });
        }
    };
    if (opaque) {
        bitmap.SetSize(buffer.width(), buffer.height());
        copyOpaque(true);
    } else {
        bitmap.FromImage(buffer);
    }
    Paint(bitmap);
    // The shapes drew through this bitmap, which is the view's only while it paints: none may
    // keep pointing at it (bounds and hit tests read their drawing bitmap's size).
    for (TLayer* layer : Layers)
        layer->SetContextBitmap(nullptr);
    if (opaque) {
        copyOpaque(false);
    } else {
        const QImage::Format format = buffer.format();
        buffer = bitmap.ToImage().convertToFormat(format);
    }
}
