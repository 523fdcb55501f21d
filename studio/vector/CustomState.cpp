#include "studio/vector/CustomState.h"

#include <algorithm>
#include <cmath>

#include "platform/Errors.h"
#include "platform/Polygons.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/Functs.h"
#include "studio/vector/FengeTool.h"
#include "studio/vector/GraphicBaseList.h"
#include "studio/vector/GraphicsExt.h"

void TCustomState::Assign(const TCustomState&) {}

void TCustomState::SetCached(bool on, TBitmap32* bitmap) {
    if (Shape) Shape->SetCached(on, bitmap);
}

void TCustomState::Draw(TBitmap32* bitmap, uint32_t colour) {
    if (Shape) Shape->Draw(bitmap, colour);
}

void TCustomState::LoadFromStream(TStream&) {}

void TCustomState::SaveOldParts(TStream&) {}

void TCustomState::SaveToStream(TStream&) {}

void TCustomState::SetMask(const TBitmap32* mask) {
    if (Shape && mask) Shape->Graphics->ApplyMask(*mask);
}

void TCustomState::DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap) {
    if (!Shape) return;
    TGraphicBase& s = *Shape;
    const int dataLayer = s.GetDataLayer();
    if (!gridLayers || gridLayers->Count() == 0 || dataLayer < 0 || dataLayer >= gridLayers->Count()) {
        s.DrawWithState(bitmap);
        return;
    }
    const TFrameDataLayer* layer = gridLayers->GetLayer(dataLayer);
    // A beat the layer does not hold shows the shape in its own colour rather than stopping playback.
    const TFrameData* frame = layer->PlayedBeat(beat);
    if (!frame) {
        s.DrawWithState(bitmap);
        return;
    }
    const int row = s.GetGridRow(), col = s.GetGridCol();
    if (!frame->ContainsCell(row, col)) {
        s.DrawWithState(bitmap);
        return;
    }
    const uint32_t colour = s.CellColour(frame->GetRaw(row, col));
    if (colour != 0) s.Draw(bitmap, colour);
}

void TMaskState::Draw(TBitmap32*, uint32_t) {}

void TMaskState::DrawFrame(const TFrameDataLayers*, int, TBitmap32*) {}

// ---- cell-divided outline

namespace {

// The beat of the shape's grid layer, or null; `drawOwn` tells that the shape has no usable grid
// layer and draws itself in its own colours.
const TFrameData* ShapeBeat(const TGraphicBase& s, const TFrameDataLayers* gridLayers, int beat,
                            bool& drawOwn) {
    const int dataLayer = s.GetDataLayer();
    drawOwn = !gridLayers || gridLayers->Count() == 0 || dataLayer < 0 || dataLayer >= gridLayers->Count();
    if (drawOwn) return nullptr;
    const TFrameDataLayer* layer = gridLayers->GetLayer(dataLayer);
    return layer->PlayedBeat(beat);
}

} // namespace

TPolyLineGroupState::TPolyLineGroupState(TGraphicBase* shape) : TCustomState(shape) {}

TPolyLineGroupState::~TPolyLineGroupState() {
    ReleaseParts();
}

int64_t TPolyLineGroupState::CellCount() const {
    if (LastRow < FirstRow || LastCol < FirstCol) return 0;
    return (int64_t(LastRow) - FirstRow + 1) * (int64_t(LastCol) - FirstCol + 1);
}

void TPolyLineGroupState::CellOf(int64_t index, int& row, int& col) const {
    const int64_t rows = int64_t(LastRow) - FirstRow + 1;
    row = int(FirstRow + index % rows);
    col = int(FirstCol + index / rows);
}

bool TPolyLineGroupState::Divided() const {
    const int64_t n = CellCount();
    return n >= 2 && n <= MaxParts;
}

std::unique_ptr<TGraphicBaseList> TPolyLineGroupState::MakeParts() {
    if (!Shape || !Divided()) return nullptr;
    TFengeTool tool;
    tool.Source = Shape;
    return tool.DivideByCount(PartKind, int(CellCount()), Shape->GetPenColor(), Shape->GetPenWidth());
}

