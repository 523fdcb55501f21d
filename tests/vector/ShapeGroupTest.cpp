#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ShapeTestUtil.h"
#include "platform/Errors.h"
#include "platform/Polygons.h"
#include "support/CoverageRows.h"
#include "studio/vector/FontGraphic.h"
#include "studio/vector/GraphicBaseFactory.h"
#include "studio/vector/GraphicGroup.h"

using namespace shapetest;

namespace {

TFixedRect FR(double l, double t, double r, double b) {
    return {Fixed(l), Fixed(t), Fixed(r), Fixed(b)};
}

std::unique_ptr<TRectangle> Rect(double l, double t, double r, double b) {
    auto rect = std::make_unique<TRectangle>();
    rect->SetBounds(FR(l, t, r, b));
    rect->SetSelected(false);
    return rect;
}

// A legacy rectangle record: five corners in 1/100 pixel.
Bytes LegacyRect(int l, int t, int r, int b) {
    Bytes out = Header(tcRectangle).i32(5);
    for (auto [x, y] : {std::pair{l, t}, {r, t}, {r, b}, {l, b}, {l, t}})
        out.i32(x * 100).i32(y * 100);
    return out;
}

// A version-6 rectangle record of size w × h at (px, py).
Bytes NewRect(float px, float py, int w, int h) {
    Bytes out = Header(tcRectangle).add(CommonPart(px, py, w / 2.f, h / 2.f, float(w), float(h))).i32(5);
    for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}})
        out.i32(x << 16).i32(y << 16);
    return out;
}

std::unique_ptr<TGraphicBase> ReadRecord(const Bytes& record, bool newForm) {
    TMemoryStream in = Stream(record);
    TShapeHeader h;
    h.Read(in);
    auto shape = TGraphicBaseFactory::CreateGraphic(h, in, newForm, nullptr);
    EXPECT_EQ(in.Remaining(), 0);
    return shape;
}

TFixedRect Bounds(TGraphicBase& s) {
    TFixedRect b;
    s.GetBounds(b);
    return b;
}

// The path point types of one closed outline of n points.
std::vector<uint8_t> ClosedTypes(size_t n) {
    std::vector<uint8_t> types(n, 2);
    types.front() = 6;
    types.back() = 3;
    return types;
}

// A filled legacy text record of one closed outline through the canvas points.
Bytes LegacyText(const std::vector<QPoint>& points) {
    Bytes out = Header(tcFontGraphic, 65536, 1).i32(int32_t(points.size()));
    for (const QPoint& p : points)
        out.i32(p.x() * 100).i32(p.y() * 100);
    out.i32(int32_t(points.size()));
    for (uint8_t t : ClosedTypes(points.size()))
        out.u8(t);
    return out.i32(0);
}

// The pixels of a bitmap, row by row.
std::vector<TColor32> Pixels(const TBitmap32& b) {
    std::vector<TColor32> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out.push_back(b.Pixel(x, y));
    return out;
}

} // namespace

TEST(ShapeGroupTest, EmptyGroupHasNoAreaAndLeavesBoundsAlone) {
    TGroup group;
    EXPECT_EQ(group.GetTypeCode(), tcGroup);
    TFixedRect b = FR(1, 2, 3, 4);
    group.GetBounds(b);
    EXPECT_EQ(b, FR(1, 2, 3, 4));
    QRect box(5, 6, 7, 8);
    group.GetRegionBox(box);
    EXPECT_EQ(box, QRect(5, 6, 7, 8));
    EXPECT_TRUE(group.CreateRegion().isEmpty());
    EXPECT_FALSE(group.HitTest(0, 0));
    EXPECT_FALSE(group.IntersectsRect(QRect(-100, -100, 200, 200)));
    group.AddChild(nullptr);
    EXPECT_EQ(group.GetChildCount(), 0);
}

