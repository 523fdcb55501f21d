#include "forge/app/PaletteStrip.h"

#include <QMouseEvent>
#include <QPainter>

namespace forge {

TPaletteStrip::TPaletteStrip(QWidget* parent) : QWidget(parent) {
    // 22 pixels is the height the strip needs. Its vertical policy is fixed, while the width grows
    // with the window.
    setMinimumSize(200, 22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TPaletteStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Image);
}

// Passes presses on as the `Pressed` signal. A resize emits `Pressed` with a null event, so every
// handler must accept null.
void TPaletteStrip::mousePressEvent(QMouseEvent* event) {
    emit Pressed(event);
}

void TPaletteStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit Pressed(nullptr); // the window repaints the strip at its new size
}

} // namespace forge