TPolyLineGroupState::TPartsSource TPolyLineGroupState::CurrentSource() const {
    TPartsSource source;
    Shape->GetFixedPoints(source.Outline);
    source.Cells = CellCount();
    source.Kind = PartKind;
    source.PenColor = Shape->GetPenColor();
    source.PenWidth = Shape->GetPenWidth();
    source.TypeCode = Shape->GetTypeCode();
    source.Collection = Shape->LayerCollection;
    return source;
}

bool TPolyLineGroupState::AffordParts(int64_t count) {
    return TRasterBudget::Take(count * PartWork) && TRasterBudget::Keep(count * PartBytes);
}

bool TPolyLineGroupState::BuildParts() {
    if (!Shape) return false;
    if (!Divided()) {
        ReleaseParts();
        // One cell: the shape is mapped to it.
        if (CellCount() == 1) {
            Shape->SetGridRow(FirstRow);
            Shape->SetGridCol(FirstCol);
        }
        return false;
    }
    TPartsSource source = CurrentSource();
    if (Parts && source == PartsSource) {
        // Parts a playback holds were counted by its set-up; others count again in this pass.
        if (PartsCached || AffordParts(Parts->Count())) return true;
        ReleaseParts();
        return false;
    }
    ReleaseParts();
    if (!AffordParts(source.Cells)) return false;
    Parts = MakeParts();
    PartsSource = std::move(source);
    return true;
}

void TPolyLineGroupState::ReleaseParts() {
    PartsCached = false;
    if (!Parts) return;
    for (int i = Parts->Count() - 1; i >= 0; --i)
        Parts->Delete(i);
    Parts.reset();
}

void TPolyLineGroupState::Assign(const TCustomState& source) {
    const auto* s = dynamic_cast<const TPolyLineGroupState*>(&source);
    if (!s) return;
    FirstCol = s->FirstCol;
    FirstRow = s->FirstRow;
    LastCol = s->LastCol;
    LastRow = s->LastRow;
    SpareInt = s->SpareInt;
    PartKind = s->PartKind;
    Forward = s->Forward;
}

void TPolyLineGroupState::SetCached(bool on, TBitmap32* bitmap) {
    TCustomState::SetCached(on, bitmap);
    if (!on) {
        ReleaseParts();
        return;
    }
    // The set-up drew the shape just before, which made (and counted) the parts it keeps.
    if (!(Parts && CurrentSource() == PartsSource) && !BuildParts()) return;
    for (int i = 0; i < Parts->Count(); ++i) {
        TGraphicBase* part = Parts->GetItem(i);
        part->SetLiveDraw(false);
        part->SetViewMapped(false);
        part->Draw(bitmap, 255);
        part->SetCached(on, bitmap);
    }
    PartsCached = true;
}

void TPolyLineGroupState::Draw(TBitmap32* bitmap, uint32_t colour) {
    if (!Shape) return;
    if (PartKind == TFengeTool::dmSegment) {
        Shape->Draw(bitmap, colour);
        return;
    }
    // Parts that a playback holds are drawn as they are.
    if ((Parts && PartsCached) || BuildParts()) {
        for (int i = 0; i < Parts->Count(); ++i)
            Parts->GetItem(i)->Draw(bitmap, colour);
        return;
    }
    // One cell: the whole outline is the part; parts the pass cannot afford: the outline undivided.
    if (CellCount() == 1 || Divided()) Shape->Draw(bitmap, colour);
}

void TPolyLineGroupState::LoadFromStream(TStream& s) {
    FirstCol = s.ReadInt32LE();
    FirstRow = s.ReadInt32LE();
    LastCol = s.ReadInt32LE();
    LastRow = s.ReadInt32LE();
    PartKind = s.ReadInt32LE();
    SpareInt = s.ReadInt32LE();
    Forward = s.ReadByte();
}

void TPolyLineGroupState::SaveToStream(TStream& s) {
    s.WriteInt32LE(FirstCol);
    s.WriteInt32LE(FirstRow);
    s.WriteInt32LE(LastCol);
    s.WriteInt32LE(LastRow);
    s.WriteInt32LE(PartKind);
    s.WriteInt32LE(SpareInt);
    s.WriteByte(Forward);
}

