#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <QImage>

#include "ShapeTestUtil.h"
#include "support/SequenceCheck.h"
#include "platform/Errors.h"
#include "platform/Polygons.h"
#include "studio/vector/FontGraphic.h"
#include "studio/vector/G32_Interface.h"
#include "studio/vector/GraphicBaseFactory.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"

using namespace shapetest;

namespace {

constexpr TColor32 Green = 0xFF00FF00u;
constexpr TColor32 Blue = 0xFF0000FFu;

// A filled, unselected rectangle from (l, t) to (r, b) in a Windows colour.
std::unique_ptr<TRectangle> Box(int l, int t, int r, int b, uint32_t winColour = 0x00FF00) {
    auto s = std::make_unique<TRectangle>();
    s->SetSelected(false);
    s->SetFilled(true);
    s->SetBrushColor(winColour);
    s->SetPenColor(winColour);
    s->SetBounds({l * 65536, t * 65536, r * 65536, b * 65536});
    return s;
}

// A layer holding a mask rectangle and the given shapes, masked through the bitmap.
TLayer* MaskedLayer(TControlLayer& control, TBitmap32& maskBitmap, QRect mask) {
    TLayer* layer = control.NewLayer(QString());
    auto m = Box(mask.left(), mask.top(), mask.right() + 1, mask.bottom() + 1);
    m->SetStateKind(skMask);
    TGraphicBase* shape = m.get();
    layer->Add(std::move(m));
    layer->SetMaskShape(shape);
    layer->LayerBitmap = &maskBitmap;
    control.MaskBitmap = &maskBitmap;
    return layer;
}

// A filled text of one closed outline through the canvas points, in green.
std::unique_ptr<TFontGraphic> Text(const TArrayOfPoint& points) {
    auto t = std::make_unique<TFontGraphic>();
    std::vector<uint8_t> types(points.size(), 2);
    types.front() = 6;
    types.back() = 3;
    t->SetCanvasPath(TGraphicBase::IntToFixedPoints(points), types);
    t->SetSelected(false);
    t->SetFilled(true);
    t->SetBrushColor(0x00FF00);
    t->SetPenColor(0x00FF00);
    return t;
}

// A zigzag of straight edges between rows top and bottom, one column apart, from column left.
TArrayOfPoint Zigzag(int left, int corners, int top, int bottom) {
    TArrayOfPoint points;
    for (int i = 0; i < corners; ++i)
        points.push_back(QPoint(left + i, i % 2 ? bottom : top));
    return points;
}

// The work a shape's drawing takes from a pass of the budget.
int64_t DrawingWork(TGraphicBase& shape, TBitmap32& bitmap, int64_t budget = TRasterBudget::MaxPassWork) {
    TRasterBudget pass(budget);
    shape.DrawWithState(&bitmap);
    return budget - TRasterBudget::Left();
}

} // namespace

TEST(LayerDrawingTest, NumbersNamesAndTheCurrentLayer) {
    TControlLayer empty;
    TLayer* first = empty.GetCurrentLayer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(empty.GetCount(), 1);
    EXPECT_EQ(first->Number, 0);
    EXPECT_EQ(first->GetName(), QStringLiteral("第1层"));
    EXPECT_EQ(first->Name, QStringLiteral("第1层")); // the made-up name is kept

    TControlLayer control;
    EXPECT_EQ(control.NewLayer(QString())->Number, 1); // the first new layer
    control.Clear();
    for (int n : {1, 5, 2}) {
        auto layer = std::make_unique<TLayer>();
        layer->Number = n;
        control.AddLayer(std::move(layer));
    }
    TLayer* sixth = control.NewLayer(QString());
    EXPECT_EQ(sixth->Number, 6);
    EXPECT_EQ(sixth->GetName(), QStringLiteral("第6层"));
    EXPECT_EQ(control.GetLayer(3), sixth); // on top
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(control.GetLayer(i)->Current);
    EXPECT_EQ(control.GetCurrentLayer(), sixth);
    EXPECT_EQ(control.NewLayer(QStringLiteral("背景"))->GetName(), QStringLiteral("背景"));
    EXPECT_EQ(control.GetCurrentLayer()->Number, 7);

    control.GetCurrentLayer()->Current = false;
    EXPECT_EQ(control.GetCurrentLayer(), nullptr); // layers, but none current
    EXPECT_EQ(control.GetCount(), 5);

    TLayer* second = control.GetLayer(1);
    control.Exchange(0, 1);
    EXPECT_EQ(control.GetLayer(0), second);
    control.Remove(second);
    EXPECT_EQ(control.GetCount(), 4);
    EXPECT_EQ(control.IndexOf(second), -1);
    control.Delete(0);
    EXPECT_EQ(control.GetCount(), 3);
    EXPECT_THROW(control.Delete(3), EListError);
}

