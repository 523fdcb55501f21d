#include "studio/vector/MovieFrames.h"

#include "platform/Polygons.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"

bool TMovieFrames::Prepare(TControlLayer* controlLayer, TFrameDataLayers* gridLayers, QSize canvasSize) {
    FControlLayer = controlLayer;
    FGridLayers = gridLayers;
    if (!FControlLayer || FControlLayer->GetCount() == 0) return false;
    DemoBitmap.SetSize(canvasSize.width(), canvasSize.height());
    DemoBitmap.Clear(clBlack32);
    FControlLayer->SetViewMapped(false);
    for (int i = 0; i < FControlLayer->GetCount(); ++i) {
        TLayer* layer = FControlLayer->GetLayer(i);
        for (int j = 0; j < layer->GetCount(); ++j)
            layer->GetItem(j)->SetSelected(false);
    }
    Prepared = true;
    return true;
}

int TMovieFrames::Start() {
    int count = 0;
    if (FGridLayers) {
        // Every layer plays as long as the longest, its own beats repeating: the lists keep only
        // the beats the layers hold, so a playback costs what the file holds.
        const int longest = FGridLayers->RebuildFrameLists();
        if (TFrameDataLayer* current = FGridLayers->CurrentLayer())
            count = current->FrameList.Count() > 0 ? longest : 0;
    }
    if (count == 0) {
        // The shapes were taken out of view mapping by the preparation: the designer gets them
        // back as they were.
        if (FControlLayer) FControlLayer->SetViewMapped(true);
        ClearFrameLists();
        Prepared = false;
        return 0;
    }
    FControlLayer->SetLiveDraw(false);
    {
        // The set-up is one drawing pass: the shapes' caches and the masks share its allowance.
        TRasterBudget pass(DemoBitmap);
        FControlLayer->SetCached(true, &DemoBitmap);
        FControlLayer->PrepareMaskLayers();
    }
    Playing = true;
    return count;
}

bool TMovieFrames::RenderFrame(int n) {
    if (!FControlLayer) return true;
    // What is not cached (thin lines, wide pens, what the set-up could not keep) is drawn again
    // each beat, and every pixel written counts: one drawing pass.
    TRasterBudget pass(DemoBitmap);
    if (Prepared) DemoBitmap.Clear(clBlack32);
    for (int i = 0; i < FControlLayer->GetCount(); ++i) {
        TLayer* layer = FControlLayer->GetLayer(i);
        if (layer->Visible && !layer->DrawFrame(FGridLayers, n, DemoBitmap, Interrupted)) return false;
    }
    return true;
}

void TMovieFrames::Stop() {
    if (!Playing) return;
    Playing = false;
    Prepared = false;
    if (FControlLayer) {
        FControlLayer->SetViewMapped(true);
        FControlLayer->SetLiveDraw(true);
        FControlLayer->SetCached(false, &DemoBitmap);
    }
    // Every grid layer's list was filled for the playback; the beats stay where they are.
    ClearFrameLists();
    FControlLayer = nullptr;
}

void TMovieFrames::ClearFrameLists() {
    if (!FGridLayers) return;
    for (int i = 0; i < FGridLayers->Count(); ++i)
        FGridLayers->GetLayer(i)->ClearFrameList();
}
