#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

namespace sampler {

/// Takes pictures of a rectangle of the screen. The recorder sees the screen only through this,
/// so tests can hand it pictures of their own.
class TScreenGrabber {
public:
    virtual ~TScreenGrabber() = default;
    /// The pixels of `screenRect` (global screen coordinates) as an image of exactly that size,
    /// or a null image when the screen cannot be read.
    virtual QImage GrabScreen(const QRect& screenRect) = 0;
    /// The screen area that grabs can read (global coordinates): every screen's rectangle.
    /// What lies outside it comes back black.
    virtual QRegion ScreenArea() const;
};

/// Reads the screen through the window system (X11). Sessions that do not let programs read
/// the screen (Wayland) give null images.
class TQtScreenGrabber : public TScreenGrabber {
public:
    QImage GrabScreen(const QRect& screenRect) override;
};

} // namespace sampler