TEST(LayerDrawingTest, ShapeListHitTestAndMaskBookkeeping) {
    TLayer layer;
    TGraphicBase* lower = layer.GetItem(layer.Add(Box(0, 0, 20, 20)));
    TGraphicBase* upper = layer.GetItem(layer.Add(Box(10, 10, 30, 30)));
    EXPECT_EQ(layer.HitTest(15, 15), upper); // topmost of two overlapping shapes
    EXPECT_EQ(layer.HitTest(5, 5), lower);
    EXPECT_EQ(layer.HitTest(50, 50), nullptr);

    layer.Insert(0, Box(40, 40, 50, 50));
    EXPECT_EQ(layer.IndexOf(lower), 1);
    EXPECT_THROW(layer.Insert(9, Box(0, 0, 1, 1)), EListError);

    // Masked flag and mask polygon.
    EXPECT_FALSE(layer.Masked);
    EXPECT_EQ(layer.MaskPolygon, nullptr);
    layer.SetMaskShape(nullptr);
    EXPECT_FALSE(layer.Masked);
    layer.SetMaskShape(upper);
    EXPECT_TRUE(layer.Masked);
    ASSERT_NE(layer.MaskPolygon, nullptr);
    EXPECT_TRUE(layer.MaskPolygon->empty());
    layer.SetMasked(false);
    EXPECT_EQ(layer.MaskPolygon, nullptr);
    EXPECT_EQ(layer.MaskShape, upper); // kept
    layer.SetMasked(true);
    EXPECT_NE(layer.MaskPolygon, nullptr);

    // A mask shape that leaves the layer is forgotten, so no freed shape is drawn through.
    std::unique_ptr<TGraphicBase> detached = layer.Remove(upper);
    EXPECT_EQ(detached.get(), upper);
    EXPECT_EQ(layer.MaskShape, nullptr);
    EXPECT_EQ(layer.Remove(upper), nullptr);
    layer.SetMaskShape(lower);
    layer.RemoveAndFree(lower);
    EXPECT_EQ(layer.MaskShape, nullptr);
    EXPECT_EQ(layer.GetCount(), 1);
    layer.Delete(7); // outside: nothing
    EXPECT_EQ(layer.GetCount(), 1);
    auto all = layer.Clear();
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(layer.GetCount(), 0);
}

