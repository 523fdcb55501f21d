/*
 * Draws two transformed picture shapes: an LED panel whose dots are painted from a grid layer's
 * beat, and a light picture that swings about a pivot during playback. Shared helpers push a
 * picture-sized box through the shape's transformation for hit tests, outlines and bounds. They
 * also charge each draw to the drawing pass's pixel budget first, leaving only the box frame in
 * the pen colour when it is spent. The LED panel is sized from its stored cell block on load and
 * keeps its dot bitmap between passes while memory allows. Either shape can instead draw through a
 * byte mask that SetMask installs and SetCached(false) drops.
 */
#include "studio/vector/LEDGraphic.h"

#include <algorithm>
#include <cmath>

#include "platform/Errors.h"
#include "studio/grid/FrameDataLayer.h"

namespace {

// The five corners (0, 0), (w, 0), (w, h), (0, h), (0, 0) of a picture's box.
TArrayOfPoint Corners(QSize size) {
    const int w = size.width(), h = size.height();
    return {QPoint(0, 0), QPoint(w, 0), QPoint(w, h), QPoint(0, h), QPoint(0, 0)};
}

QSize SizeOf(const TBitmap32& b) {
    return {b.Width(), b.Height()};
}

bool InsideBox(const TGraphicBase& shape, QSize size, int x, int y) {
    // The point is mapped back into picture space and rounded to the nearest pixel. For a 10×5
    // picture, a point mapping to (9.4, 4.6) rounds to (9, 5) and misses, since y must stay below
    // 5.
    const TFloatPoint p = shape.Transformation.ReverseTransform({double(x), double(y)});
    const int ix = RoundInt(p.X), iy = RoundInt(p.Y);
    return ix >= 0 && iy >= 0 && ix < size.width() && iy < size.height();
}

void BoxPath(TGraphicBase& shape, QSize size, QPainterPath& path) {
    QPolygonF poly;
    for (const QPoint& p : shape.TransformIntPoints(Corners(size)))
        poly << QPointF(p);
    path.addPolygon(poly);
}

void BoxBounds(TGraphicBase& shape, QSize size, TFixedRect& rect) {
    TCanvasScope inCanvas(shape);
    PointsBounds(shape.TransformFloatPoints(Corners(size)), rect);
}

std::unique_ptr<TByteMap> MaskOf(const TBitmap32* mask) {
    // A null or empty mask yields no map, so SetMask then keeps whatever map the shape already
    // had.
    if (!mask || mask->Empty()) return nullptr;
    auto map = std::make_unique<TByteMap>();
    map->Width = mask->Width();
    map->Height = mask->Height();
    // Width × Height is taken in size_t so the byte count is not limited to int. Each byte is the
    // alpha of the mask pixel at the same place.
    map->Bytes.resize(size_t(map->Width) * size_t(map->Height));
    for (int y = 0; y < map->Height; ++y)
        for (int x = 0; x < map->Width; ++x)
            map->Bytes[size_t(y) * size_t(map->Width) + size_t(x)] = AlphaComponent(mask->Pixel(x, y));
    return map;
}

bool Rotated(const TFloatMatrix& m) {
    // Entries 1 and 3 are the off-diagonal terms. Any nonzero one means the box is no longer
    // axis-aligned and is drawn by a full transform rather than a stretch.
    return m[1] != 0 || m[3] != 0;
}

TPictureBitmap NewPanelBitmap() {
    TPictureBitmap b;
    b.Resampler = TResamplerKind::Linear;
    b.DrawMode = dmBlend;
    return b;
}

void SetSource(TGraphicBase& shape, QSize size) {
    // The source rectangle includes its last pixel: a 10×5 picture gives (0, 0, 9, 4).
    shape.Transformation.SrcRect = {0, 0, double(size.width() - 1), double(size.height() - 1)};
}

// The colour of the frame a shape past its pass's budget shows.
TColor32 FrameColourOf(const TGraphicBase& shape) {
    return Color32FromWinColor(shape.GetPenColor());
}

// Takes from the drawing pass the pixels of drawing a picture of the size over the shape's box and
// `extra` more; past the budget the frame of the box shows in the pen colour.
bool TakePanelPixels(TGraphicBase& shape, QSize source, TBitmap32& target, int64_t extra = 0) {
    const QRect box = TransformedPixelBounds(shape.Transformation, source.width(), source.height());
    // A rotated or skewed box costs TransformedPixel per covered pixel and an axis-aligned one
    // costs StretchedPixel; `extra` is added on top of that.
    const int64_t weight = Rotated(shape.Transformation.Matrix) ? TransformedPixel : StretchedPixel;
    return TakeBoxPixels(target, box, FrameColourOf(shape), weight, extra);
}

} // namespace