TEST(ShapeGroupTest, LegacyGroupIsPlacedAtItsMembersBox) {
    const Bytes record =
        Header(tcGroup).i32(2).add(LegacyRect(10, 10, 20, 20)).add(LegacyRect(50, 30, 60, 40));
    auto shape = ReadRecord(record, false);
    auto* group = dynamic_cast<TGroup*>(shape.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetChildCount(), 2);
    EXPECT_EQ(group->Position, (TSinglePoint{10, 10}));
    EXPECT_EQ(group->Width, 50);
    EXPECT_EQ(group->Height, 30);
    EXPECT_EQ(group->Pivot, (TSinglePoint{25, 15}));
    EXPECT_EQ(group->GetChild(0)->Position, (TSinglePoint{0, 0}));
    EXPECT_EQ(group->GetChild(1)->Position, (TSinglePoint{40, 20}));

    // The members stay where they were on the canvas.
    EXPECT_EQ(Bounds(*group->GetChild(1)), FR(50, 30, 60, 40));
    EXPECT_EQ(Bounds(*group), FR(10, 10, 60, 40));
    EXPECT_TRUE(group->HitTest(55, 35));
    EXPECT_TRUE(group->HitTest(15, 15));
    EXPECT_FALSE(group->HitTest(35, 25));
    TBitmap32 bmp(70, 50, clBlack32);
    group->SetSelected(false);
    group->DrawWithState(&bmp);
    EXPECT_GT(RedComponent(bmp.Pixel(55, 30)), 100);
    EXPECT_GT(RedComponent(bmp.Pixel(10, 15)), 100);
    EXPECT_EQ(bmp.Pixel(35, 25), clBlack32);

    // Written back: the group's legacy header, the count, then each member at its canvas place.
    TMemoryStream out;
    group->SaveOldRecord(out);
    const std::vector<uint8_t> head = Header(tcGroup, 1).i32(2).add(Header(tcRectangle, 1)).i32(5).v;
    ASSERT_GT(out.Data().size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), out.Data().begin()));
    out.SetPosition(0);
    TShapeHeader h;
    h.Read(out);
    auto again = TGraphicBaseFactory::CreateGraphic(h, out, false, nullptr);
    ASSERT_NE(again, nullptr);
    const TFixedRect b = Bounds(*again);
    EXPECT_NEAR(FixedToFloat(b.Left), 10, 0.02);
    EXPECT_NEAR(FixedToFloat(b.Bottom), 40, 0.02);
}

TEST(ShapeGroupTest, VersionSixRecordsNestAndWriteBackUnchanged) {
    // A group at (100, 50) holding a 10 × 4 rectangle at (0, 0) and a group at (20, 10) that holds
    // a 6 × 6 rectangle at (1, 2).
    const Bytes inner = Header(tcGroup).add(CommonPart(20, 10, 3, 3, 6, 6)).i32(1).add(NewRect(1, 2, 6, 6));
    const Bytes record =
        Header(tcGroup).add(CommonPart(100, 50, 15, 10, 30, 20)).i32(2).add(NewRect(0, 0, 10, 4)).add(inner);
    auto shape = ReadRecord(record, true);
    auto* group = dynamic_cast<TGroup*>(shape.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetChildCount(), 2);
    auto* nested = dynamic_cast<TGroup*>(group->GetChild(1));
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->GetChildCount(), 1);
    EXPECT_NE(dynamic_cast<TRectangle*>(nested->GetChild(0)), nullptr);

    // Transformations compose: own placement, then each enclosing group's.
    EXPECT_EQ(Bounds(*group->GetChild(0)), FR(100, 50, 110, 54));
    EXPECT_EQ(Bounds(*nested), FR(121, 62, 127, 68));
    EXPECT_EQ(Bounds(*group), FR(100, 50, 127, 68));
    EXPECT_TRUE(group->HitTest(124, 65));
    EXPECT_TRUE(group->IntersectsRect(QRect(122, 63, 2, 2))); // wholly inside a member
    EXPECT_FALSE(group->IntersectsRect(QRect(112, 56, 5, 5)));
    TArrayOfArrayOfFixedPoint polygon{{}, {}, {}};
    group->AddToPolygon(polygon);
    EXPECT_EQ(polygon.size(), 2u);

    TMemoryStream out;
    group->SaveToStream(out);
    EXPECT_EQ(out.Data(), record.v);
}

