#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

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

/// The sampler's other input: saves a picture of `size` pixels of one colour at `path`, in the
/// format its suffix names, and gives the path.
inline QString SavedPicture(const QString& path, QSize size, QRgb colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    if (!picture.save(path)) return {};
    return path;
}