void DrawMaskedBitmap(TGraphicBase& shape, TBitmap32& source, const TByteMap& mask, TBitmap32& target) {
    // The transformation and source rectangle are brought up to date before the empty check, so
    // even an empty source leaves them matching its size.
    shape.UpdateTransformation();
    SetSource(shape, SizeOf(source));
    if (source.Empty()) return;
    SetBorderTransparent(source);
    // Only target pixels inside the transformed box, the mask's extent and the target's clip are
    // visited. The mask is indexed in target coordinates, so this intersection also keeps
    // mask.Value in range.
    const QRect d = TransformedPixelBounds(shape.Transformation, source.Width(), source.Height()) &
                    QRect(0, 0, mask.Width, mask.Height) & target.ClipRect();
    if (d.isEmpty()) return;
    for (int y = d.top(); y <= d.bottom(); ++y) {
        TColor32* row = target.ScanLine(y);
        for (int x = d.left(); x <= d.right(); ++x) {
            const uint8_t m = mask.Value(x, y);
            if (m == 0) continue;
            // Each target pixel's centre is mapped back into the source. Subtracting 0.5 turns
            // that into sample coordinates between pixel centres for the bilinear read, with edges
            // clamped.
            const TFloatPoint s = shape.Transformation.ReverseTransform({x + 0.5, y + 0.5});
            const TColor32 c = source.PixelX(Fixed(s.X - 0.5), Fixed(s.Y - 0.5), TEdgeMode::Clamp);
            // The mask byte acts as master alpha, so 255 blends the sample fully and smaller
            // values fade it.
            CombinePixel(row[x], c, dmBlend, m, 0, 0);
        }
    }
}

// ---- LED panel

TLEDGraphic::TLEDGraphic(TLayerCollection* lc) : TGraphicBase(lc), LedBitmap(NewPanelBitmap()) {
    SetTypeCode(tcLEDGraphic);
}

TLEDGraphic::~TLEDGraphic() = default;

void TLEDGraphic::Assign(const TGraphicBase& source) {
    // Self-assignment returns early; otherwise the panel would release its own dot bitmap.
    if (&source == this) return;
    if (auto* led = dynamic_cast<const TLEDGraphic*>(&source)) {
        // The dot panel is not copied: the copy makes its own in the pass that draws it.
        LedBitmap.SetSize(0, 0);
        // PanelSize is copied rather than recomputed, so the copy keeps the source's box even
        // though its dot bitmap is empty. MaskMap is not copied.
        PanelSize = led->PanelSize;
        FirstCol = led->FirstCol;
        FirstRow = led->FirstRow;
        LastCol = led->LastCol;
        LastRow = led->LastRow;
        CellWidth = led->CellWidth;
        CellHeight = led->CellHeight;
        GapX = led->GapX;
        GapY = led->GapY;
        SpareByte = led->SpareByte;
        SpareBlock = led->SpareBlock;
    }
    // The common shape state is assigned for every source type, after the panel fields.
    TGraphicBase::Assign(source);
}

std::unique_ptr<TGraphicBase> TLEDGraphic::Clone() const {
    // The copy has no layer collection of its own; Assign fills in everything else.
    auto copy = std::make_unique<TLEDGraphic>();
    copy->Assign(*this);
    return copy;
}

bool TLEDGraphic::HitTest(int x, int y) {
    return InsideBox(*this, PanelSize, x, y);
}

void TLEDGraphic::DrawPath(QPainterPath& path) {
    BoxPath(*this, PanelSize, path);
}

