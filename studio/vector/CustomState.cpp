#include "studio/vector/CustomState.h"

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

void TPolyLineGroupState::BuildParts() {
    ReleaseParts();
    if (!Shape) return;
    const int64_t n = CellCount();
    if (n == 1) {
        Shape->SetGridRow(FirstRow);
        Shape->SetGridCol(FirstCol);
        return;
    }
    if (n > MaxParts) {
        Parts = std::make_unique<TGraphicBaseList>();
        return;
    }
    TFengeTool tool;
    tool.Source = Shape;
    Parts = tool.DivideByCount(PartKind, int(n), Shape->GetPenColor(), Shape->GetPenWidth());
}

void TPolyLineGroupState::ReleaseParts() {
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
    BuildParts();
    if (!Parts) return;
    for (int i = 0; i < Parts->Count(); ++i) {
        TGraphicBase* part = Parts->GetItem(i);
        part->SetLiveDraw(false);
        part->SetViewMapped(false);
        part->Draw(bitmap, 255);
        part->SetCached(on, bitmap);
    }
}

void TPolyLineGroupState::Draw(TBitmap32* bitmap, uint32_t colour) {
    if (!Shape) return;
    if (PartKind == TFengeTool::dmSegment) {
        Shape->Draw(bitmap, colour);
        return;
    }
    // Parts that playback built stay: they are drawn as they are.
    if (Parts) {
        for (int i = 0; i < Parts->Count(); ++i)
            Parts->GetItem(i)->Draw(bitmap, colour);
        return;
    }
    BuildParts();
    if (Parts) {
        for (int i = 0; i < Parts->Count(); ++i)
            Parts->GetItem(i)->Draw(bitmap, colour);
    } else if (CellCount() == 1) {
        Shape->Draw(bitmap, colour); // mapped to its one cell: the whole outline is the part
    }
    ReleaseParts();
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
    BuildParts();
    try {
        if (!Parts && Shape && CellCount() == 1) {
            // One cell: the group holds the whole outline, mapped to that cell, as a plain shape.
            std::unique_ptr<TGraphicBase> whole = Shape->Clone();
            if (whole) {
                whole->SetStateKind(skPlain);
                s.WriteInt32LE(1);
                whole->SaveOldRecord(s);
            } else {
                s.WriteInt32LE(0);
            }
        } else {
            const int count = Parts ? Parts->Count() : 0;
            s.WriteInt32LE(count);
            for (int i = 0; i < count; ++i) {
                int row = 0, col = 0;
                CellOf(i, row, col);
                TGraphicBase* part = Parts->GetItem(i);
                part->SetGridRow(row);
                part->SetGridCol(col);
                part->SaveOldRecord(s);
            }
        }
    } catch (...) {
        ReleaseParts();
        throw;
    }
    ReleaseParts();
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
        // A block of one cell maps the shape itself to that cell: the whole outline is its part.
        if (CellCount() == 1) {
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
    RebuildBulbs();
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

void TDengDaiState::RebuildBulbs() {
    Bulbs.clear();
    if (Spacing <= 0) Spacing = 1;
    // A bulb size of 0 or less, or one beyond any bitmap, comes only from a damaged file: the
    // strip then has no bulbs to draw.
    if (BulbSize < 1 || BulbSize > MaxBulbSize) {
        BulbBitmap.SetSize(0, 0);
        return;
    }
    PlaceBulbs(int64_t(BulbSize) * Spacing);
    BulbBitmap.SetSize(BulbSize, BulbSize);
    if (BulbSize < 2) {
        BulbBitmap.SetPixel(0, 0, Color32FromWinColor(BulbColor));
        return;
    }
    TBitmap32 big(150, 150, 0);
    DrawPointSymbol(big, FixedPoint(75, 75), 0, FixedFromInt(75), Color32FromWinColor(BulbColor), 7);
    big.Resampler = TResamplerKind::Linear;
    BulbBitmap.Clear(0);
    big.DrawTo(BulbBitmap, BulbBitmap.BoundsRect());
}

void TDengDaiState::PlaceBulbs(int64_t step) {
    Bulbs.clear();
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
    Bulbs = WalkOutline(path, step);
}

std::vector<QPoint> TDengDaiState::WalkOutline(const std::vector<QPoint>& path, int64_t step) {
    std::vector<QPoint> bulbs;
    if (path.size() < 2 || step <= 0) return bulbs;
    bulbs.push_back(path.front());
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
        const std::vector<QPoint> run = BulbRun(Functs::RoundPoint(start), path[k], step);
        bulbs.insert(bulbs.end(), run.begin(), run.end());
        carried = Functs::PointDistance(start, b) - double(run.size() - 1) * st;
    }
    if (carried >= 1.0) bulbs.push_back(path.back());
    return bulbs;
}

std::vector<QPoint> TDengDaiState::BulbRun(QPoint s, QPoint e, int64_t step) {
    std::vector<QPoint> run;
    if (step <= 0) return run;
    const TDoublePoint a = Functs::ToDoublePoint(s), b = Functs::ToDoublePoint(e);
    const int64_t c = int64_t(std::llround(Functs::PointDistance(a, b))) / step;
    const double angle = Functs::PointAngle(a, b);
    for (int64_t i = 0; i <= c; ++i) {
        TDoublePoint p = a;
        Functs::MovePolar(p, double(step) * double(i), angle);
        run.push_back(Functs::RoundPoint(p));
    }
    return run;
}

void TDengDaiState::DrawBulb(int index, QPoint centre, TBitmap32* bitmap, uint32_t colour) {
    if (!bitmap || BulbBitmap.Empty()) return;
    const int half = BulbSize / 2;
    // Bulbs stay inside the target's clipping rectangle, as every other drawing does.
    const QRect clip = bitmap->ClipRect();
    if (!BulbMasks) {
        const int left = centre.x() - half, top = centre.y() - half;
        for (int j = 0; j < BulbBitmap.Height(); ++j)
            for (int k = 0; k < BulbBitmap.Width(); ++k) {
                const int x = left + k, y = top + j;
                if (!clip.contains(x, y)) continue;
                bitmap->SetPixel(x, y, BlendColor(BulbBitmap.Pixel(k, j), bitmap->Pixel(x, y)));
            }
        return;
    }
    if (index < 0 || size_t(index) >= BulbMasks->size() || size_t(index) >= Bulbs.size()) return;
    const std::vector<uint8_t>& mask = (*BulbMasks)[size_t(index)];
    const int left = Bulbs[size_t(index)].x() - half, top = Bulbs[size_t(index)].y() - half;
    const int w = BulbBitmap.Width();
    const TColor32 c = Color32FromWinColor(colour) & 0x00FFFFFFu;
    for (size_t n = 0; n < mask.size(); ++n) {
        const uint8_t m = mask[n];
        if (m == 0) continue;
        const int x = left + int(n % size_t(w)), y = top + int(n / size_t(w));
        if (!clip.contains(x, y)) continue;
        bitmap->SetPixel(x, y, BlendColor(c | (TColor32(m) << 24), bitmap->Pixel(x, y)));
    }
}

bool TDengDaiState::Lit(int index, int phase, int ways) const {
    const int64_t count = int64_t(Bulbs.size());
    const int q = int(Forward == 1 ? index % ways : (count - index) % ways);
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
        if (Lit(int(i), phase, 3)) DrawBulb(int(i), Bulbs[i], bitmap, BulbColor);
}

void TDengDaiState::DrawFourWay(int phase, TBitmap32* bitmap) {
    for (size_t i = 0; i < Bulbs.size(); ++i)
        if (Lit(int(i), phase, 4)) DrawBulb(int(i), Bulbs[i], bitmap, BulbColor);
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
    masks->reserve(Bulbs.size());
    for (const QPoint& bulb : Bulbs) {
        std::vector<uint8_t> map(size_t(w) * size_t(h), 0);
        const int left = bulb.x() - half, top = bulb.y() - half;
        for (int j = 0; j < h; ++j)
            for (int k = 0; k < w; ++k) {
                const int x = left + k, y = top + j;
                if (x < 0 || y < 0 || x >= mask->Width() || y >= mask->Height()) continue;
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
