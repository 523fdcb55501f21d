/*
 * Checks the program's built-in cursor table. Numbers 247 to 398 each have a group of one or two
 * images, except the listed gaps. LoadProgramCursor picks one image from a group, and
 * InitProgramCursors registers the groups as screen cursors on its first call only. Images are
 * compared after conversion to one 32-bit format so that equality reflects pixels.
 */
#include <gtest/gtest.h>

#include <QPixmap>

#include <set>

#include "studio/vector/ProgramCursors.h"

namespace {

// The numbers that have no cursor of the program.
const std::set<int> Gaps = {257, 267, 289, 300, 311, 312, 314, 331, 332, 336, 340, 359,
                            360, 361, 366, 370, 372, 373, 375, 376, 377, 378, 379, 388};

// Converts to ARGB32 so comparisons and pixel reads see the same layout whatever format the stored
// image has.
QImage Argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The 152 numbers in range minus the 24 gaps leave 128 groups, and ProgramCursorIds must list them
// in ascending order.
TEST(ProgramCursorsTest, EveryNumberFrom247To398ExceptTheGapsHasAGroup) {
    std::vector<int> expected;
    for (int id = 247; id <= 398; ++id) {
        if (Gaps.count(id)) {
            EXPECT_EQ(FindCursorGroup(id), nullptr) << id;
            continue;
        }
        expected.push_back(id);
        const TCursorGroup* group = FindCursorGroup(id);
        ASSERT_NE(group, nullptr) << id;
        ASSERT_GE(group->Images.size(), 1u) << id;
        EXPECT_LE(group->Images.size(), 2u) << id;
        for (const TCursorImage& image : group->Images) {
            EXPECT_FALSE(image.Image.isNull()) << id;
            // Each hot spot must fall inside its image.
            EXPECT_TRUE(image.Image.rect().contains(image.HotSpot)) << id;
        }
    }
    EXPECT_EQ(ProgramCursorIds(), expected);
    EXPECT_EQ(expected.size(), 128u);
    // Numbers just outside the range, and zero or negative ones, find no group.
    for (int id : {246, 399, 0, -1})
        EXPECT_EQ(FindCursorGroup(id), nullptr) << id;
}

// In group 342 the first image is two-level: each pixel is fully transparent, or fully opaque
// black or white. The second image must hold a partial alpha, or an opaque pixel whose red and
// blue differ.
TEST(ProgramCursorsTest, PlainPictureIsBlackAndWhiteAndTheSecondIsRicher) {
    const TCursorGroup* group = FindCursorGroup(342);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Images.size(), 2u);
    const QImage plain = Argb(group->Images[0].Image);
    bool plainHasFigure = false, richHasColourOrAlpha = false;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb p = plain.pixel(x, y);
            EXPECT_TRUE(qAlpha(p) == 0 || qAlpha(p) == 255);
            if (qAlpha(p) == 255) {
                plainHasFigure = true;
                EXPECT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
            }
        }
    const QImage rich = Argb(group->Images[1].Image);
    for (int y = 0; y < rich.height(); ++y)
        for (int x = 0; x < rich.width(); ++x) {
            const QRgb p = rich.pixel(x, y);
            // Grey pixels have equal channels, so red differing from blue marks colour.
            if ((qAlpha(p) > 0 && qAlpha(p) < 255) || (qAlpha(p) == 255 && qRed(p) != qBlue(p)))
                richHasColourOrAlpha = true;
        }
    EXPECT_TRUE(plainHasFigure);
    EXPECT_TRUE(richHasColourOrAlpha);
}

// The second image is returned only when it is asked for and the group has one. Group 247, with
// one image, gives its first image either way, and a gap or an unknown number gives no cursor.
TEST(ProgramCursorsTest, LoadTakesTheSecondPictureOnlyWhenAskedAndPresent) {
    const TCursorGroup* two = FindCursorGroup(383);
    const TCursorGroup* one = FindCursorGroup(247);
    ASSERT_EQ(two->Images.size(), 2u);
    ASSERT_EQ(one->Images.size(), 1u);
    struct Case {
        int Id;
        bool PreferSecond;
        const TCursorImage& Expected;
    } cases[] = {
        {383, true, two->Images[1]},
        {383, false, two->Images[0]},
        {247, true, one->Images[0]},
        {247, false, one->Images[0]},
    };
    for (const Case& c : cases) {
        const std::optional<QCursor> cursor = LoadProgramCursor(c.Id, c.PreferSecond);
        ASSERT_TRUE(cursor) << c.Id;
        EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor->hotSpot(), c.Expected.HotSpot) << c.Id;
        EXPECT_EQ(Argb(cursor->pixmap().toImage()), Argb(c.Expected.Image)) << c.Id << " " << c.PreferSecond;
    }
    EXPECT_FALSE(LoadProgramCursor(257, true));
    EXPECT_FALSE(LoadProgramCursor(1000, false));
}

TEST(ProgramCursorsTest, RegistrationMakesEveryProgramCursorAScreenCursorOnce) {
    // This holds only if nothing earlier in the process has registered the cursors.
    EXPECT_FALSE(HasScreenCursor(342));
    InitProgramCursors();
    EXPECT_TRUE(HasScreenCursor(342));
    EXPECT_TRUE(HasScreenCursor(347));
    EXPECT_EQ(ScreenCursor(347).shape(), Qt::BitmapCursor);
    for (int id : ProgramCursorIds())
        EXPECT_TRUE(HasScreenCursor(id)) << id;
    // A missing group leaves its screen cursor at the default.
    for (int id : Gaps) {
        EXPECT_FALSE(HasScreenCursor(id)) << id;
        EXPECT_EQ(ScreenCursor(id).shape(), Qt::ArrowCursor) << id;
    }
    // The second picture is the one registered where it exists.
    EXPECT_EQ(Argb(ScreenCursor(342).pixmap().toImage()), Argb(FindCursorGroup(342)->Images[1].Image));

    // Only the first start registers; a later one leaves the cursors as they were set.
    SetScreenCursor(342, QCursor(Qt::CrossCursor));
    // A second InitProgramCursors keeps the cursor set by hand just before it, which shows
    // registration happened once.
    InitProgramCursors();
    EXPECT_EQ(ScreenCursor(342).shape(), Qt::CrossCursor);
    // Finalizing twice is tolerated and leaves the registrations in place.
    FinalizeProgramCursors();
    FinalizeProgramCursors();
    EXPECT_TRUE(HasScreenCursor(347));
    // Clearing a cursor with nullopt returns it to the default arrow.
    SetScreenCursor(342, std::nullopt);
    EXPECT_EQ(ScreenCursor(342).shape(), Qt::ArrowCursor);
}

} // namespace