void TPolyLineGroupState::SaveOldParts(TStream& s) {
    if (Shape && CellCount() == 1) {
        // One cell: the group holds the whole outline, mapped to that cell, as a plain shape.
        Shape->SetGridRow(FirstRow);
        Shape->SetGridCol(FirstCol);
        std::unique_ptr<TGraphicBase> whole = Shape->Clone();
        if (whole) {
            whole->SetStateKind(skPlain);
            s.WriteInt32LE(1);
            whole->SaveOldRecord(s);
        } else {
            s.WriteInt32LE(0);
        }
        return;
    }
    // The record holds every part, whatever a drawing pass could afford: they are made for it
    // apart from the kept ones, which may be drawing a playback.
    const std::unique_ptr<TGraphicBaseList> parts = MakeParts();
    const int count = parts ? parts->Count() : 0;
    s.WriteInt32LE(count);
    for (int i = 0; i < count; ++i) {
        int row = 0, col = 0;
        CellOf(i, row, col);
        TGraphicBase* part = parts->GetItem(i);
        part->SetGridRow(row);
        part->SetGridCol(col);
        part->SaveOldRecord(s);
    }
}

void TPolyLineGroupState::DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap) {
    if (!Shape) return;
    bool drawOwn = false;
    const TFrameData* frame = ShapeBeat(*Shape, gridLayers, beat, drawOwn);
    if (drawOwn) {
        Shape->DrawWithState(bitmap);
        return;
    }
    if (!frame) return;
    if (!Parts) {
        // A block of one cell maps the shape itself to that cell, and an outline whose parts the
        // set-up could not afford is drawn undivided: the whole outline is lit by the first cell.
        if (CellCount() == 1 || Divided()) {
            const uint32_t colour = Shape->CellColour(frame->GetRaw(FirstRow, FirstCol));
            if (colour != 0) Shape->Draw(bitmap, colour);
        }
        return;
    }
    // Cells beyond the last part have nothing to light.
    const int64_t count = Parts->Count();
    const int64_t cells = std::min(CellCount(), count);
    for (int64_t i = 0; i < cells; ++i) {
        int row = 0, col = 0;
        CellOf(i, row, col);
        const uint32_t colour = Shape->CellColour(frame->GetRaw(row, col));
        if (colour == 0) continue;
        Parts->GetItem(int(Forward == 1 ? i : count - 1 - i))->Draw(bitmap, colour);
    }
}

void TPolyLineGroupState::SetMask(const TBitmap32* mask) {
    if (!Parts) return;
    for (int i = 0; i < Parts->Count(); ++i)
        Parts->GetItem(i)->SetMask(mask);
}

void TPolyLineGroupState::ClearCellRect() {
    FirstCol = FirstRow = LastCol = LastRow = 0;
}

// ---- light strip

TDengDaiState::TDengDaiState(TGraphicBase* shape) : TCustomState(shape) {}

TDengDaiState::~TDengDaiState() = default;

void TDengDaiState::Assign(const TCustomState& source) {
    const auto* s = dynamic_cast<const TDengDaiState*>(&source);
    if (!s) return;
    ChaserKind = s->ChaserKind;
    Spacing = s->Spacing;
    BulbSize = s->BulbSize;
    Direction = s->Direction;
    BulbColor = s->BulbColor;
    Speed = s->Speed;
}

void TDengDaiState::SetCached(bool on, TBitmap32* bitmap) {
    TCustomState::SetCached(on, bitmap);
    if (!on) BulbMasks.reset();
}

void TDengDaiState::Draw(TBitmap32* bitmap, uint32_t) {
    RebuildBulbs(bitmap);
    if (ChaserKind == 3)
        DrawThreeWay(0, bitmap);
    else if (ChaserKind == 4)
        DrawFourWay(0, bitmap);
}

void TDengDaiState::LoadFromStream(TStream& s) {
    BulbColor = uint32_t(s.ReadInt32LE());
    BulbSize = s.ReadInt32LE();
    Direction = s.ReadByte();
    ChaserKind = s.ReadInt32LE();
    Spacing = s.ReadInt32LE();
    Speed = s.ReadInt32LE();
}

