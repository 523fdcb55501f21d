/*
 * Paints the swatch's colour over its whole rectangle and, unless it has no frame, outlines it in
 * the text colour.
 */
#include "platform/ui/Swatch.h"

#include <QPainter>

TSwatch::TSwatch(QWidget* parent) : QLabel(parent) {}

void TSwatch::SetColour(const QColor& colour) {
    if (colour == FColour) return;
    FColour = colour;
    update();
}

void TSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), FColour);
    if (frameShape() == QFrame::NoFrame) return;
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so the outline stays inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
