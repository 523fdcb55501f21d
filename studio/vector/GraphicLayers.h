#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QImage>
#include <QRect>
#include <QString>
#include <QTransform>

#include "platform/Bitmap32.h"
#include "platform/ImgViewLayer.h"
#include "platform/Polygons.h"
#include "platform/Stream.h"
#include "studio/grid/CustomObjectList.h"
#include "studio/vector/GraphicBaseList.h"
#include "studio/vector/ShapeTransform.h"

class TFrameDataLayers;
class TGraphicBase;

/// One drawing layer: a named, ordered list of shapes (bottom first) with visible and current
/// flags. A masked layer clips all its other shapes to the outline of one of its shapes, the mask
/// shape, by drawing them into a shared layer bitmap first.
class TLayer {
public:
    TLayer();
    ~TLayer();
    TLayer(const TLayer&) = delete;
    TLayer& operator=(const TLayer&) = delete;

    /// Empty until `GetName` names the layer by its number.
    QString Name;
    /// The layer's shapes (owned).
    TGraphicBaseList Shapes;
    int32_t Number = 0;
    bool Masked = false;
    /// The shape whose outline clips the layer (state kind 2); not owned here but by the list.
    TGraphicBase* MaskShape = nullptr;
    /// Present exactly while the layer is masked.
    std::unique_ptr<TArrayOfArrayOfFixedPoint> MaskPolygon;
    bool Current = true;
    bool Visible = true;
    /// The control layer's shared mask bitmap for a masked layer; not owned.
    TBitmap32* LayerBitmap = nullptr;

    /// Appends a shape (the layer owns it); returns its index. A masked layer that lost its mask
    /// shape takes it back when it comes in again, alone or inside a group.
    int Add(std::unique_ptr<TGraphicBase> shape);
    /// Inserts a shape before `index` (0..count) as `Add` does; raises `EListError` outside.
    void Insert(int index, std::unique_ptr<TGraphicBase> shape);
    /// Detaches a shape and hands it back (null when the layer does not hold it).
    [[nodiscard]] std::unique_ptr<TGraphicBase> Remove(const TGraphicBase* shape);
    /// Frees the shape at an index; an index outside the list does nothing.
    void Delete(int index);
    void RemoveAndFree(const TGraphicBase* shape);
    /// Frees every shape.
    void FreeAll();
    /// Detaches every shape and hands them back.
    [[nodiscard]] std::vector<std::unique_ptr<TGraphicBase>> Clear();
    int GetCount() const { return Shapes.Count(); }
    /// The shape at an index; raises `EListError` outside the list.
    TGraphicBase* GetItem(int index) const { return Shapes.GetItem(index); }
    int IndexOf(const TGraphicBase* shape) const { return Shapes.IndexOf(shape); }
    /// Index of the shape referred to, or -1 when the layer does not hold it (never for a freed
    /// shape, whatever shape took its address).
    int IndexOf(const TShapeRef& shape) const {
        for (int i = 0; i < Shapes.Count(); ++i)
            if (shape.Names(Shapes.GetItem(i))) return i;
        return -1;
    }

    /// The name; an empty name becomes "第" + (number + 1) + "层" and is kept.
    QString GetName();
    /// The topmost shape under the point, or null.
    TGraphicBase* HitTest(int x, int y);
    /// Turning off frees the mask polygon (the mask shape is kept); turning on makes it.
    void SetMasked(bool on);
    /// The shape becomes the mask shape, the layer masked and its mask polygon empty; null does
    /// nothing.
    void SetMaskShape(TGraphicBase* shape);
    /// A masked layer without a mask shape looks for one among its shapes and their members (a
    /// shape of state kind 2), as a movie being read does.
    void FindMaskShape();
    /// Draws the layer's shapes onto the bitmap; a masked layer shows them only inside the mask
    /// shape's outline (drawing them into its layer bitmap over the mask's box alone), and
    /// nothing without a layer bitmap, a mask shape or other shapes.
    void Draw(TBitmap32& bitmap);
    /// Every shape's `SetContextBitmap`.
    void SetContextBitmap(TBitmap32* bitmap);
    /// Draws the layer's shapes for one beat of the grid program onto the bitmap (after the
    /// control layer's playback set-up). A masked layer draws them into its layer bitmap, limited
    /// to the mask's box, and shows them through the mask's coverage, so that the mask clips every
    /// shape class alike, as `Draw` does in the editor; without a layer bitmap it shows nothing.
    /// `interrupted`, when given, is asked after each shape: true abandons the drawing (false is
    /// returned and the bitmap holds part of the layer).
    bool DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32& bitmap,
                   const std::function<bool()>& interrupted = {});
    /// The mask outline's pixel box and, when the playback's set-up could keep it, its coverage,
    /// made by `PrepareMaskLayers`; without it each beat rasterises the mask again.
    QRect MaskBox;
    TCoverageRuns KeptMaskCoverage;
    bool MaskCoverageKept = false;
    /// The masked byte, int32 shape count and every shape's version-6 record.
    void SaveToStream(TStream& stream);