TEST(LayerDrawingTest, PaintsVisibleLayersBottomFirst) {
    TControlLayer control;
    control.NewLayer(QString())->Add(Box(0, 0, 20, 20, 0x00FF00));
    TLayer* top = control.NewLayer(QString());
    top->Add(Box(10, 10, 30, 30, 0xFF0000));
    TLayer* hidden = control.NewLayer(QString());
    hidden->Add(Box(0, 0, 40, 40, 0x0000FF));
    hidden->Visible = false;
    int overs = 0;
    control.OnPaintOver = [&](TBitmap32& b) {
        ++overs;
        EXPECT_EQ(b.Pixel(15, 15), Blue); // the layers are already painted
    };

    TBitmap32 bmp(40, 40, clBlack32);
    control.Paint(bmp);
    EXPECT_EQ(overs, 1);
    EXPECT_EQ(bmp.Pixel(5, 5), Green);
    EXPECT_EQ(bmp.Pixel(15, 15), Blue);      // the upper layer over the lower
    EXPECT_EQ(bmp.Pixel(35, 35), clBlack32); // the hidden layer is not painted

    // The view's back buffer is painted the same way.
    QImage buffer(40, 40, QImage::Format_RGB32);
    buffer.fill(Qt::black);
    TImgViewLayer& viewLayer = control;
    viewLayer.Paint(buffer, QTransform());
    EXPECT_EQ(buffer.format(), QImage::Format_RGB32);
    EXPECT_EQ(buffer.pixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(buffer.pixel(35, 35), 0xFF000000u);
}

// Seeded drawings of ordinary shapes (texts of several outlines, filled or not, polylines of thin,
// fractional and whole pens, ellipses, rectangles, groups of them): the designer's repaint, drawn
// in its pass, gives the pixels the shapes draw outside any pass, as before there were passes.
TEST(LayerDrawingTest, OrdinaryDrawingsDrawTheSamePixelsInTheirPass) {
    std::mt19937 random(4307);
    auto point = [&](int x, int y, int spread) {
        return QPoint(x + int(random() % uint32_t(spread)), y + int(random() % uint32_t(spread)));
    };
    auto someShape = [&]() -> std::unique_ptr<TGraphicBase> {
        const int x = int(random() % 140) - 10, y = int(random() % 100) - 10;
        std::unique_ptr<TGraphicBase> shape;
        switch (random() % 4) {
        case 0: { // a text of up to three outlines, glyph-like
            TArrayOfPoint points;
            std::vector<uint8_t> types;
            for (int c = 0, outlines = 1 + int(random() % 3); c < outlines; ++c)
                for (int k = 0, n = 3 + int(random() % 10); k < n; ++k) {
                    points.push_back(point(x, y, 40));
                    types.push_back(k == 0 ? 6 : k + 1 == n ? 3 : 2);
                }
            auto text = std::make_unique<TFontGraphic>();
            text->SetCanvasPath(TGraphicBase::IntToFixedPoints(points), types);
            shape = std::move(text);
            break;
        }
        case 1: {
            auto line = std::make_unique<TPolyLine>();
            TArrayOfPoint points;
            for (int k = 0, n = 2 + int(random() % 8); k < n; ++k)
                points.push_back(point(x, y, 50));
            line->Points.SetIntPoints(points);
            line->SetPenWidth(TFixed(int(random() % 3) * 32768 + 65536) * (random() % 3 == 0 ? 2 : 1));
            shape = std::move(line);
            break;
        }
        case 2: {
            auto ellipse = std::make_unique<TEllipse>();
            SetEllipseBounds(*ellipse, point(x, y, 10), point(x + 15, y + 15, 40));
            shape = std::move(ellipse);
            break;
        }
        default:
            shape = Box(x, y, x + 1 + int(random() % 50), y + 1 + int(random() % 50));
            break;
        }
        shape->SetSelected(false);
        shape->SetFilled(random() % 2 == 0);
        const uint32_t colour = uint32_t(random() & 0xFFFFFF);
        shape->SetBrushColor(colour);
        shape->SetPenColor(colour);
        shape->UpdateTransformation();
        return shape;
    };
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        TControlLayer control;
        TLayer* layer = control.GetCurrentLayer();
        for (int i = 0, n = 10 + int(random() % 30); i < n; ++i) {
            if (random() % 6 != 0) {
                layer->Add(someShape());
                continue;
            }
            auto group = std::make_unique<TGroup>();
            for (int k = 0, members = 1 + int(random() % 4); k < members; ++k)
                group->AddChild(someShape());
            group->SetSelected(false);
            group->UpdateTransformation();
            layer->Add(std::move(group));
        }
        TBitmap32 outside(160, 120, clBlack32);
        for (TGraphicBase* shape : layer->Shapes)
            shape->DrawWithState(&outside);
        for (int repaint = 0; repaint < 2; ++repaint) {
            TBitmap32 inPass(160, 120, clBlack32);
            control.Paint(inPass);
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 160; ++x)
                    ASSERT_EQ(inPass.Pixel(x, y), outside.Pixel(x, y)) << repaint << " " << x << "," << y;
        }
    }

    // The budget leaves ordinary drawings far from it even on the largest canvas: a panel of
    // 128 x 128 filled lamps over 8192 x 8192 pixels takes under a third of its pass.
    TGR32Graphics g;
    int64_t work = 0;
    for (int row = 0; row < 128; ++row)
        for (int col = 0; col < 128; ++col) {
            TArrayOfFixedPoint lamp;
            g.FlattenBezier(TGR32Graphics::EllipsePoints(FixedPoint(col * 64 + 4, row * 64 + 4),
                                                         FixedPoint(col * 64 + 60, row * 64 + 60)),
                            lamp);
            work += CoverageWork({lamp}, QRect(0, 0, 8192, 8192));
        }
    EXPECT_LT(work, (TRasterBudget::MaxPassWork + int64_t(8192) * 8192) / 3);
}