void TLEDGraphic::GetBounds(TFixedRect& rect) {
    BoxBounds(*this, PanelSize, rect);
}

void TLEDGraphic::Draw(TBitmap32* bitmap, uint32_t colour) {
    TGraphicBase::Draw(bitmap, colour);
    // The colour argument reaches only the base draw, and the panel is drawn only when there is a
    // target.
    if (bitmap) DrawBitmap(*bitmap);
}

void TLEDGraphic::SizePanel() {
    // Worked example: FirstCol 2 and LastCol 5 give 4 columns, and CellWidth 3 with GapX 1 gives a
    // pitch of 4. The width is then 4 × 4 + 2 = 18, the 2 being the one-pixel margin on each side.
    const int64_t cols = int64_t(LastCol) - FirstCol + 1, rows = int64_t(LastRow) - FirstRow + 1;
    if (cols < 1 || rows < 1 || CellWidth < 1 || CellHeight < 1 || GapX < 0 || GapY < 0)
        throw EFormatError("文件已损坏：点阵屏没有格子");
    // Rows and columns are cells of a grid layer: beyond the largest grid none can ever light.
    if (FirstCol < 0 || FirstRow < 0 || LastCol >= MaxGridCells || LastRow >= MaxGridCells)
        throw EFormatError(QStringLiteral("文件已损坏：点阵屏的行列超出网格范围"));
    // Each factor is bounded before the product is taken, so no size overflows.
    const int64_t pitchX = int64_t(CellWidth) + GapX, pitchY = int64_t(CellHeight) + GapY;
    // With every factor at most MaxSide, the products below fit in int64_t before they are
    // compared.
    if (cols > TBitmap32::MaxSide || rows > TBitmap32::MaxSide || pitchX > TBitmap32::MaxSide ||
        pitchY > TBitmap32::MaxSide)
        throw EFormatError(QStringLiteral("文件已损坏：点阵屏太大"));
    const int64_t w = cols * pitchX + 2, h = rows * pitchY + 2;
    if (w > TBitmap32::MaxSide || h > TBitmap32::MaxSide || w * h > MaxPixels)
        throw EFormatError(QStringLiteral("文件已损坏：点阵屏太大"));
    PanelSize = QSize(int(w), int(h));
    // The old dot bitmap no longer matches the new size, so it is released and remade at the next
    // draw.
    LedBitmap.SetSize(0, 0);
}

bool TLEDGraphic::KeepPanel(TBitmap32* target) {
    // Four bytes per dot, counted in 64 bits: an 18×10 panel asks for 720 bytes.
    const int64_t bytes = int64_t(PanelSize.width()) * PanelSize.height() * int64_t(sizeof(TColor32));
    if (PanelSize.isEmpty() || !TRasterBudget::Keep(bytes)) {
        LedBitmap.SetSize(0, 0);
        if (target) FillBoxFrame(*target, PanelBox(), FrameColourOf(*this));
        return false;
    }
    // A panel already of the right size keeps its pixels; only a new or resized one is filled with
    // red.
    if (SizeOf(LedBitmap) != PanelSize) {
        LedBitmap.SetSize(PanelSize.width(), PanelSize.height());
        LedBitmap.Clear(0xFFFF0000u);
    }
    return true;
}

QRect TLEDGraphic::PanelBox() const {
    return TransformedPixelBounds(Transformation, PanelSize.width(), PanelSize.height());
}

QRect TLEDGraphic::DotRect(int c, int r) const {
    // The one-pixel margin shifts every dot by 1. With FirstCol 2, CellWidth 3 and GapX 1, column
    // 4 starts at x = 2 × 4 + 1 = 9 and covers 9 to 11. SizePanel's bounds keep this int
    // arithmetic in range.
    return QRect((c - FirstCol) * (CellWidth + GapX) + 1, (r - FirstRow) * (CellHeight + GapY) + 1, CellWidth,
                 CellHeight);
}

bool TLEDGraphic::IsRotated() const {
    return Rotated(Transformation.Matrix);
}