private:
    // Forgets the mask shape when it leaves the layer, alone or inside a group, so that no freed
    // shape is drawn through; a copy of it that stays takes its place.
    void Forget(const TGraphicBase* shape);
    // A shape coming in gives a masked layer without a mask shape its mask back.
    void Arrived(TGraphicBase* shape);
};

/// The image-view layer that holds every drawing layer of the document and paints them onto the
/// view, bottom layer first. It also runs the operations that act on all shapes at once: moving,
/// bounds and the playback set-up.
class TControlLayer : public TImgViewLayer {
public:
    explicit TControlLayer(TLayerCollection* layerCollection = nullptr);
    ~TControlLayer() override;

    /// The view's scale and shift (not owned).
    TLayerCollection* LayerCollection = nullptr;
    /// Called with the bitmap after the layers are painted.
    std::function<void(TBitmap32&)> OnPaintOver;
    /// The shared bitmap of masked layers; the designer window owns and sizes it.
    TBitmap32* MaskBitmap = nullptr;
    /// Kept in movie files; nothing else reads it.
    uint8_t ControlFlag = 1;

    int AddLayer(std::unique_ptr<TLayer> layer);
    /// A new current layer on top, numbered one above the highest number (1 for the first) and
    /// named by the text or, for an empty text, "第<number>层"; every other layer stops being current.
    TLayer* NewLayer(const QString& name);
    /// The first current layer (null when none is); an empty control layer first gets a layer
    /// numbered 0.
    TLayer* GetCurrentLayer();
    int GetCount() const { return Layers.Count(); }
    /// The layer at an index; raises `EListError` outside the list.
    TLayer* GetLayer(int index) const { return Layers.GetItem(index); }
    int IndexOf(const TLayer* layer) const { return Layers.IndexOf(layer); }
    void Exchange(int i, int j) { Layers.Exchange(i, j); }
    /// Frees the layer at an index; raises `EListError` outside the list.
    void Delete(int index) { Layers.Delete(index); }
    /// Frees the layer when the control layer holds it.
    void Remove(const TLayer* layer);
    /// Frees every layer.
    void Clear() { Layers.FreeAll(); }

    /// The union of the pixel bounds of every shape of every layer (hidden ones too); (0, 0, 0, 0)
    /// when there are no shapes.
    void GetBoundsRect(QRect& rect) const;
    void MoveAll(float dx, float dy);
    void SetLiveDraw(bool on);
    /// Every shape's `SetViewMapped`, then its `UpdateTransformation`.
    void SetViewMapped(bool on);
    /// Playback set-up: every shape rasterises itself once (masked layers into their layer bitmap,
    /// clipped to the mask shape's box so that their caches hold only what the mask can show) and
    /// switches its coverage cache.
    void SetCached(bool on, TBitmap32* bitmap);
    /// After `SetCached`: each masked layer keeps the coverage of its mask shape's outline (the
    /// layer bitmap gets it as alpha too), through which `TLayer::DrawFrame` shows the layer.
    void PrepareMaskLayers();

    /// Paints the visible layers, bottom first, then calls `OnPaintOver`.
    void Paint(TBitmap32& bitmap);
    /// The view's back buffer: the shapes draw in view pixels (they map themselves through the
    /// layer collection), so the buffer is painted as it stands.
    void Paint(QImage& buffer, const QTransform& bitmapToView) override;

private:
    TCustomObjectList<TLayer> Layers;
    /// The bitmap the view's buffer is painted through, kept so that a repaint allocates nothing.
    TBitmap32 PaintBitmap;
};
