/*
 * Drives TImgView through its public calls on a shown widget. It covers bitmap centring and
 * view-to-bitmap conversion, scrolling with an over-size margin, layer painting order, and a
 * not-xor frame that a second identical draw removes.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>

#include <cmath>

#include "platform/ui/ImgView.h"

namespace {
// Fills the bitmap area with one colour.
struct SolidLayer : TImgViewLayer {
    QColor Colour;
    explicit SolidLayer(QColor c) : Colour(c) {}
    void Paint(QImage& buffer, const QTransform& t) override {
        QPainter p(&buffer);
        // Paints the 10 by 10 bitmap area, mapped through the view's transform.
        p.fillRect(t.mapRect(QRectF(0, 0, 10, 10)), Colour);
    }
};
} // namespace

TEST(ImgView, CentredBitmapAndCoordinateConversions) {
    TImgView view;
    view.resize(200, 200);
    view.show();
    view.SetBitmapSize(10, 10);
    view.SetScale(4.0);
    const QSize vp = view.viewport()->size();
    const QPointF shift = view.Shift();
    // A 10-pixel bitmap at scale 4 is 40 view pixels wide; e.g. a 198-pixel viewport gives a shift
    // of 79.
    EXPECT_DOUBLE_EQ(shift.x(), std::floor((vp.width() - 40) / 2.0));
    EXPECT_DOUBLE_EQ(shift.y(), std::floor((vp.height() - 40) / 2.0));
    const QPointF v = view.BitmapToView({2.5, 3});
    // At scale 4, the bitmap point 2.5, 3 lies 10 and 12 pixels past the shift.
    EXPECT_DOUBLE_EQ(v.x(), shift.x() + 10);
    EXPECT_DOUBLE_EQ(v.y(), shift.y() + 12);
    EXPECT_EQ(view.ViewToBitmapPoint(v.toPoint()), QPoint(2, 3));
    // One pixel left of the bitmap maps to column -1; it is not clamped to 0.
    EXPECT_EQ(view.ViewToBitmapPoint(QPoint(int(shift.x()) - 1, int(shift.y()))), QPoint(-1, 0));
}

TEST(ImgView, LargeBitmapScrollsWithMargin) {
    TImgView view;
    view.resize(100, 100);
    view.show();
    view.SetOverSize(15);
    view.SetBitmapSize(100, 100);
    view.SetScale(2.0);
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
    view.horizontalScrollBar()->setValue(0);
    view.verticalScrollBar()->setValue(0);
    EXPECT_EQ(view.Shift(), QPointF(15, 15));
    view.horizontalScrollBar()->setValue(20);
    // Scrolled to 0, the bitmap starts after the 15-pixel margin; scrolling by 20 moves it to 15 -
    // 20 = -5.
    EXPECT_EQ(view.Shift().x(), -5);
}

TEST(ImgView, LayersPaintInOrderAndNotXorFrameErasesItself) {
    TImgView view;
    view.resize(120, 120);
    view.show();
    view.SetBitmapSize(10, 10);
    view.SetScale(2.0);
    view.AddLayer(std::make_unique<SolidLayer>(Qt::red));
    view.AddLayer(std::make_unique<SolidLayer>(Qt::green));
    const QPoint inside = view.BitmapToViewPoint({5, 5});
    EXPECT_EQ(view.Canvas().pixelColor(inside), QColor(Qt::green));

    const QImage before = view.Canvas().copy();
    const QPoint a = view.BitmapToViewPoint({1, 1}), b = view.BitmapToViewPoint({8, 8});
    // Drawing the same frame twice restores every pixel.
    view.DrawNotXorRect(a, b, false);
    EXPECT_NE(view.Canvas(), before);
    view.DrawNotXorRect(a, b, false);
    EXPECT_EQ(view.Canvas(), before);

    view.ClearLayers();
    EXPECT_EQ(view.LayerCount(), 0);
    EXPECT_EQ(view.Canvas().pixelColor(inside), QColor(Qt::black));
}