// A fill that would take more than what is left of its pass is drawn as the one-pixel frame of its
// box, and kept so in the cache (no coverage row): a filled text and a filled polyline, whose
// repaint from the context's memo is the same. A shape after them that fits is drawn exactly.
TEST(LayerDrawingTest, AShapePastItsPassBudgetShowsTheFrameOfItsBox) {
    TControlLayer control;
    TLayer* layer = control.GetCurrentLayer();
    const TArrayOfPoint zigzag = Zigzag(2, 28, 2, 27);
    TGraphicBase* text = layer->GetItem(layer->Add(Text(zigzag)));
    auto line = std::make_unique<TPolyLine>();
    line->Points.SetIntPoints(Zigzag(32, 28, 2, 27));
    line->SetSelected(false);
    line->SetFilled(true);
    line->SetBrushColor(0x00FF00);
    line->SetPenColor(0x00FF00);
    line->UpdateTransformation();
    TGraphicBase* polyline = layer->GetItem(layer->Add(std::move(line)));
    const TArrayOfPoint triangle = {{62, 5}, {77, 10}, {67, 25}};
    TGraphicBase* small = layer->GetItem(layer->Add(Text(triangle)));

    TBitmap32 alone(90, 30, clBlack32);
    const int64_t bigWork = DrawingWork(*text, alone);
    const int64_t smallWork = DrawingWork(*small, alone);
    ASSERT_GT(bigWork, 4 * smallWork);
    // What the text and the polyline take where they do not fit (the polyline's outline is built
    // before it is found too costly to fill), and the triangle's work besides.
    TBitmap32 scratch(90, 30, clBlack32);
    const int64_t pastWork =
        DrawingWork(*text, scratch, 2 * smallWork) + DrawingWork(*polyline, scratch, 2 * smallWork);
    const int64_t budget = pastWork + smallWork;
    ASSERT_LT(budget, bigWork);

    // The boxes of the text's and the polyline's fill (the polyline's outline is a pixel wider).
    const QRect textBox(2, 2, 27, 25), fillBox(32, 2, 27, 25);
    std::vector<QRect> frames;
    PixelFrameRects(textBox, frames);
    PixelFrameRects(fillBox, frames);
    auto onFrame = [&](int x, int y) {
        return std::any_of(frames.begin(), frames.end(), [x, y](const QRect& r) { return r.contains(x, y); });
    };
    // The frames, and nothing else inside the boxes; the triangle as it draws alone.
    auto check = [&](const TBitmap32& bmp) {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 90; ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                if (onFrame(x, y)) {
                    ASSERT_EQ(bmp.Pixel(x, y), Green);
                } else if (textBox.contains(x, y) || fillBox.adjusted(2, 2, -2, -2).contains(x, y)) {
                    ASSERT_EQ(bmp.Pixel(x, y), clBlack32);
                } else if (x >= 60) {
                    ASSERT_EQ(bmp.Pixel(x, y), alone.Pixel(x, y));
                }
            }
    };
    for (int repaint = 0; repaint < 2; ++repaint) {
        SCOPED_TRACE(repaint);
        TBitmap32 bmp(90, 30, clBlack32);
        TRasterBudget pass(budget);
        control.Paint(bmp);
        check(bmp);
        const TShapeCoverage& textKept = *text->Graphics->Cache;
        EXPECT_TRUE(textKept.Fill.Runs.Empty());
        EXPECT_EQ(textKept.Fill.Frames, std::vector<QRect>(frames.begin(), frames.begin() + 4));
        EXPECT_TRUE(polyline->Graphics->LiveMemo.Valid);
        const TShapeCoverage& polylineKept = *polyline->Graphics->Cache;
        EXPECT_EQ(polylineKept.Fill.Frames, std::vector<QRect>(frames.begin() + 4, frames.end()));
        EXPECT_EQ(polylineKept.Outline.Frames.size(), 4u);
    }

    // Set up for a playback in a pass as small, every shape keeps what it drew; a beat draws it.
    TBitmap32 canvas(90, 30, clBlack32);
    control.SetViewMapped(false);
    control.SetLiveDraw(false);
    {
        TRasterBudget pass(budget);
        control.SetCached(true, &canvas);
    }
    for (TGraphicBase* past : {text, polyline})
        EXPECT_TRUE(past->Graphics->Cache->Fill.Runs.Empty() && past->Graphics->Cache->Outline.Runs.Empty());
    EXPECT_FALSE(small->Graphics->Cache->Fill.Runs.Empty());
    canvas.Clear(clBlack32);
    layer->DrawFrame(nullptr, 0, canvas);
    check(canvas);
}

// A playback whose set-up may keep nothing (its memory allowance spent) keeps no shape's coverage
// and draws each beat afresh: the same pixels as from the caches, a rectangle's antialiased
// outline over its fill included.
TEST(LayerDrawingTest, APlaybackPastItsSetUpsAllowanceDrawsTheSamePixelsUncached) {
    TControlLayer control;
    TLayer* layer = control.GetCurrentLayer();
    auto box = Box(2, 2, 30, 20, 0x3080F0);
    box->MoveBy(0.5f, 0.25f);
    layer->Add(std::move(box));
    layer->Add(Text(Zigzag(5, 12, 4, 26)));
    auto line = std::make_unique<TPolyLine>();
    line->Points.SetIntPoints({{3, 25}, {20, 8}, {37, 27}});
    line->SetSelected(false);
    line->SetPenWidth(3 * 65536 / 2);
    line->SetPenColor(0xF08020);
    line->UpdateTransformation();
    layer->Add(std::move(line));
    auto beat = [&](int64_t allowance) {
        TBitmap32 canvas(40, 30, clBlack32);
        control.SetViewMapped(false);
        control.SetLiveDraw(false);
        {
            TRasterBudget pass(TRasterBudget::MaxPassWork, allowance);
            control.SetCached(true, &canvas);
        }
        for (TGraphicBase* shape : layer->Shapes)
            EXPECT_EQ(shape->Graphics->Cache == nullptr, allowance == 0);
        canvas.Clear(clBlack32);
        layer->DrawFrame(nullptr, 0, canvas);
        control.SetCached(false, &canvas);
        control.SetViewMapped(true);
        control.SetLiveDraw(true);
        return canvas;
    };
    const TBitmap32 cached = beat(TRasterBudget::MaxPassMemory);
    EXPECT_NE(cached.Pixel(10, 10), clBlack32);
    EXPECT_TRUE(beat(0) == cached);
}

