#pragma once

#include <functional>

#include <QImage>
#include <QTransform>

#include "platform/ImgViewLayer.h"
#include "studio/grid/FrameDataUnit.h"

class TFrameDesignHelper;

/// The image-view layer that paints the shown beat of the engine's current grid layer: its
/// cells scaled and shifted with the view, the grid lines, then the window's own overlays
/// through `OnPaint`. It shows the layer's blank frame when the current section is empty and its
/// wiring frame while wiring is being defined.
class TFrameLayer : public TImgViewLayer {
public:
    explicit TFrameLayer(TFrameDesignHelper* engine) : Engine(engine) {}

    void Paint(QImage& buffer, const QTransform& bitmapToView) override;
    /// The frame the layer shows now (null when there is nothing to show).
    const TFrameData* ShownFrame() const;

    /// View scale and shift of the last paint.
    QTransform Transform;
    /// Called after the cells are painted, with the view's back buffer.
    std::function<void(QImage&)> OnPaint;
    /// Index of the shown beat (the window's beat scroll bar).
    std::function<int()> BeatSource;
    /// Whose current layer is shown.
    TFrameDesignHelper* Engine;
};