TEST(ShapeGroupTest, BadMemberCountsAndNestingAreRefused) {
    const Bytes base = Header(tcGroup).add(CommonPart(0, 0, 0, 0, 1, 1));
    for (int32_t n : {-1, 2, 1000000000}) {
        SCOPED_TRACE(n);
        TMemoryStream in = Stream(Bytes(base).i32(n).add(NewRect(0, 0, 2, 2)));
        TShapeHeader h;
        h.Read(in);
        EXPECT_THROW(TGraphicBaseFactory::CreateGraphic(h, in, true, nullptr), EVexoError);
    }
    {
        TMemoryStream in = Stream(Header(tcGroup).i32(1 << 30).i32(0));
        TShapeHeader h;
        h.Read(in);
        EXPECT_THROW(TGraphicBaseFactory::CreateGraphic(h, in, false, nullptr), EFormatError);
    }

    // A member of no shape class cannot be skipped: the record is refused rather than misread.
    for (uint8_t code : {uint8_t(13), uint8_t(tcProjectiveGroup)}) {
        TMemoryStream in = Stream(Bytes(base).i32(2).add(Header(code)).i32(0).add(NewRect(0, 0, 2, 2)));
        TShapeHeader h;
        h.Read(in);
        EXPECT_THROW(TGraphicBaseFactory::CreateGraphic(h, in, true, nullptr), EFormatError);
    }

    // Groups inside groups: a modest depth reads, an absurd one is refused in both forms.
    auto nestedRecord = [&](int depth, bool newForm) {
        Bytes r = newForm ? NewRect(0, 0, 2, 2) : LegacyRect(0, 0, 2, 2);
        for (int i = 0; i < depth; ++i)
            r = (newForm ? Bytes(base) : Header(tcGroup)).i32(1).add(r);
        return r;
    };
    for (bool newForm : {true, false}) {
        SCOPED_TRACE(newForm);
        auto ok = ReadRecord(nestedRecord(MaxGroupNesting, newForm), newForm);
        EXPECT_EQ(Bounds(*ok), FR(0, 0, 2, 2));
        TMemoryStream in = Stream(nestedRecord(1000, newForm));
        TShapeHeader h;
        h.Read(in);
        EXPECT_THROW(TGraphicBaseFactory::CreateGraphic(h, in, newForm, nullptr), EFormatError);
        // The failure leaves nothing behind: a fresh read still works.
        EXPECT_NE(ReadRecord(nestedRecord(3, newForm), newForm), nullptr);
    }
}