void TDengDaiState::SaveToStream(TStream& s) {
    s.WriteInt32LE(int32_t(BulbColor));
    s.WriteInt32LE(BulbSize);
    s.WriteByte(Direction);
    s.WriteInt32LE(ChaserKind);
    s.WriteInt32LE(Spacing);
    s.WriteInt32LE(Speed);
}

namespace {

// The pixels of a bulb picture of w × h placed with its top-left corner at (left, top) that lie
// inside the clip (worked out wide, so that a corner anywhere gives an empty rectangle rather than
// an overflow).
QRect BulbPixels(int64_t left, int64_t top, int w, int h, const QRect& clip) {
    const int64_t l = std::max<int64_t>(left, clip.left()), t = std::max<int64_t>(top, clip.top());
    const int64_t r = std::min<int64_t>(left + w - 1, clip.right());
    const int64_t b = std::min<int64_t>(top + h - 1, clip.bottom());
    if (l > r || t > b) return QRect();
    return QRect(QPoint(int(l), int(t)), QPoint(int(r), int(b)));
}

// The steps i (0 … last) at which the point `start` + i · `step` · (cx, cy), rounded, may lie in the
// area: the range worked out in floating point, a step wider each way, so that rounding loses none.
void StepsInArea(const TDoublePoint& start, double cx, double cy, double step, int64_t last,
                 const QRect& area, int64_t& from, int64_t& to) {
    double lo = 0, hi = double(last);
    auto clampAxis = [&](double origin, double d, double min, double max) {
        if (std::abs(d) < 1e-12) {
            if (origin < min || origin > max) hi = -1;
            return;
        }
        double a = (min - origin) / d, b = (max - origin) / d;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    // Half a pixel of rounding and a little more each way.
    clampAxis(start.X, cx * step, area.left() - 1.0, area.right() + 1.0);
    clampAxis(start.Y, cy * step, area.top() - 1.0, area.bottom() + 1.0);
    if (!(lo <= hi)) {
        from = 1;
        to = 0;
        return;
    }
    from = std::max<int64_t>(0, int64_t(std::floor(lo)) - 1);
    to = std::min<int64_t>(last, int64_t(std::ceil(hi)) + 1);
}

} // namespace

bool TDengDaiState::PaintBulb() {
    // Painting the picture costs its pixels, resampled from a disc whose pixels are blended; it is
    // kept until the next rebuild.
    const int64_t pixels = int64_t(BulbSize) * BulbSize;
    const int64_t work = StretchedPixel * pixels + (BulbSize < 2 ? 0 : BlendedPixel * 150 * 150);
    if (!TRasterBudget::TakePixels(work) || !TRasterBudget::Keep(pixels * int64_t(sizeof(TColor32)))) {
        BulbBitmap.SetSize(0, 0);
        return false;
    }
    BulbBitmap.SetSize(BulbSize, BulbSize);
    if (BulbSize < 2) {
        BulbBitmap.SetPixel(0, 0, Color32FromWinColor(BulbColor));
        return true;
    }
    TBitmap32 big(150, 150, 0);
    DrawPointSymbol(big, FixedPoint(75, 75), 0, FixedFromInt(75), Color32FromWinColor(BulbColor), 7);
    big.Resampler = TResamplerKind::Linear;
    BulbBitmap.Clear(0);
    big.DrawTo(BulbBitmap, BulbBitmap.BoundsRect());
    return true;
}

void TDengDaiState::RebuildBulbs(const TBitmap32* target) {
    Bulbs.clear();
    BulbNumbers.clear();
    BulbCount = 0;
    if (Spacing <= 0) Spacing = 1;
    // A bulb size of 0 or less, or one beyond any bitmap, comes only from a damaged file: the
    // strip then has no bulbs to draw.
    if (BulbSize < 1 || BulbSize > MaxBulbSize) {
        BulbBitmap.SetSize(0, 0);
        return;
    }
    if (!PaintBulb()) return;
    const int64_t step = int64_t(BulbSize) * Spacing;
    if (!target) {
        PlaceBulbs(step);
        return;
    }
    // The centres whose square meets the clip.
    const int before = BulbSize / 2, after = BulbSize - 1 - BulbSize / 2;
    const QRect area = target->ClipRect().adjusted(-after, -after, before, before);
    PlaceBulbs(step, &area);
}

void TDengDaiState::PlaceBulbs(int64_t step, const QRect* area) {
    Bulbs.clear();
    BulbNumbers.clear();
    BulbCount = 0;
    if (!Shape) return;
    switch (Shape->GetTypeCode()) {
    case 7:  // pictures
    case 8:  // typed paths
    case 9:  // groups
    case 10: // texts
    case 12: // LED panels
    case 13:
        return;
    default:
        break;
    }
    std::vector<QPoint> path;
    Shape->GetFlatPath(path);
    // Each placed bulb costs its pass a pixel of work (it draws at least one) and the memory it is
    // kept in, so a pass places no more bulbs than it could draw.
    BulbCount = WalkOutline(path, step, area, [this](int64_t number, QPoint centre) {
        if (!TRasterBudget::Take(1) || !TRasterBudget::Keep(int64_t(sizeof(QPoint) + sizeof(int64_t))))
            return false;
        Bulbs.push_back(centre);
        BulbNumbers.push_back(number);
        return true;
    });
}

int64_t TDengDaiState::WalkOutline(const std::vector<QPoint>& path, int64_t step, const QRect* area,
                                   const std::function<bool(int64_t, QPoint)>& place) {
    if (path.size() < 2 || step <= 0) return 0;
    bool placing = true;
    auto visit = [&](int64_t number, QPoint p) {
        if (placing && (!area || area->contains(p))) placing = place(number, p);
    };
    int64_t count = 0;
    visit(count++, path.front());
    double carried = 0;
    const double st = double(step);
    for (size_t k = 1; k < path.size(); ++k) {
        const TDoublePoint a = Functs::ToDoublePoint(path[k - 1]), b = Functs::ToDoublePoint(path[k]);
        const double d = Functs::PointDistance(a, b);
        if (st - d - carried >= 0) {
            carried += d;
            continue;
        }
        TDoublePoint start = a;
        Functs::MovePolar(start, st - carried, Functs::PointAngle(a, b));
        // The run of bulbs from the rounded start towards the segment's end, every step, as many
        // whole steps as fit: counted whole, visited where they may lie in the area.
        const TDoublePoint s = Functs::ToDoublePoint(Functs::RoundPoint(start));
        const int64_t last = int64_t(std::llround(Functs::PointDistance(s, b))) / step;
        const double angle = Functs::PointAngle(s, b);
        int64_t from = 0, to = last;
        if (placing && area) StepsInArea(s, std::cos(angle), std::sin(angle), st, last, *area, from, to);
        for (int64_t i = from; placing && i <= to; ++i) {
            TDoublePoint p = s;
            Functs::MovePolar(p, st * double(i), angle);
            visit(count + i, Functs::RoundPoint(p));
        }
        count += last + 1;
        carried = Functs::PointDistance(start, b) - double(last) * st;
    }
    if (carried >= 1.0) visit(count++, path.back());
    return count;
}

void TDengDaiState::DrawBulb(int index, QPoint centre, TBitmap32* bitmap, uint32_t colour) {
    if (!bitmap || BulbBitmap.Empty()) return;
    const std::vector<uint8_t>* mask = nullptr;
    if (BulbMasks) {
        if (index < 0 || size_t(index) >= BulbMasks->size() || size_t(index) >= Bulbs.size()) return;
        mask = &(*BulbMasks)[size_t(index)];
        centre = Bulbs[size_t(index)];
    }
    const int w = BulbBitmap.Width(), h = BulbBitmap.Height();
    if (mask && mask->size() != size_t(w) * size_t(h)) return;
    // Bulbs stay inside the target's clipping rectangle, as every other drawing does, and only
    // the pixels drawn there count.
    const int64_t left = int64_t(centre.x()) - BulbSize / 2, top = int64_t(centre.y()) - BulbSize / 2;
    const QRect box = BulbPixels(left, top, w, h, bitmap->ClipRect());
    if (box.isEmpty() || !TRasterBudget::TakePixels(BlendedPixel * box.width() * box.height())) return;
    const TColor32 c = Color32FromWinColor(colour) & 0x00FFFFFFu;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        TColor32* line = bitmap->ScanLine(y);
        for (int x = box.left(); x <= box.right(); ++x) {
            const int k = int(x - left), j = int(y - top);
            if (!mask) {
                line[x] = BlendColor(BulbBitmap.Pixel(k, j), line[x]);
                continue;
            }
            const uint8_t m = (*mask)[size_t(j) * size_t(w) + size_t(k)];
            if (m != 0) line[x] = BlendColor(c | (TColor32(m) << 24), line[x]);
        }
    }
}