TEST(LayerDrawingTest, PaintingTheViewBufferLeavesNoShapeOnItsPassingBitmap) {
    TControlLayer control;
    TGraphicBase* box = control.GetCurrentLayer()->GetItem(control.GetCurrentLayer()->Add(Box(4, 4, 20, 20)));
    TBitmap32 canvas(40, 40, clBlack32);
    box->SetContextBitmap(&canvas);
    QImage buffer(40, 40, QImage::Format_RGB32);
    buffer.fill(Qt::black);
    static_cast<TImgViewLayer&>(control).Paint(buffer, QTransform());
    EXPECT_EQ(buffer.pixel(10, 10), 0xFF00FF00u);
    // The bitmap the buffer was painted through is gone; bounds read the drawing bitmap later on.
    EXPECT_EQ(box->Graphics->Bitmap, nullptr);
    TFixedRect r;
    box->GetBounds(r);
    EXPECT_EQ(r.Left, 4 * 65536);
}

TEST(LayerDrawingTest, AShapeIsHitAtItsViewPointAfterItsCanvasBoundsWereRead) {
    TLayerCollection view{2, 2, 100, 50};
    TControlLayer control;
    TLayer* layer = control.GetCurrentLayer();
    auto box = Box(10, 10, 20, 20);
    box->LayerCollection = &view;
    box->UpdateTransformation();
    TGraphicBase* shape = layer->GetItem(layer->Add(std::move(box)));
    // Canvas (15, 15) lies at view (130, 80).
    EXPECT_EQ(layer->HitTest(130, 80), shape);
    TFixedRect r;
    shape->GetBounds(r);
    EXPECT_EQ(r.Left, 10 * 65536) << "bounds are canvas coordinates";
    EXPECT_EQ(layer->HitTest(130, 80), shape);
    EXPECT_EQ(layer->HitTest(15, 15), nullptr);
}

TEST(LayerDrawingTest, BoundsAndMovesTakeHiddenLayers) {
    TControlLayer control;
    QRect r(1, 2, 3, 4);
    control.GetBoundsRect(r);
    EXPECT_EQ(r, QRect(0, 0, 0, 0));
    control.NewLayer(QString()); // a layer without shapes
    control.GetBoundsRect(r);
    EXPECT_EQ(r, QRect(0, 0, 0, 0));

    control.GetCurrentLayer()->Add(Box(10, 10, 20, 20));
    TLayer* hidden = control.NewLayer(QString());
    hidden->Visible = false;
    hidden->Add(Box(50, 5, 60, 15));
    control.GetBoundsRect(r);
    EXPECT_EQ(r, QRect(QPoint(10, 5), QPoint(59, 19)));

    control.MoveAll(5, -5);
    control.GetBoundsRect(r);
    EXPECT_EQ(r, QRect(QPoint(15, 0), QPoint(64, 14)));
    QRect hiddenBox;
    hidden->GetItem(0)->GetBoundsRect(hiddenBox);
    EXPECT_EQ(hiddenBox, QRect(55, 0, 10, 10));

    control.SetLiveDraw(false);
    control.SetViewMapped(false);
    EXPECT_FALSE(hidden->GetItem(0)->LiveDraw);
    EXPECT_FALSE(hidden->GetItem(0)->ViewMapped);
}

TEST(LayerDrawingTest, MaskedLayerShowsOnlyInsideTheMask) {
    TControlLayer control;
    TBitmap32 maskBitmap(40, 40);
    TLayer* layer = MaskedLayer(control, maskBitmap, QRect(10, 10, 10, 10));
    layer->Add(Box(0, 0, 30, 30));             // partly inside the mask
    layer->Add(Box(30, 30, 40, 40, 0xFF0000)); // wholly outside: shows nothing

    TBitmap32 bmp(40, 40, clBlack32);
    control.Paint(bmp);
    EXPECT_EQ(bmp.Pixel(15, 15), Green);
    EXPECT_EQ(bmp.Pixel(10, 10), Green);
    EXPECT_EQ(bmp.Pixel(19, 19), Green);
    for (QPoint p : {QPoint(5, 5), QPoint(25, 25), QPoint(20, 15), QPoint(35, 35)})
        EXPECT_EQ(bmp.Pixel(p.x(), p.y()), clBlack32) << p.x() << "," << p.y();
    EXPECT_FALSE(layer->MaskPolygon->empty());

    // Without a layer bitmap, or without a mask shape, nothing of a masked layer is drawn.
    for (int variant = 0; variant < 2; ++variant) {
        if (variant == 0)
            layer->LayerBitmap = nullptr;
        else {
            layer->LayerBitmap = &maskBitmap;
            layer->RemoveAndFree(layer->MaskShape);
        }
        bmp.Clear(clBlack32);
        control.Paint(bmp);
        EXPECT_EQ(bmp.Pixel(15, 15), clBlack32) << variant;
    }

    // Unmasked again, the layer draws every shape straight onto the bitmap.
    layer->SetMasked(false);
    bmp.Clear(clBlack32);
    control.Paint(bmp);
    EXPECT_EQ(bmp.Pixel(5, 5), Green);
    EXPECT_EQ(bmp.Pixel(35, 35), Blue);
}