// Legacy groups nested one inside the other, each level holding the next and a text or rectangle
// of its own (seeded places and outlines): every group takes the box of all it holds (a text's
// the box of its outline's area) and draws the pixels of the same shapes read one by one; each
// outline's area is found once however deep it lies (the file's budget of that work shows it),
// not once more for every level above it.
TEST(ShapeGroupTest, NestedLegacyGroupsTakeTheirMembersBoxesFindingEachAreaOnce) {
    std::mt19937 random(43);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const int depth = 8 + round * 6;
        std::vector<Bytes> leaves;
        std::vector<TFixedRect> boxes;
        int64_t areaWork = 0;
        for (int level = 0; level < depth; ++level) {
            const int x = int(random() % 90), y = int(random() % 60);
            if (level % 3 == 2) {
                leaves.push_back(LegacyRect(x, y, x + 3 + int(random() % 20), y + 3 + int(random() % 20)));
                boxes.push_back(Bounds(*ReadRecord(leaves.back(), false)));
                continue;
            }
            std::vector<QPoint> outline;
            for (int k = 0, n = 3 + int(random() % 9); k < n; ++k)
                outline.push_back(QPoint(x + int(random() % 30), y + int(random() % 30)));
            leaves.push_back(LegacyText(outline));
            const QRect area = TFontGraphic::PathRegionBox(outline, ClosedTypes(outline.size()));
            boxes.push_back(area.isEmpty() ? TFixedRect{}
                                           : FR(area.left(), area.top(), area.left() + area.width(),
                                                area.top() + area.height()));
            TFontGraphic::TReadBudget budget;
            ReadRecord(leaves.back(), false);
            areaWork += TFontGraphic::TReadBudget::MaxFileRows - budget.Left;
        }
        // Level 0 is the outermost group; its own shape comes after the group it holds, so the
        // innermost shape is drawn first.
        Bytes nest = Header(tcGroup).i32(1).add(leaves.back());
        for (int level = depth - 2; level >= 0; --level)
            nest = Header(tcGroup).i32(2).add(nest).add(leaves[size_t(level)]);
        TBitmap32 expected(128, 96, clBlack32);
        for (auto leaf = leaves.rbegin(); leaf != leaves.rend(); ++leaf) {
            auto shape = ReadRecord(*leaf, false);
            shape->SetSelected(false);
            shape->DrawWithState(&expected);
        }

        // A group's box: its first member's, extended by each later member's that is not empty.
        std::vector<TFixedRect> groupBoxes(static_cast<size_t>(depth), TFixedRect{});
        groupBoxes.back() = boxes.back();
        for (int level = depth - 2; level >= 0; --level) {
            TFixedRect box = groupBoxes[size_t(level) + 1];
            const TFixedRect& own = boxes[size_t(level)];
            if (own.Right > own.Left && own.Bottom > own.Top)
                box = {std::min(box.Left, own.Left), std::min(box.Top, own.Top),
                       std::max(box.Right, own.Right), std::max(box.Bottom, own.Bottom)};
            groupBoxes[size_t(level)] = box;
        }

        TFontGraphic::TReadBudget budget;
        auto outer = ReadRecord(nest, false);
        EXPECT_EQ(TFontGraphic::TReadBudget::MaxFileRows - budget.Left, areaWork);
        TGraphicBase* group = outer.get();
        for (int level = 0; level < depth; ++level) {
            const TFixedRect box = groupBoxes[size_t(level)];
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(Bounds(*group), box) << level;
            // A member's position is its offset from its group's.
            auto corner = [](const TFixedRect& r) {
                return TSinglePoint{float(FixedToFloat(r.Left)), float(FixedToFloat(r.Top))};
            };
            const TSinglePoint at = corner(box),
                               from = level > 0 ? corner(groupBoxes[size_t(level) - 1]) : TSinglePoint{};
            EXPECT_EQ(group->Position, (TSinglePoint{at.X - from.X, at.Y - from.Y})) << level;
            EXPECT_EQ(group->Width, TGraphicBase::SizeOfFixedRect(box).X) << level;
            auto* g = dynamic_cast<TGroup*>(group);
            group = g && g->GetChildCount() > 0 ? g->GetChild(0) : nullptr;
            if (!dynamic_cast<TGroup*>(group)) break;
        }
        TBitmap32 drawn(128, 96, clBlack32);
        outer->SetSelected(false);
        outer->DrawWithState(&drawn);
        EXPECT_EQ(Pixels(drawn), Pixels(expected));
    }
}

