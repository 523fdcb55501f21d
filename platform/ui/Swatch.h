#pragma once

#include <QColor>
#include <QLabel>

/// A box that shows one colour, framed in the text colour when it has a frame shape. It paints
/// the colour itself: a skin's style sheet draws the background of every widget over whatever
/// palette the widget was given, and would leave a palette-filled swatch blank.
class TSwatch : public QLabel {
    Q_OBJECT
public:
    explicit TSwatch(QWidget* parent = nullptr);

    QColor Colour() const { return FColour; }
    void SetColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FColour = Qt::black;
};
