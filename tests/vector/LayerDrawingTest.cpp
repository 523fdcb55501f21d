#include <gtest/gtest.h>

#include <QImage>

#include "ShapeTestUtil.h"
#include "support/SequenceCheck.h"
#include "platform/Errors.h"
#include "studio/vector/GraphicBaseFactory.h"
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
    ASSERT_FALSE(clipped->Graphics->CachedRows.empty());
    for (size_t k = 0; k < clipped->Graphics->CachedRows.size(); ++k) {
        const QPoint start = clipped->Graphics->CachedRows[k];
        EXPECT_TRUE(QRect(9, 9, 12, 12).contains(start)) << start.x() << "," << start.y();
        EXPECT_LE(start.x() + int(clipped->Graphics->CachedCoverage[k].size()), 21);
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
