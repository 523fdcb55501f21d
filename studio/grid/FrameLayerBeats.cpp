#include "studio/grid/FrameLayerBeats.h"

#include <algorithm>

TFrameBeat::TFrameBeat(TFrameData* frame) : FFrame(frame) {}

TFrameBeat::TFrameBeat(std::unique_ptr<TFrameData> frame) : FFrame(frame.get()), FOwned(std::move(frame)) {}

int TFrameBeat::Rows() const {
    return FFrame->Rows();
}

int TFrameBeat::Cols() const {
    return FFrame->Cols();
}

std::unique_ptr<IBeat> TFrameBeat::Clone() const {
    return std::make_unique<TFrameBeat>(FFrame->Clone());
}

// The effects touch every cell of a rectangle once or twice per step, so the cells are reached
// through the beat's buffer directly (row-major, three bytes red, green, blue per cell) with the
// cell coding of EncodeCell and DecodeCell written out here: 7 bits per channel, the colour's
// channel shifted right by one when stored and doubled when read.
uint32_t TFrameBeat::GetColor(int r, int c) const {
    if (!FFrame->ContainsCell(r, c)) return 0;
    const uint8_t* p = FFrame->Data() + (int64_t(c) + int64_t(r) * FFrame->Cols()) * 3;
    return uint32_t(p[0] & 0x7F) << 1 | uint32_t(p[1] & 0x7F) << 9 | uint32_t(p[2] & 0x7F) << 17;
}

void TFrameBeat::SetColor(int r, int c, uint32_t colour) {
    if (!FFrame->ContainsCell(r, c)) return;
    uint8_t* p = FFrame->Data() + (int64_t(c) + int64_t(r) * FFrame->Cols()) * 3;
    p[0] = uint8_t((colour >> 1) & 0x7F);
    p[1] = uint8_t((colour >> 9) & 0x7F);
    p[2] = uint8_t((colour >> 17) & 0x7F);
}

std::unique_ptr<TFrameData> TFrameBeat::TakeFrame() {
    if (FOwned) {
        FFrame = nullptr;
        return std::move(FOwned);
    }
    return FFrame->Clone();
}

TFrameLayerBeats::TFrameLayerBeats(TFrameDataLayer* layer) : FLayer(layer) {}

bool TFrameLayerBeats::HasBeats() const {
    return FLayer && FLayer->CurrentSection();
}

int TFrameLayerBeats::Rows() const {
    return FLayer ? FLayer->Rows() : 0;
}

int TFrameLayerBeats::Cols() const {
    return FLayer ? FLayer->Cols() : 0;
}

int TFrameLayerBeats::BeatCount() const {
    TSection* section = FLayer ? FLayer->CurrentSection() : nullptr;
    return section ? section->Count() : 0;
}

std::unique_ptr<IBeat> TFrameLayerBeats::Beat(int index) {
    if (index < 0 || index >= BeatCount()) return nullptr;
    return std::make_unique<TFrameBeat>(FLayer->CurrentSection()->GetFrame(index));
}

std::unique_ptr<IBeat> TFrameLayerBeats::NewBeat() const {
    return std::make_unique<TFrameBeat>(TFrameData::Create(Rows(), Cols()));
}

void TFrameLayerBeats::InsertAfter(int index, std::unique_ptr<IBeat> beat) {
    TSection* section = FLayer ? FLayer->CurrentSection() : nullptr;
    if (!section || !beat) return;
    std::unique_ptr<TFrameData> frame;
    if (auto* own = dynamic_cast<TFrameBeat*>(beat.get())) {
        frame = own->TakeFrame();
    } else {
        // A beat of another kind is copied cell by cell into a beat of the grid size.
        frame = TFrameData::Create(Rows(), Cols());
        for (int r = 0; r < frame->Rows(); ++r)
            for (int c = 0; c < frame->Cols(); ++c)
                frame->SetColor(r, c, beat->GetColor(r, c));
    }
    section->InsertAfter(std::max(index, -1), std::move(frame));
}

void TFrameLayerBeats::DeleteBeat(int index) {
    if (index < 0 || index >= BeatCount()) return;
    FLayer->CurrentSection()->Delete(index);
}