// A mask outline past the budget of its pass shows the layer inside the mask's box, in the designer
// and in a playback, while the layer's shapes that fit draw as they are.
TEST(LayerDrawingTest, AMaskPastItsPassBudgetShowsTheLayerInsideItsBox) {
    TControlLayer control;
    TBitmap32 maskBitmap(40, 30);
    TLayer* layer = MaskedLayer(control, maskBitmap, QRect(0, 0, 1, 1));
    layer->RemoveAndFree(layer->MaskShape);
    auto mask = Text(Zigzag(5, 20, 3, 22));
    mask->SetStateKind(skMask);
    TGraphicBase* maskShape = layer->GetItem(layer->Add(std::move(mask)));
    layer->SetMaskShape(maskShape);
    TGraphicBase* content = layer->GetItem(layer->Add(Box(0, 0, 40, 30)));
    const QRect box(5, 3, 19, 19);

    TBitmap32 bmp(40, 30, clBlack32);
    const int64_t contentWork = DrawingWork(*content, bmp);
    TArrayOfArrayOfFixedPoint outline;
    maskShape->AddToPolygon(outline);
    ASSERT_GT(CoverageWork(outline, bmp.BoundsRect()), contentWork);
    bmp.Clear(clBlack32);
    {
        TRasterBudget pass(contentWork);
        control.Paint(bmp);
    }
    TBitmap32 canvas(40, 30, clBlack32);
    control.SetViewMapped(false);
    control.SetLiveDraw(false);
    control.SetCached(true, &canvas);
    {
        TRasterBudget pass(contentWork);
        control.PrepareMaskLayers();
    }
    EXPECT_EQ(layer->MaskBox, box);
    canvas.Clear(clBlack32);
    layer->DrawFrame(nullptr, 0, canvas);
    for (const TBitmap32* shown : {&bmp, &canvas})
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(shown->Pixel(x, y), box.contains(x, y) ? Green : clBlack32)
                    << (shown == &bmp ? "designer " : "playback ") << x << "," << y;
}