TEST(ShapeGroupTest, SettingsPassToMembersAndClonesCopyThem) {
    TGroup outer;
    outer.AddChild(Rect(0, 0, 10, 10));
    auto inner = std::make_unique<TGroup>();
    inner->AddChild(Rect(20, 0, 30, 10));
    TGroup* innerRaw = inner.get();
    outer.AddChild(std::move(inner));
    outer.SetPenColor(0x123456);
    outer.SetGridRow(4);
    EXPECT_EQ(outer.GetChild(0)->GetPenColor(), 0x123456u);
    EXPECT_EQ(innerRaw->GetChild(0)->GetPenColor(), 0x123456u);
    EXPECT_EQ(innerRaw->GetChild(0)->GetGridRow(), 4);

    outer.SetDataLayer(3);
    outer.GetChild(0)->SetDataLayer(5);
    outer.DataLayerDeleted(1);
    EXPECT_EQ(outer.GetDataLayer(), 3);
    EXPECT_EQ(outer.GetChild(0)->GetDataLayer(), 4);
    EXPECT_EQ(innerRaw->GetChild(0)->GetDataLayer(), 2);

    TLayerCollection view;
    outer.LayerCollection = &view;
    auto copy = outer.Clone();
    auto* group = dynamic_cast<TGroup*>(copy.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetChildCount(), 2);
    EXPECT_NE(group->GetChild(0), outer.GetChild(0));
    EXPECT_NE(group->GetChild(1), outer.GetChild(1));
    auto* innerCopy = dynamic_cast<TGroup*>(group->GetChild(1));
    ASSERT_NE(innerCopy, nullptr);
    EXPECT_NE(innerCopy->GetChild(0), innerRaw->GetChild(0));
    EXPECT_EQ(group->GetChild(0)->LayerCollection, &view);
    EXPECT_EQ(Bounds(*group), FR(0, 0, 30, 10));

    // Ungrouping hands the members over.
    auto members = outer.ReleaseChildren();
    EXPECT_EQ(members.size(), 2u);
    EXPECT_EQ(outer.GetChildCount(), 0);
}

TEST(ShapeGroupTest, GroupTransformationMovesItsMembers) {
    TGroup group;
    group.AddChild(Rect(0, 0, 10, 10));
    group.SetPosition({100, 100});
    group.SetScale({2, 2});
    group.UpdateTransformation();
    EXPECT_EQ(Bounds(group), FR(100, 100, 120, 120));
    TLayerCollection view{1, 1, 5, 7};
    group.LayerCollection = &view;
    group.GetChild(0)->LayerCollection = &view;
    group.UpdateTransformation();
    EXPECT_EQ(group.Transformation.Transform({0, 0}).X, 105);
    EXPECT_TRUE(group.HitTest(110, 112));
    EXPECT_FALSE(group.HitTest(103, 103));

    // Normalize makes the group the members' canvas box with a plain placement.
    group.Normalize();
    EXPECT_EQ(group.Scale, (TSinglePoint{1, 1}));
    EXPECT_EQ(group.Position, (TSinglePoint{100, 100}));
    EXPECT_EQ(group.Width, 20);
}