void TLEDGraphic::DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap) {
    const int dataLayer = GetDataLayer();
    // Without a grid layer at this shape's data-layer index, the panel is drawn in its editor
    // state.
    if (!gridLayers || gridLayers->Count() == 0 || dataLayer < 0 || dataLayer >= gridLayers->Count()) {
        DrawWithState(bitmap);
        return;
    }
    const TFrameDataLayer* layer = gridLayers->GetLayer(dataLayer);
    // A beat the layer does not hold shows the panel as in the editor.
    const TFrameData* frame = layer->PlayedBeat(beat);
    if (!frame || PanelSize.isEmpty()) {
        DrawWithState(bitmap);
        return;
    }
    // The panel's own pixels are written twice (cleared, then its dots) before it is drawn.
    if (bitmap) {
        UpdateTransformation();
        // The extra 2 × width × height pays for clearing the panel and writing its dots. When the
        // budget refuses, this pass ends here for the panel.
        if (!TakePanelPixels(*this, PanelSize, *bitmap, 2 * int64_t(PanelSize.width()) * PanelSize.height()))
            return;
    }
    if (!KeepPanel(bitmap)) return;
    // Every play repaints from opaque black, so cells the beat does not hold show no colour left
    // from an earlier beat.
    LedBitmap.Clear(0xFF000000u);
    const QRect box = LedBitmap.BoundsRect();
    // Counted from 0 in 64 bits: the loops end whatever the panel's last row and column are.
    const int64_t cols = int64_t(LastCol) - FirstCol + 1, rows = int64_t(LastRow) - FirstRow + 1;
    for (int64_t i = 0; i < cols; ++i)
        for (int64_t j = 0; j < rows; ++j) {
            const int c = int(FirstCol + i), r = int(FirstRow + j);
            // Cells beyond the beat's grid stay black.
            if (!frame || !frame->ContainsCell(r, c)) continue;
            // The raw cell value goes through CellColour into a 32-bit colour. Each dot rectangle
            // is clipped to the panel before it is filled.
            const TColor32 dot = Color32FromWinColor(CellColour(frame->GetRaw(r, c)));
            const QRect d = DotRect(c, r) & box;
            for (int y = d.top(); y <= d.bottom(); ++y)
                std::fill_n(LedBitmap.ScanLine(y) + d.left(), d.width(), dot);
        }
    SetBorderTransparent(LedBitmap);
    // With no target, the dot bitmap is still brought up to date for a later draw.
    if (!bitmap) return;
    if (MaskMap)
        DrawMasked(*bitmap);
    else
        StretchPanel(*bitmap);
}

void TLEDGraphic::DrawBitmap(TBitmap32& target) {
    UpdateTransformation();
    if (PanelSize.isEmpty()) return;
    // Making the dot panel writes its pixels once more.
    const int64_t making =
        SizeOf(LedBitmap) == PanelSize ? 0 : int64_t(PanelSize.width()) * PanelSize.height();
    // The budget is charged before KeepPanel, so a refused pass never allocates the dot bitmap; a
    // newly made panel is drawn red.
    if (!TakePanelPixels(*this, PanelSize, target, making) || !KeepPanel(&target)) return;
    StretchPanel(target);
}

void TLEDGraphic::StretchPanel(TBitmap32& target) {
    UpdateTransformation();
    SetSource(*this, PanelSize);
    SetBorderTransparent(LedBitmap);
    // A rotated or skewed matrix needs the full transform with linear resampling; otherwise the
    // panel is stretched into its pixel box.
    if (IsRotated()) {
        TransformPicture(target, LedBitmap, Transformation, TResamplerKind::Linear, dmBlend,
                         LedBitmap.MasterAlpha, LedBitmap.CombineMode, target.ClipRect());
        return;
    }
    const QRect dest = PanelBox();
    // A negative scale mirrors the box. The axis-aligned stretch does not do this, so the pixels
    // are flipped by hand.
    const bool flipX = Scale.X < 0, flipY = Scale.Y < 0;
    if (!flipX && !flipY) {
        StretchPicture(target, dest, LedBitmap, LedBitmap.Resampler, LedBitmap.DrawMode,
                       LedBitmap.MasterAlpha, LedBitmap.CombineMode, target.ClipRect());
        return;
    }
    // A mirrored panel is drawn from a mirrored copy; the panel itself stays as it is.
    const int w = LedBitmap.Width(), h = LedBitmap.Height();
    TBitmap32 mirrored(w, h);
    // Each source pixel goes to its mirror position: in an 18-wide panel, x 0 lands at 17 and x 17
    // at 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mirrored.SetPixel(flipX ? w - 1 - x : x, flipY ? h - 1 - y : y, LedBitmap.Pixel(x, y));
    StretchPicture(target, dest, mirrored, LedBitmap.Resampler, LedBitmap.DrawMode, LedBitmap.MasterAlpha,
                   LedBitmap.CombineMode, target.ClipRect());
}

