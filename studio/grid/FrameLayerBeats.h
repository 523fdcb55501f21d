#pragma once

#include "studio/grid/BeatSequence.h"
#include "studio/grid/FrameDataLayer.h"

#include <memory>

/// A VexoStudio beat as the effects see it: either a handle onto a beat stored in a section or
/// a beat of its own (a clone or a new beat) that can be inserted into a section.
class TFrameBeat : public IBeat {
public:
    /// Handle onto a stored beat (not owned).
    explicit TFrameBeat(TFrameData* frame);
    /// Owns the beat.
    explicit TFrameBeat(std::unique_ptr<TFrameData> frame);

    int Rows() const override;
    int Cols() const override;
    std::unique_ptr<IBeat> Clone() const override;
    uint32_t GetColor(int r, int c) const override;
    void SetColor(int r, int c, uint32_t colour) override;

    TFrameData& Frame() { return *FFrame; }
    /// The owned beat, or a clone of the stored beat for a handle.
    std::unique_ptr<TFrameData> TakeFrame();

private:
    TFrameData* FFrame;
    std::unique_ptr<TFrameData> FOwned;
};

/// The current section of a VexoStudio grid layer as the run of beats the effects and the
/// colour-push fills work on. Beats keep 7 bits per channel: a colour is stored shifted right by
/// one and read back times two.
class TFrameLayerBeats : public IBeatSequence {
public:
    /// The layer is not owned; null gives a sequence without beats.
    explicit TFrameLayerBeats(TFrameDataLayer* layer);

    bool HasBeats() const override;
    int Rows() const override;
    int Cols() const override;
    int BeatCount() const override;
    std::unique_ptr<IBeat> Beat(int index) override;
    std::unique_ptr<IBeat> NewBeat() const override;
    void InsertAfter(int index, std::unique_ptr<IBeat> beat) override;
    void DeleteBeat(int index) override;

private:
    TFrameDataLayer* FLayer;
};