TEST(ShapeProjectiveGroupTest, ProjectionMapsTheRectangleOntoTheCorners) {
    TProjectiveTransformation p;
    p.SrcRect = {0, 0, 100, 50};
    p.X0 = 10, p.Y0 = 10, p.X1 = 200, p.Y1 = 30, p.X2 = 180, p.Y2 = 150, p.X3 = 0, p.Y3 = 90;
    const TFloatPoint src[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    const TFloatPoint dst[4] = {{10, 10}, {200, 30}, {180, 150}, {0, 90}};
    for (int i = 0; i < 4; ++i) {
        const TFloatPoint d = p.Transform(src[i]);
        EXPECT_NEAR(d.X, dst[i].X, 1e-6);
        EXPECT_NEAR(d.Y, dst[i].Y, 1e-6);
    }
    const TFloatPoint back = p.ReverseTransform(p.Transform({37, 21}));
    EXPECT_NEAR(back.X, 37, 1e-6);
    EXPECT_NEAR(back.Y, 21, 1e-6);

    // Degenerate set-ups give a point, never NaN.
    TProjectiveTransformation flat;
    flat.SrcRect = {0, 0, 0, 10};
    EXPECT_EQ(flat.Transform({5, 5}).X, 0);
    flat.SrcRect = {0, 0, 10, 10};
    const TFloatPoint r = flat.ReverseTransform({3, 3}); // all corners in one point
    EXPECT_FALSE(std::isnan(r.X));
}

TEST(ShapeProjectiveGroupTest, WrapKeepsMembersInPlaceUntilTheCornersMove) {
    TProjectiveGroup wrapper;
    EXPECT_EQ(wrapper.GetTypeCode(), tcProjectiveGroup);
    std::vector<std::unique_ptr<TGraphicBase>> shapes;
    shapes.push_back(Rect(10, 20, 30, 40));
    shapes.push_back(Rect(50, 20, 60, 30));
    shapes[1]->SetSelected(true);
    wrapper.Wrap(std::move(shapes));
    ASSERT_EQ(wrapper.GetMemberCount(), 2);
    EXPECT_EQ(wrapper.Origin, (TSinglePoint{10, 20}));
    EXPECT_EQ(wrapper.GetMember(0)->Position, (TSinglePoint{0, 0}));
    EXPECT_FALSE(wrapper.GetMember(1)->GetSelected());
    EXPECT_EQ(wrapper.GetMember(1)->ParentTransformation, wrapper.Projection.get());
    EXPECT_EQ(wrapper.Projection->SrcRect.Right, 50);
    EXPECT_EQ(wrapper.Projection->X2, 60);
    EXPECT_EQ(Bounds(*wrapper.GetMember(0)), FR(10, 20, 30, 40));
    EXPECT_EQ(Bounds(*wrapper.GetMember(1)), FR(50, 20, 60, 30));

    // Never hit, no bounds, region box untouched.
    EXPECT_FALSE(wrapper.HitTest(15, 25));
    TFixedRect b = FR(1, 1, 2, 2);
    wrapper.GetBounds(b);
    EXPECT_EQ(b, TFixedRect{});
    QRect box(1, 2, 3, 4);
    wrapper.GetRegionBox(box);
    EXPECT_EQ(box, QRect(1, 2, 3, 4));
    // Only the designer's undo records copy a wrapper: whole, members and corners.
    const std::unique_ptr<TGraphicBase> copy = wrapper.Clone();
    auto* copied = dynamic_cast<TProjectiveGroup*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetMemberCount(), wrapper.GetMemberCount());
    EXPECT_EQ(copied->Projection->X2, wrapper.Projection->X2);

    // Selected: four white corner squares (right and bottom edges excluded), no box handles.
    TBitmap32 bmp(80, 60, clBlack32);
    wrapper.SetSelected(true);
    wrapper.DrawWithState(&bmp);
    EXPECT_EQ(bmp.Pixel(7, 17), 0xFFFFFFFFu);
    EXPECT_EQ(bmp.Pixel(12, 22), 0xFFFFFFFFu);
    EXPECT_EQ(bmp.Pixel(13, 22), clBlack32);
    EXPECT_EQ(bmp.Pixel(57, 37), 0xFFFFFFFFu);
    EXPECT_EQ(bmp.Pixel(35, 17), clBlack32);         // no handle at the top edge's middle
    EXPECT_GT(RedComponent(bmp.Pixel(20, 40)), 100); // a member's bottom edge

    // Stretching the right-hand corners to twice the width doubles the members' places.
    wrapper.SetCorners({10, 20, 110, 40});
    wrapper.BindMembers();
    EXPECT_EQ(Bounds(*wrapper.GetMember(1)), FR(90, 20, 110, 30));

    auto back = wrapper.ReleaseMembers();
    EXPECT_EQ(back.size(), 2u);
    EXPECT_EQ(wrapper.GetMemberCount(), 0);
    wrapper.Wrap({});
    EXPECT_EQ(wrapper.GetMemberCount(), 0);
}

