#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>

#include "sampler/ScreenGrabber.h"

/// A screen that answers every grab with a picture of one colour, or with nothing.
class TFakeGrabber : public sampler::TScreenGrabber {
public:
    QImage GrabScreen(const QRect& rect) override {
        Rects.push_back(rect);
        if (Fail) return {};
        QImage image(rect.size(), QImage::Format_RGB32);
        image.fill(Colour);
        return image;
    }

    std::vector<QRect> Rects;
    bool Fail = false;
    QColor Colour = QColor(200, 100, 20);
};