bool TDengDaiState::Lit(size_t index, int phase, int ways) const {
    const int64_t number = index < BulbNumbers.size() ? BulbNumbers[index] : int64_t(index);
    const int q = int(Forward == 1 ? number % ways : (BulbCount - number) % ways);
    if (ways == 3) return q == phase;
    switch (phase) {
    case 0:
        return q == 0 || q == 3;
    case 1:
        return q == 0 || q == 1;
    case 2:
        return q == 1 || q == 2;
    case 3:
        return q == 2 || q == 3;
    default:
        return false;
    }
}

void TDengDaiState::DrawThreeWay(int phase, TBitmap32* bitmap) {
    for (size_t i = 0; i < Bulbs.size(); ++i)
        if (Lit(i, phase, 3)) DrawBulb(int(i), Bulbs[i], bitmap, BulbColor);
}

void TDengDaiState::DrawFourWay(int phase, TBitmap32* bitmap) {
    for (size_t i = 0; i < Bulbs.size(); ++i)
        if (Lit(i, phase, 4)) DrawBulb(int(i), Bulbs[i], bitmap, BulbColor);
}

void TDengDaiState::DrawFrame(const TFrameDataLayers*, int, TBitmap32* bitmap) {
    if (!Shape) return;
    if (Shape->GetGridRow() >= 0 || Shape->GetGridCol() >= 0) return;
    if (Phase > ChaserKind - 1) Phase = 0;
    if (Tick < Speed) {
        ++Tick;
    } else {
        ++Phase;
        if (Phase > ChaserKind - 1) Phase = 0;
        Tick = 0;
    }
    ++TurnTick;
    if (Direction == 0) {
        Forward = 1;
    } else if (Direction == 1) {
        Forward = 0;
    } else if (Direction == 2 && TurnTick > 100) {
        Forward = Forward ? 0 : 1;
        TurnTick = 0;
    }
    if (ChaserKind == 3)
        DrawThreeWay(Phase, bitmap);
    else
        DrawFourWay(Phase, bitmap);
}