TEST(LayerDrawingTest, PlaybackSetUpClipsCachedShapesToTheMask) {
    TControlLayer control;
    TBitmap32 maskBitmap(40, 40);
    TLayer* masked = MaskedLayer(control, maskBitmap, QRect(10, 10, 10, 10));
    TGraphicBase* clipped = masked->GetItem(masked->Add(Box(0, 0, 30, 30)));
    TLayer* hidden = control.NewLayer(QString());
    hidden->Visible = false;
    TGraphicBase* plain = hidden->GetItem(hidden->Add(Box(30, 30, 40, 40, 0xFF0000)));

    TBitmap32 canvas(40, 40, clBlack32);
    control.SetViewMapped(false);
    control.SetLiveDraw(false);
    control.SetCached(true, &canvas);
    EXPECT_TRUE(clipped->Graphics->UseCache);
    EXPECT_TRUE(plain->Graphics->UseCache); // hidden layers are set up too
    control.PrepareMaskLayers();
    // The mask bitmap's alpha is the mask outline.
    EXPECT_EQ(maskBitmap.Pixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(maskBitmap.Pixel(5, 5), 0u);

    // The masked shape's cache holds only what the mask can show: its box and a pixel round it.
    const TShapeCoverage& kept = *clipped->Graphics->Cache;
    ASSERT_FALSE(kept.Fill.Runs.Empty());
    for (const TCoverageRuns* part : {&kept.Fill.Runs, &kept.Outline.Runs})
        for (const TCoverageRuns::TRun& run : part->Runs) {
            EXPECT_TRUE(QRect(9, 9, 12, 12).contains(run.X, run.Y)) << run.X << "," << run.Y;
            EXPECT_LE(run.X + int(run.Length), 21);
        }
    EXPECT_EQ(masked->MaskBox, QRect(10, 10, 10, 10));

    // Frames show the masked layer through its mask.
    canvas.Clear(clBlack32);
    masked->DrawFrame(nullptr, 0, canvas);
    hidden->DrawFrame(nullptr, 0, canvas);
    EXPECT_EQ(canvas.Pixel(15, 15), Green);
    EXPECT_EQ(canvas.Pixel(5, 5), clBlack32);
    EXPECT_EQ(canvas.Pixel(20, 15), clBlack32);
    EXPECT_EQ(canvas.Pixel(25, 25), clBlack32);
    EXPECT_EQ(canvas.Pixel(35, 35), Blue);

    control.SetCached(false, &canvas);
    EXPECT_FALSE(plain->Graphics->UseCache);
}

TEST(LayerDrawingTest, MaskShapeAttachesItselfWhenAMovieIsRead) {
    TLayer layer;
    TGraphicBase* plain = layer.GetItem(layer.Add(Box(0, 0, 10, 10)));
    plain->AttachToLayer(&layer);
    EXPECT_FALSE(layer.Masked);

    auto m = Box(2, 2, 8, 8);
    m->SetStateKind(skMask);
    TGraphicBase* mask = m.get();
    const TCustomState* oldState = mask->State.get();
    layer.Add(std::move(m));
    mask->AttachToLayer(nullptr);
    EXPECT_FALSE(layer.Masked);
    for (TGraphicBase* shape : {plain, mask})
        shape->AttachToLayer(&layer);
    EXPECT_TRUE(layer.Masked);
    EXPECT_EQ(layer.MaskShape, mask);
    EXPECT_EQ(mask->StateKind, skMask);
    EXPECT_NE(mask->State.get(), oldState); // a new mask state
    EXPECT_NE(dynamic_cast<TMaskState*>(mask->State.get()), nullptr);
    EXPECT_EQ(mask->State->Shape, mask);
}

TEST(LayerDrawingTest, SavedLayerRecord) {
    TLayer empty;
    empty.SetMasked(true);
    TMemoryStream out;
    empty.SaveToStream(out);
    EXPECT_EQ(out.Data(), (std::vector<uint8_t>{1, 0, 0, 0, 0}));

    // A line from (0, 0) to (100, 0) in its box at (10, 20), written out by hand.
    Bytes line = Header(tcLine);
    line.add(CommonPart(10, 20, 50, 0.5f, 100, 1, skPlain));
    line.i32(2).i32(0).i32(0).i32(100 * 65536).i32(0);
    TLayer layer;
    for (int i = 0; i < 2; ++i) {
        TMemoryStream in = Stream(line);
        TShapeHeader h;
        h.Read(in);
        layer.Add(TGraphicBaseFactory::CreateGraphic(h, in, true, nullptr));
    }
    layer.GetItem(0)->SetSelected(true); // the file holds no selection
    TMemoryStream saved;
    layer.SaveToStream(saved);
    Bytes expected;
    expected.u8(0).i32(2).add(line).add(line);
    EXPECT_EQ(saved.Data(), expected.v);
    // Writing leaves the document alone: the designer's records read the marks.
    EXPECT_TRUE(layer.GetItem(0)->GetSelected());
}

// A repaint draws unchanged shapes from the coverage their last drawing kept. Seeded random
// changes of the shapes, the view mapping, the bitmap and the playback cache, each followed by a
// repaint compared with the same drawing made with every kept coverage thrown away (the view's
// buffer too), and what playback shows compared with playback set up from scratch.
namespace {

using SequenceCheck::TFailure;
using SequenceCheck::TStep;

enum TRepaintOp {
    opMove,
    opPen,
    opFill,
    opColour,
    opZoom,
    opShift,
    opTurn,
    opResize,
    opClip,
    opSelect,
    opLiveDraw,
    opPlayback,
    opRepaintOpCount
};
const std::vector<const char*> RepaintOpNames = {"opMove", "opPen",    "opFill",     "opColour",
                                                 "opZoom", "opShift",  "opTurn",     "opResize",
                                                 "opClip", "opSelect", "opLiveDraw", "opPlayback"};

struct TRepaintScene {
    TLayerCollection View;
    TControlLayer Control{&View};
    std::vector<TGraphicBase*> Shapes;
    QSize Size{160, 120};
    QRect Clip;
    bool LiveDraw = true;

    TRepaintScene() {
        TLayer* layer = Control.GetCurrentLayer();
        for (int i = 0; i < 8; ++i) {
            const QPoint a(8 + (i % 4) * 28, 8 + (i / 4) * 40), b = a + QPoint(22 + i, 30 - i);
            std::unique_ptr<TGraphicBase> shape;
            if (i % 2) {
                auto rect = std::make_unique<TRectangle>(&View);
                rect->SetBounds({a.x() * 65536, a.y() * 65536, b.x() * 65536, b.y() * 65536});
                shape = std::move(rect);
            } else {
                auto ellipse = std::make_unique<TEllipse>(&View);
                SetEllipseBounds(*ellipse, a, b);
                shape = std::move(ellipse);
            }
            shape->SetSelected(false);
            shape->SetFilled(i % 3 != 0);
            shape->SetBrushColor(0x2080F0u + uint32_t(i) * 0x101010u);
            shape->SetPenColor(0xF08020u);
            shape->UpdateTransformation();
            Shapes.push_back(layer->GetItem(layer->Add(std::move(shape))));
        }
    }
    void Forget() {
        for (TGraphicBase* s : Shapes)
            s->Graphics->LiveMemo.Valid = false;
    }
    TBitmap32 Paint() {
        TBitmap32 b(Size.width(), Size.height(), 0xFF102030u);
        if (!Clip.isNull()) b.SetClipRect(Clip);
        Control.Paint(b);
        return b;
    }
    // What playback shows: the shapes drawn from their playback cache, with a mask applied.
    TBitmap32 Playback() {
        TBitmap32 target(Size.width(), Size.height(), 0);
        TBitmap32 mask(Size.width(), Size.height(), 0x80FFFFFFu);
        Control.SetCached(true, &target);
        for (TGraphicBase* s : Shapes)
            s->SetMask(&mask);
        TBitmap32 shown(Size.width(), Size.height(), 0xFF102030u);
        Control.Paint(shown);
        Control.SetCached(false, &target);
        Control.SetLiveDraw(LiveDraw);
        return shown;
    }
};

TFailure RunRepaintSequence(const std::vector<TStep>& steps) {
    TRepaintScene scene;
    scene.Paint();
    for (size_t i = 0; i < steps.size(); ++i) {
        const TStep& st = steps[i];
        TGraphicBase* shape = scene.Shapes[st.A % scene.Shapes.size()];
        switch (st.Op) {
        case opMove:
            shape->MoveBy(float(int(st.B % 21) - 10) / 2, float(int(st.C % 21) - 10) / 3);
            break;
        case opPen:
            shape->SetPenWidth(TFixed(st.B % 5) * 32768);
            break;
        case opFill:
            shape->SetFilled(!shape->GetFilled());
            break;
        case opColour:
            shape->SetBrushColor(st.B & 0xFFFFFF);
            shape->SetPenColor(st.C & 0xFFFFFF);
            break;
        case opZoom:
            scene.View.ScaleX = scene.View.ScaleY = float(1 + st.B % 6) / 2;
            break;
        case opShift:
            scene.View.ShiftX = float(int(st.B % 41) - 20) / 4;
            scene.View.ShiftY = float(int(st.C % 41) - 20);
            break;
        case opTurn:
            shape->SetAngle(float(st.B % 360));
            break;
        case opResize:
            scene.Size = QSize(80 + int(st.B % 160), 60 + int(st.C % 120));
            break;
        case opClip:
            scene.Clip =
                st.B % 3 == 0 ? QRect() : QRect(int(st.B % 50), int(st.C % 40), int(20 + st.D % 100), 50);
            break;
        case opSelect:
            shape->SetSelected(!shape->GetSelected());
            break;
        case opLiveDraw:
            scene.LiveDraw = !scene.LiveDraw;
            scene.Control.SetLiveDraw(scene.LiveDraw);
            break;
        case opPlayback: {
            // Playing twice: the second set-up starts from the cache the first one masked.
            scene.Playback();
            const TBitmap32 kept = scene.Playback();
            scene.Forget();
            if (!(scene.Playback() == kept)) return {true, i, "playback shows a stale picture"};
            break;
        }
        default:
            break;
        }
        const TBitmap32 kept = scene.Paint();
        scene.Forget();
        const TBitmap32 fresh = scene.Paint();
        if (!(kept == fresh)) return {true, i, "the repaint shows a stale picture"};
        // The view's buffer goes through the same drawing, from what the last paint kept.
        if (scene.Clip.isNull()) {
            QImage buffer(scene.Size, QImage::Format_RGB32);
            buffer.fill(0xFF102030u);
            static_cast<TImgViewLayer&>(scene.Control).Paint(buffer, QTransform());
            for (int y = 0; y < fresh.Height(); ++y)
                for (int x = 0; x < fresh.Width(); ++x)
                    if (buffer.pixel(x, y) != (fresh.Pixel(x, y) | 0xFF000000u))
                        return {true, i, "the view's buffer differs"};
        }
    }
    return {};
}

} // namespace

TEST(LayerDrawingTest, RepaintsFollowEveryChangeOfShapesViewAndBitmap) {
    const std::vector<int> weights = {4, 2, 2, 1, 3, 2, 2, 1, 1, 1, 1, 1};
    ASSERT_EQ(weights.size(), size_t(opRepaintOpCount));
    const SequenceCheck::TPlan plan = SequenceCheck::Plan({1, 2, 3}, 120);
    EXPECT_EQ(SequenceCheck::RunPlan(plan, weights, RunRepaintSequence, RepaintOpNames), "");
}