TEST(ShapeGroupTest, CachingDrawsEveryMemberOnceAndSetsItsCache) {
    TGroup group;
    group.SetSelected(false);
    group.AddChild(Rect(2, 2, 8, 8));
    group.AddChild(Rect(12, 2, 18, 8));
    group.UpdateTransformation();
    TBitmap32 bmp(20, 10, clBlack32);
    group.SetCached(true, &bmp);
    EXPECT_TRUE(group.Graphics->UseCache);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(group.GetChild(i)->Graphics->UseCache);
    EXPECT_GT(RedComponent(bmp.Pixel(2, 5)), 100);
    EXPECT_GT(RedComponent(bmp.Pixel(12, 5)), 100);
    EXPECT_EQ(GreenComponent(bmp.Pixel(12, 5)), 0);
    group.SetCached(false, &bmp);
    EXPECT_FALSE(group.GetChild(1)->Graphics->UseCache);

    // Nested groups too: a text 12 groups deep is rasterised once (as the work taken from the
    // pass's budget shows), not once for every group above it, and keeps the same cache.
    const Bytes text = LegacyText({{3, 1}, {17, 4}, {9, 9}});
    Bytes nest = text;
    for (int level = 0; level < 12; ++level)
        nest = Header(tcGroup).i32(1).add(nest);
    auto alone = ReadRecord(text, false);
    auto nested = ReadRecord(nest, false);
    int64_t once = 0;
    std::vector<std::vector<uint8_t>> cache;
    auto cached = [](const TGraphicBase& shape) {
        return CoverageRows(shape.Graphics->Cache->Fill.Runs).Coverage;
    };
    for (TGraphicBase* shape : {alone.get(), nested.get()}) {
        TBitmap32 canvas(20, 10, clBlack32);
        shape->SetSelected(false);
        TRasterBudget pass(TRasterBudget::MaxPassWork);
        DrawAndSetCached(*shape, true, &canvas);
        const int64_t taken = TRasterBudget::MaxPassWork - TRasterBudget::Left();
        if (shape == alone.get()) {
            once = taken;
            cache = cached(*shape);
            continue;
        }
        EXPECT_EQ(taken, once);
        TGraphicBase* leaf = shape;
        while (auto* g = dynamic_cast<TGroup*>(leaf))
            leaf = g->GetChild(0);
        EXPECT_TRUE(leaf->Graphics->UseCache);
        EXPECT_EQ(cached(*leaf), cache);
    }
    EXPECT_GT(once, 0);
}

TEST(ShapeGroupTest, NormalizeAfterAPerspectiveKeepsTheBakedPlaces) {
    auto group = std::make_unique<TGroup>();
    group->AddChild(Rect(0, 0, 10, 10));
    group->AddChild(Rect(20, 10, 30, 20));
    group->SetPosition({10, 20});
    group->UpdateTransformation();
    ASSERT_EQ(Bounds(*group), FR(10, 20, 40, 40));
    TGroup* raw = group.get();

    TProjectiveGroup wrapper;
    std::vector<std::unique_ptr<TGraphicBase>> shapes;
    shapes.push_back(std::move(group));
    wrapper.Wrap(std::move(shapes));
    EXPECT_EQ(Bounds(*raw), FR(10, 20, 40, 40));
    wrapper.SetCorners({10, 20, 70, 40}); // twice as wide
    wrapper.BindMembers();
    EXPECT_EQ(Bounds(*raw), FR(10, 20, 70, 40));

    // Baking the projection in: the group becomes the stretched members' box.
    raw->Normalize();
    raw->SetParent(nullptr);
    raw->UpdateTransformation();
    EXPECT_EQ(raw->Position, (TSinglePoint{10, 20}));
    EXPECT_EQ(raw->Width, 60);
    EXPECT_EQ(raw->Height, 20);
    EXPECT_EQ(Bounds(*raw->GetChild(1)), FR(50, 30, 70, 40));
    EXPECT_EQ(Bounds(*raw), FR(10, 20, 70, 40));
    auto back = wrapper.ReleaseMembers();
    EXPECT_EQ(back.size(), 1u);
}
