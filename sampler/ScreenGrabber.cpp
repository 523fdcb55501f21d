#include "sampler/ScreenGrabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace sampler {

QRegion TScreenGrabber::ScreenArea() const {
    QRegion area;
    for (const QScreen* screen : QGuiApplication::screens())
        area += screen->geometry();
    return area;
}

QImage TQtScreenGrabber::GrabScreen(const QRect& screenRect) {
    if (screenRect.isEmpty()) return {};
    QScreen* screen = QGuiApplication::screenAt(screenRect.topLeft());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    // With no window given, the grab's coordinates are relative to the screen's own origin.
    const QRect r = screenRect.translated(-screen->geometry().topLeft());
    QImage image = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    if (image.isNull()) return {};
    // A scaled screen hands back device pixels; the frames keep one pixel per screen point.
    if (image.size() != screenRect.size())
        image = image.scaled(screenRect.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image.setDevicePixelRatio(1.0);
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    return image;
}

} // namespace sampler