void TLEDGraphic::DrawMasked(TBitmap32& target) {
    if (MaskMap) DrawMaskedBitmap(*this, LedBitmap, *MaskMap, target);
}

void TLEDGraphic::SetMask(const TBitmap32* mask) {
    if (auto map = MaskOf(mask)) MaskMap = std::move(map);
}

void TLEDGraphic::SetCached(bool on, TBitmap32* bitmap) {
    TGraphicBase::SetCached(on, bitmap);
    // Turning caching off drops the mask, so the next draw goes unmasked until SetMask is called
    // again.
    if (!on) MaskMap.reset();
}

void TLEDGraphic::LoadFromStream(TStream& s) {
    TGraphicBase::LoadFromStream(s);
    // The fields are read in exactly the order SaveToStream writes them; any change must be made
    // to both.
    FirstCol = s.ReadInt32LE();
    FirstRow = s.ReadInt32LE();
    LastCol = s.ReadInt32LE();
    LastRow = s.ReadInt32LE();
    CellWidth = s.ReadInt32LE();
    CellHeight = s.ReadInt32LE();
    GapX = s.ReadInt32LE();
    GapY = s.ReadInt32LE();
    SpareByte = s.ReadByte();
    s.ReadBuffer(SpareBlock.data(), int64_t(SpareBlock.size()));
    // SizePanel validates the values just read and throws EFormatError for a panel that cannot be
    // made, leaving the fields as read.
    SizePanel();
    UpdateTransformation();
}

void TLEDGraphic::SaveToStream(TStream& s) {
    TGraphicBase::SaveToStream(s);
    // PanelSize is not stored; it is recomputed from these fields on load.
    for (int32_t v : {FirstCol, FirstRow, LastCol, LastRow, CellWidth, CellHeight, GapX, GapY})
        s.WriteInt32LE(v);
    s.WriteByte(SpareByte);
    s.WriteBuffer(SpareBlock.data(), int64_t(SpareBlock.size()));
}

// ---- light

TLightGraphic::TLightGraphic(TLayerCollection* lc) : TGraphicBase(lc), Picture(NewPanelBitmap()) {
    SetTypeCode(tcLightGraphic);
}

TLightGraphic::~TLightGraphic() = default;

void TLightGraphic::Assign(const TGraphicBase& source) {
    if (&source == this) return;
    if (auto* light = dynamic_cast<const TLightGraphic*>(&source)) {
        // The picture is copied along with the swing settings, and SetRotationPoint also moves the
        // pivot to the copied anchor.
        Picture.AssignPicture(light->Picture);
        StartAngle = light->StartAngle;
        EndAngle = light->EndAngle;
        StepCount = light->StepCount;
        Speed = light->Speed;
        SetRotationPoint(light->RotationPoint);
    }
    TGraphicBase::Assign(source);
}

std::unique_ptr<TGraphicBase> TLightGraphic::Clone() const {
    auto copy = std::make_unique<TLightGraphic>();
    copy->Assign(*this);
    return copy;
}

bool TLightGraphic::HitTest(int x, int y) {
    return InsideBox(*this, SizeOf(Picture), x, y);
}

void TLightGraphic::DrawPath(QPainterPath& path) {
    BoxPath(*this, SizeOf(Picture), path);
}

void TLightGraphic::GetBounds(TFixedRect& rect) {
    BoxBounds(*this, SizeOf(Picture), rect);
}

