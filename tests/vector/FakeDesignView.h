/*
 * Stands in for the designer engine's view in tests. It maps control points to bitmap points
 * through Collection's scale and shift, and hands out a back buffer filled with opaque black as
 * the canvas. The engine's other requests are only counted or recorded, so a test can read
 * afterwards what was asked of the view.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <QImage>

#include "studio/vector/Design.h"

/// An image view for the designer engine's tests: a plain back buffer, a settable scale and
/// shift, and counters of what the engine asked of it.
class TFakeDesignView : public TDesignView {
public:
    explicit TFakeDesignView(QSize bitmap = {800, 600}, QSize buffer = {900, 700})
        : Bitmap(bitmap), Buffer(buffer, QImage::Format_ARGB32) {
        Buffer.fill(0xFF000000);
    }

    TLayerCollection Collection;
    QSize Bitmap;
    QImage Buffer;
    bool Focused = false;
    int ChangedCount = 0;
    int InvalidateCount = 0;
    // BeginUpdate adds one and EndUpdate takes one away, so the depth reads zero again once the
    // two calls are balanced.
    int UpdateDepth = 0;
    int CursorId = 0;
    std::vector<TImgViewLayer*> PaintLayers;
    std::function<void(QImage&)> Background;

    TLayerCollection* GetLayerCollection() override { return &Collection; }
    QSize GetBitmapSize() override { return Bitmap; }
    QSize GetBufferSize() override { return Buffer.size(); }
    // Takes the shift away, divides by the scale and floors the result. With scale 2 and shift
    // (10, 20), control point (60, 70) maps to bitmap point (25, 25). Flooring sends control point
    // (9, 20) to (-1, 0): a point just left of the shift lands in the column before zero, not in
    // column zero.
    QPoint ControlToBitmap(QPoint p) override {
        return {int(std::floor((p.x() - Collection.ShiftX) / Collection.ScaleX)),
                int(std::floor((p.y() - Collection.ShiftY) / Collection.ScaleY))};
    }
    bool HasFocus() override { return Focused; }
    void SetFocus() override { Focused = true; }
    void Changed() override { ++ChangedCount; }
    void Invalidate() override { ++InvalidateCount; }
    void BeginUpdate() override { ++UpdateDepth; }
    void EndUpdate() override { --UpdateDepth; }
    QImage* GetCanvas() override { return &Buffer; }
    void FlushCanvas() override {}
    void SetCursor(int id) override { CursorId = id; }
    void AddPaintLayer(TImgViewLayer* layer) override { PaintLayers.push_back(layer); }
    void RemovePaintLayer(TImgViewLayer* layer) override {
        // Removes every entry of the layer, so a layer added twice is gone after one removal; a
        // layer that was never added leaves the list as it was.
        PaintLayers.erase(std::remove(PaintLayers.begin(), PaintLayers.end(), layer), PaintLayers.end());
    }
    void SetBackgroundPainter(std::function<void(QImage&)> painter) override { Background = std::move(painter); }
};
