#pragma once

#include <QImage>
#include <QLabel>
#include <QPoint>

#include "platform/ui/Swatch.h"
#include "studio/grid/FrameDataUnit.h"

/// A label that shows a colour and reports clicks (the colour panel's swatches).
class TColorLabel : public TSwatch {
    Q_OBJECT
public:
    explicit TColorLabel(QWidget* parent = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);

signals:
    void Clicked(TColorLabel* label);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TColor FColor = 0;
};

/// A picture that reports mouse presses with their position (the palette strip).
class TClickImage : public QLabel {
    Q_OBJECT
public:
    explicit TClickImage(int width, int height, QWidget* parent = nullptr);
    QImage& Picture() { return FPicture; }
    /// Shows the picture after it was drawn into.
    void Refresh();

signals:
    void MouseDown(Qt::MouseButton button, QPoint position);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage FPicture;
};