void TLightGraphic::Draw(TBitmap32* bitmap, uint32_t colour) {
    TGraphicBase::Draw(bitmap, colour);
    UpdateTransformation();
    SetSource(*this, SizeOf(Picture));
    // The source rectangle is set even when nothing is drawn. Drawing stops with no target, an
    // empty picture or a refused budget.
    if (!bitmap || Picture.Empty() || !TakePanelPixels(*this, SizeOf(Picture), *bitmap)) return;
    // The faded border belongs to the drawing, not to the picture the user imported.
    const TBitmap32 work = WithTransparentBorder(Picture);
    TransformPicture(*bitmap, work, Transformation, Picture.Resampler, dmBlend, Picture.MasterAlpha,
                     Picture.CombineMode, bitmap->ClipRect());
}

float TLightGraphic::SwingOffset() const {
    // Worked example with the defaults: StartAngle 0, EndAngle 180 and StepCount 200 give a step
    // of 0.9, so SwingStep 10 adds 9 degrees. A StepCount below 1 makes every step 0, so the
    // offset stays at StartAngle.
    const float step = StepCount >= 1 ? (EndAngle - StartAngle) / float(StepCount) : 0.0f;
    return StartAngle + float(SwingStep) * step;
}

void TLightGraphic::DrawFrame(const TFrameDataLayers*, int, TBitmap32* bitmap) {
    // The direction is checked before the step moves, so SwingStep reaches StepCount + 1 going up
    // and -1 going down before it turns.
    if (SwingStep > StepCount) SwingUp = 0;
    if (SwingStep < 0) SwingUp = 1;
    // SwingTick counts frames. With Speed 1, the tick runs 1, 2 and the step moves when 2 > 1, so
    // once every second frame.
    if (SwingTick > Speed) {
        SwingTick = 0;
        SwingStep += SwingUp ? 1 : -1;
    }
    ++SwingTick;
    // The swing is applied to the angle only for this draw. Angle and scale are put back
    // afterwards so the offset never builds up in the stored angle.
    const float savedAngle = Angle;
    const TSinglePoint savedScale = Scale;
    SetAngle(Angle + SwingOffset());
    if (bitmap) {
        if (MaskMap)
            DrawMasked(*bitmap);
        else
            Draw(bitmap, 255);
    }
    SetAngle(savedAngle);
    SetScale(savedScale);
}

void TLightGraphic::DrawMasked(TBitmap32& target) {
    if (!MaskMap || Picture.Empty()) return;
    // DrawMaskedBitmap makes its source's border transparent, so it is given a copy and Picture
    // stays as imported.
    TBitmap32 work = Picture;
    DrawMaskedBitmap(*this, work, *MaskMap, target);
}

void TLightGraphic::SetMask(const TBitmap32* mask) {
    if (auto map = MaskOf(mask)) MaskMap = std::move(map);
}

void TLightGraphic::SetCached(bool on, TBitmap32* bitmap) {
    TGraphicBase::SetCached(on, bitmap);
    if (!on) MaskMap.reset();
}

void TLightGraphic::SetRotationPoint(int index) {
    RotationPoint = index;
    SetPivot(AnchorPoint(index));
}

void TLightGraphic::LoadFromStream(TStream& s) {
    TGraphicBase::LoadFromStream(s);
    // The picture's pixel count is bounded by MaxPixels while reading.
    ReadPicturePixels(s, Picture, MaxPixels);
    StartAngle = s.ReadFloatLE();
    EndAngle = s.ReadFloatLE();
    StepCount = s.ReadInt32LE();
    Speed = s.ReadInt32LE();
    RotationPoint = s.ReadInt32LE();
    UpdateTransformation();
}

void TLightGraphic::SaveToStream(TStream& s) {
    TGraphicBase::SaveToStream(s);
    // The write order matches LoadFromStream field for field.
    WritePicturePixels(s, Picture);
    s.WriteFloatLE(StartAngle);
    s.WriteFloatLE(EndAngle);
    s.WriteInt32LE(StepCount);
    s.WriteInt32LE(Speed);
    s.WriteInt32LE(RotationPoint);
}