void TDengDaiState::SetMask(const TBitmap32* mask) {
    if (!mask || mask->Empty() || Bulbs.empty()) return;
    auto masks = std::make_unique<std::vector<std::vector<uint8_t>>>();
    const int w = BulbBitmap.Width(), h = BulbBitmap.Height(), half = BulbSize / 2;
    const int64_t bytes = int64_t(w) * h;
    for (const QPoint& bulb : Bulbs) {
        // Each map is made and kept within the pass; the bulbs past what it affords have none.
        if (!TRasterBudget::Take(bytes) || !TRasterBudget::Keep(bytes)) break;
        std::vector<uint8_t> map(size_t(bytes), 0);
        const int64_t left = int64_t(bulb.x()) - half, top = int64_t(bulb.y()) - half;
        const QRect box = BulbPixels(left, top, w, h, mask->BoundsRect());
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const int k = int(x - left), j = int(y - top);
                const int a = AlphaComponent(BulbBitmap.Pixel(k, j)) * AlphaComponent(mask->Pixel(x, y));
                map[size_t(j) * size_t(w) + size_t(k)] = uint8_t(std::lround(a / 256.0));
            }
        masks->push_back(std::move(map));
    }
    BulbMasks = std::move(masks);
}

std::unique_ptr<TCustomState> NewState(int kind, TGraphicBase* shape) {
    switch (kind) {
    case skPlain:
        return std::make_unique<TCustomState>(shape);
    case skMask:
        return std::make_unique<TMaskState>(shape);
    case skPolyLineGroup:
        return std::make_unique<TPolyLineGroupState>(shape);
    case skDengDai:
        return std::make_unique<TDengDaiState>(shape);
    default:
        throw EFormatError("文件已损坏：图形的动画状态种类" + std::to_string(kind) + "无效");
    }
}
