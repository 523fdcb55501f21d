#pragma once

#include <QImage>
#include <QWidget>

namespace forge {

/// The palette strip of the colour panel: an image the window fills with the palette's slots;
/// reports presses with the pixel under the mouse.
class TPaletteStrip : public QWidget {
    Q_OBJECT
public:
    explicit TPaletteStrip(QWidget* parent = nullptr);
    QImage Image;

signals:
    void Pressed(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace forge
