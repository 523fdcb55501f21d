/*
 * Two small clickable widgets. The first is a fixed 22-by-22 swatch that keeps a TColor, shows it
 * through TSwatch and emits itself on any press. The second is a fixed-size label over an RGB32
 * image that callers draw into and then show with Refresh; it reports each press's button and
 * position.
 */
#include "studio/app/ColorLabel.h"

#include <QMouseEvent>
#include <QPixmap>

#include "studio/grid/PaletteFile.h"

namespace {

QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace

TColorLabel::TColorLabel(QWidget* parent) : TSwatch(parent) {
    setFixedSize(22, 22);
    setFrameShape(QFrame::Box);
    SetColor(0);
}

void TColorLabel::SetColor(TColor color) {
    FColor = color;
    SetColour(ToQColor(color));
}

void TColorLabel::mousePressEvent(QMouseEvent*) {
    emit Clicked(this);
}

TClickImage::TClickImage(int width, int height, QWidget* parent)
    : QLabel(parent), FPicture(width, height, QImage::Format_RGB32) {
    setFixedSize(width, height);
    // The picture stays a plain grey fill until a caller draws into it and calls Refresh.
    FPicture.fill(QColor(212, 208, 200));
    Refresh();
}

void TClickImage::Refresh() {
    setPixmap(QPixmap::fromImage(FPicture));
}

void TClickImage::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(event->button(), event->pos());
}
