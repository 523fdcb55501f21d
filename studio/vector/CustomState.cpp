#include "studio/vector/CustomState.h"

#include "platform/Errors.h"
#include "studio/grid/FrameDataLayer.h"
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
    // A beat the flat list does not hold (lists not yet made equally long) shows the shape in its
    // own colour rather than stopping playback.
    if (beat < 0 || beat >= layer->FrameList.Count()) {
        s.DrawWithState(bitmap);
        return;
    }
    const TFrameData* frame = layer->FrameList.GetFrame(beat);
    const int row = s.GetGridRow(), col = s.GetGridCol();
    if (!frame || !frame->ContainsCell(row, col)) {
        s.DrawWithState(bitmap);
        return;
    }
    const uint32_t colour = s.CellColour(frame->GetRaw(row, col));
    if (colour != 0) s.Draw(bitmap, colour);
}

void TMaskState::Draw(TBitmap32*, uint32_t) {}

void TMaskState::DrawFrame(const TFrameDataLayers*, int, TBitmap32*) {}

std::unique_ptr<TCustomState> NewState(int kind, TGraphicBase* shape) {
    switch (kind) {
    case skPlain:
        return std::make_unique<TCustomState>(shape);
    case skMask:
        return std::make_unique<TMaskState>(shape);
    case skPolyLineGroup:
    case skDengDai:
        throw ERefused("shape state kind " + std::to_string(kind) + " is not available");
    default:
        throw EFormatError("invalid shape state kind " + std::to_string(kind));
    }
}
