/*
 * Tests the FrameTransform free functions on sections and layers built directly, without an engine
 * or a UI. PatternBeat mixes row, column and seed into each cell, and PatternSection gives beat i
 * seed i. Two sections built with the same arguments are therefore identical, and one of them can
 * serve as the untouched reference for the other; SameCells compares sizes and raw cells. The
 * cases cover bitmap conversion in both directions, swirl sampling and edge wrapping, shear, and
 * the remap kinds through CreateBitmapConvert. They also cover range and kind checks, resizing of
 * every section and of the wiring and blank frames, and refusal of sizes that are too large.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "studio/grid/BitmapConvert.h"
#include "studio/grid/FrameTransform.h"

using namespace FrameTransform;

namespace {

/// A beat whose cells differ: 7-bit levels from the row, the column and the beat's number.
std::unique_ptr<TFrameData> PatternBeat(int rows, int cols, int seed) {
    // The mask with 127 keeps each level within the 7 bits a cell stores.
    auto beat = TFrameData::Create(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            beat->SetRaw(r, c,
                         TCellRGB{uint8_t((r * 11 + seed * 5) & 127), uint8_t((c * 13 + seed) & 127),
                                  uint8_t((r * c + seed * 3) & 127)});
    return beat;
}

// Beat i gets seed i, so the same arguments always give the same section.
TSection PatternSection(int beats, int rows, int cols) {
    TSection s;
    for (int i = 0; i < beats; ++i)
        s.Add(PatternBeat(rows, cols, i));
    return s;
}

// Beats of different sizes never count as equal; otherwise every raw cell must match.
bool SameCells(const TFrameData& a, const TFrameData& b) {
    if (a.Rows() != b.Rows() || a.Cols() != b.Cols()) return false;
    for (int r = 0; r < a.Rows(); ++r)
        for (int c = 0; c < a.Cols(); ++c)
            if (!(a.GetRaw(r, c) == b.GetRaw(r, c))) return false;
    return true;
}

} // namespace

TEST(FrameTransform, BeatsAndPicturesConvertBothWays) {
    TFrameData beat(2, 3);
    beat.SetRaw(1, 2, TCellRGB{127, 64, 0});
    TBitmap32 picture(9, 9);
    // The picture takes the beat's size, with width from columns and height from rows, whatever
    // its size was before. Each 7-bit level is doubled, so {127, 64, 0} becomes 254, 128, 0 with
    // full alpha.
    FrameToBitmap(beat, picture);
    ASSERT_EQ(picture.Width(), 3);
    ASSERT_EQ(picture.Height(), 2);
    EXPECT_EQ(picture.Pixel(2, 1), Color32(254, 128, 0, 255));
    EXPECT_EQ(picture.Pixel(0, 0), clBlack32);
    picture.SetPixel(0, 0, Color32(255, 3, 100, 0));
    // On the way back each 8-bit level is halved and its low bit dropped, so 255, 3, 100 become
    // 127, 1, 50; alpha does not reach the cell.
    BitmapToFrame(picture, beat);
    EXPECT_EQ(beat.GetRaw(0, 0), (TCellRGB{127, 1, 50}));
    EXPECT_EQ(beat.GetRaw(1, 2), (TCellRGB{127, 64, 0}));
    // Pictures of another size leave the beat alone.
    BitmapToFrame(TBitmap32(2, 3, clWhite32), beat);
    EXPECT_EQ(beat.GetRaw(0, 1), (TCellRGB{0, 0, 0}));
}

TEST(FrameTransform, SwirlTurnsByAmountOverSideTimesDistance) {
    for (auto [rows, cols] : {std::pair{10, 10}, {7, 4}, {1, 1}}) {
        TSection section = PatternSection(2, rows, cols);
        TSection before = PatternSection(2, rows, cols);
        // Kind 0 at amount 0 leaves every beat unchanged at each size, including the single cell.
        TransformFrames(section, 0, 1, 0, 0);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(SameCells(*section.GetFrame(i), *before.GetFrame(i))) << rows;
    }
    // Amount 10 on 10 x 10: k = -1, so the cell at (row 5, column 0), 5 from the centre (5, 5),
    // takes the colour 5 radians back around the circle, interpolated between four cells.
    TSection section = PatternSection(1, 10, 10);
    const std::unique_ptr<TFrameData> old = section.GetFrame(0)->Clone();
    SwirlFrames(section, 0, 0, 10);
    // Cell (5, 0) lies at angle π from the centre (5, 5), and turning it back by 5 radians gives
    // the source point, with x as the column and y as the row.
    const double angle = std::numbers::pi - 5;
    const double x = 5 + 5 * std::cos(angle), y = 5 + 5 * std::sin(angle);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // Red is the low byte of the 8-bit colour, so it is halved before it is compared with the
    // stored 7-bit level.
    auto level = [&](int r, int c) { return double(old->GetColor(r, c) & 0xFF); };
    const double red = level(y0, x0) * (1 - fx) * (1 - fy) + level(y0, x0 + 1) * fx * (1 - fy) +
                       level(y0 + 1, x0) * (1 - fx) * fy + level(y0 + 1, x0 + 1) * fx * fy;
    // The sampler weighs with 8-bit fractions and the cell keeps 7 bits: within one stored level.
    EXPECT_NEAR(section.GetFrame(0)->GetRed7(5, 0), red / 2, 1.0);
    // The swirl has to move at least some cells, so the frame as a whole must differ from before.
    EXPECT_FALSE(SameCells(*section.GetFrame(0), *old));
}

TEST(FrameTransform, SwirlWrapsAroundTheEdges) {
    // 4 x 4, amount 4: k = -1. The corner cell (0, 0) lies 2√2 from the centre (2, 2) and turns
    // to a position beyond the picture; wrapping reads the cells of the opposite edges there.
    TSection section = PatternSection(1, 4, 4);
    const std::unique_ptr<TFrameData> old = section.GetFrame(0)->Clone();
    SwirlFrames(section, 0, 0, 4);
    // atan2(-2, -2) is the corner's angle seen from the centre; subtracting r turns it back by k
    // times r with k = -1.
    const double r = std::hypot(2.0, 2.0), angle = std::atan2(-2.0, -2.0) - r;
    const double x = 2 + r * std::cos(angle), y = 2 + r * std::sin(angle);
    // The sample point lies outside 0..3 in at least one coordinate, so this case exercises the
    // wrapping.
    ASSERT_TRUE(x < 0 || y < 0 || x > 3 || y > 3);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // Indices are taken modulo 4 with a non-negative result, so -1 reads row or column 3.
    auto level = [&](int row, int col) { return double(old->GetRed7((row % 4 + 4) % 4, (col % 4 + 4) % 4)); };
    const double red = level(y0, x0) * (1 - fx) * (1 - fy) + level(y0, x0 + 1) * fx * (1 - fy) +
                       level(y0 + 1, x0) * (1 - fx) * fy + level(y0 + 1, x0 + 1) * fx * fy;
    // Here the levels are already 7-bit, so no halving is needed.
    EXPECT_NEAR(section.GetFrame(0)->GetRed7(0, 0), red, 1.0);
}

TEST(FrameTransform, ShearChangesOnlyTheChosenBeats) {
    TSection section = PatternSection(7, 3, 3);
    TSection expected = PatternSection(7, 3, 3);
    // Only beats 3 to 5 are expected to be sheared; beats 0 to 2 and beat 6 stay as built.
    for (int i = 3; i <= 5; ++i)
        expected.GetFrame(i)->Shear45();
    std::vector<int> reports;
    TransformFrames(section, 3, 5, 0, 1, [&](int p) { reports.push_back(p); });
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(SameCells(*section.GetFrame(i), *expected.GetFrame(i))) << i;
    // There is one report per chosen beat, 0, 50 and 100 across the three, followed by a closing
    // 0.
    EXPECT_EQ(reports, (std::vector<int>{0, 50, 100, 0}));
}

TEST(FrameTransform, RemapKindsRunBeatByBeat) {
    // Each kind from 2 to 8 is expected to match converting the untouched beat into a picture,
    // running CreateBitmapConvert(kind) into a 6 x 5 target and converting back.
    for (int kind = 2; kind <= 8; ++kind) {
        TSection section = PatternSection(4, 5, 6);
        std::vector<int> reports;
        TransformFrames(section, 1, 2, 0, kind, [&](int p) { reports.push_back(p); });
        // With two chosen beats the reports are 0 and 100, followed by 0.
        EXPECT_EQ(reports, (std::vector<int>{0, 100, 0})) << kind;
        const TSection before = PatternSection(4, 5, 6);
        for (int i = 0; i < 4; ++i) {
            TFrameData& beat = *section.GetFrame(i);
            ASSERT_EQ(beat.Rows(), 5);
            ASSERT_EQ(beat.Cols(), 6);
            // Beats 0 and 3 lie outside the range 1 to 2 and must keep their cells.
            if (i == 0 || i == 3) {
                EXPECT_TRUE(SameCells(beat, *before.GetFrame(i))) << kind << " beat " << i;
                continue;
            }
            // The target has the beat's width and height, so the expected beat keeps its 5 x 6
            // size.
            TBitmap32 source, target(6, 5);
            FrameToBitmap(*before.GetFrame(i), source);
            CreateBitmapConvert(kind)->Convert(source, target);
            TFrameData expected(5, 6);
            BitmapToFrame(target, expected);
            EXPECT_TRUE(SameCells(beat, expected)) << kind << " beat " << i;
        }
    }
}

TEST(FrameTransform, RangesOutsideTheSectionAndUnknownKindsDoNothing) {
    TSection section = PatternSection(3, 2, 2);
    int reports = 0;
    auto count = [&](int) { ++reports; };
    // A first index after the last, a negative first index, a last index of 3 on beats 0 to 2, the
    // unknown kind 9 and an empty section each produce no progress report and change no beat.
    TransformFrames(section, 2, 1, 5, 0, count);
    TransformFrames(section, -1, 1, 5, 1, count);
    TransformFrames(section, 0, 3, 5, 2, count);
    TransformFrames(section, 0, 2, 5, 9, count);
    TSection empty;
    TransformFrames(empty, 0, 0, 5, 3, count);
    EXPECT_EQ(reports, 0);
    const TSection before = PatternSection(3, 2, 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SameCells(*section.GetFrame(i), *before.GetFrame(i)));
}

namespace {

/// A layer of rows x cols with sections of the given beat counts; the first section is current.
std::unique_ptr<TFrameDataLayer> PatternLayer(int rows, int cols, std::initializer_list<int> sections) {
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->SetRows(rows);
    layer->SetCols(cols);
    int seed = 0;
    for (int n : sections) {
        auto section = std::make_unique<TSection>();
        // Only the first section added is current, because Count is still 0 when that section is
        // built.
        section->Current = layer->Count() == 0;
        for (int i = 0; i < n; ++i)
            section->Add(PatternBeat(rows, cols, seed++));
        layer->AddSection(std::move(section));
    }
    return layer;
}

} // namespace

TEST(FrameTransform, ResizeWithoutSmoothingRepeatsEachCell) {
    auto layer = PatternLayer(2, 2, {1});
    const std::unique_ptr<TFrameData> old = layer->GetFrame(0)->Clone();
    // Without smoothing, doubling each side repeats every source cell as a 2 x 2 block: target (r,
    // c) reads source (r / 2, c / 2).
    ASSERT_TRUE(ResizeFrames(layer.get(), 4, 4, false));
    const TFrameData& beat = *layer->GetFrame(0);
    ASSERT_EQ(beat.Rows(), 4);
    ASSERT_EQ(beat.Cols(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(beat.GetRaw(r, c), old->GetRaw(r / 2, c / 2)) << r << "," << c;
}

TEST(FrameTransform, ResizeChangesEverySectionTheWiringFrameAndTheJournals) {
    auto layer = PatternLayer(3, 5, {2, 1});
    // The wiring frame gets cells at (1, 1) and (2, 4); column 4 falls outside the two columns of
    // the result.
    layer->WiringFrame = TFrameData::Create(3, 5);
    layer->WiringFrame->SetColor(1, 1, 0x0000FE);
    layer->WiringFrame->SetColor(2, 4, 0x00FE00);
    std::vector<int> reports;
    int resets = 0;
    ASSERT_TRUE(ResizeFrames(
        layer.get(), 4, 2, true, [&](int p) { reports.push_back(p); }, [&] { ++resets; }));
    for (int s = 0; s < layer->Count(); ++s)
        for (int i = 0; i < layer->GetSection(s)->Count(); ++i) {
            EXPECT_EQ(layer->GetSection(s)->GetFrame(i)->Rows(), 4) << s << "/" << i;
            EXPECT_EQ(layer->GetSection(s)->GetFrame(i)->Cols(), 2) << s << "/" << i;
        }
    EXPECT_EQ(layer->Rows(), 4);
    EXPECT_EQ(layer->Cols(), 2);
    // The blank frame takes the new size as well.
    EXPECT_EQ(layer->BlankFrame.Rows(), 4);
    EXPECT_EQ(layer->BlankFrame.Cols(), 2);
    // The wiring frame keeps its cells where the wiring records point.
    ASSERT_EQ(layer->WiringFrame->Rows(), 4);
    ASSERT_EQ(layer->WiringFrame->Cols(), 2);
    EXPECT_EQ(layer->WiringFrame->GetColor(1, 1), 0x0000FEu);
    EXPECT_EQ(layer->WiringFrame->GetColor(3, 1), 0u);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(reports, (std::vector<int>{0, 33, 67, 0}));
}

TEST(FrameTransform, SmoothResizeInterpolatesAndKeepsUniformBeats) {
    auto layer = PatternLayer(1, 2, {1});
    layer->GetFrame(0)->SetRaw(0, 0, TCellRGB{0, 0, 0});
    layer->GetFrame(0)->SetRaw(0, 1, TCellRGB{100, 100, 100});
    ASSERT_TRUE(ResizeFrames(layer.get(), 1, 4, true));
    // Levels 0 and 200 at centres -0.25, 0.25, 0.75, 1.25: 0, 50, 150, 200; stored halved.
    std::vector<int> red;
    for (int c = 0; c < 4; ++c)
        red.push_back(layer->GetFrame(0)->GetRed7(0, c));
    EXPECT_EQ(red, (std::vector<int>{0, 25, 75, 100}));

    // The levels 0x40, 0x60 and 0x80 are even, so halving stores them exactly; a smooth resize of
    // a single-colour beat must give back exactly that colour in every cell.
    auto uniform = PatternLayer(3, 7, {2});
    for (int i = 0; i < 2; ++i)
        uniform->GetFrame(i)->Fill(0x406080);
    ASSERT_TRUE(ResizeFrames(uniform.get(), 5, 2, true));
    for (int i = 0; i < 2; ++i)
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(uniform->GetFrame(i)->GetColor(r, c), 0x406080u);
}

TEST(FrameTransform, ResizeRefusesAndKeepsTheLayer) {
    auto layer = PatternLayer(2, 3, {1});
    int resets = 0;
    auto reset = [&] { ++resets; };
    // A null layer, zero rows, negative columns, 40000 rows and a layer without a current section
    // are all refused before anything changes: the reset callback never runs and the layer stays 2
    // x 3.
    EXPECT_FALSE(ResizeFrames(nullptr, 2, 2, false, {}, reset));
    for (auto [rows, cols] : {std::pair{0, 3}, {2, -1}, {40000, 2}})
        EXPECT_FALSE(ResizeFrames(layer.get(), rows, cols, false, {}, reset));
    layer->DeselectSections();
    EXPECT_FALSE(ResizeFrames(layer.get(), 4, 4, false, {}, reset));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(layer->GetSection(0)->GetFrame(0)->Rows(), 2);
    EXPECT_EQ(layer->Cols(), 3);
}

TEST(FrameTransform, EveryKindOnTinyBeatsKeepsTheirSize) {
    // Every kind from 0 to 8, at amount 7 and on beats as small as 1 x 1, must keep each beat's
    // rows and columns.
    for (int kind = 0; kind <= 8; ++kind)
        for (auto [rows, cols] : {std::pair{1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 4}, {3, 2}}) {
            TSection section = PatternSection(2, rows, cols);
            TransformFrames(section, 0, 1, 7, kind);
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(section.GetFrame(i)->Rows(), rows) << kind;
                EXPECT_EQ(section.GetFrame(i)->Cols(), cols) << kind;
            }
        }
}

TEST(FrameTransform, BeatsTooWideForTheWorkPicturesAreLeftAlone) {
    // The inverse triangles need a square of 2.5 times the side, the circle 1.43 times.
    for (auto [kind, cols] : {std::pair{8, 14000}, {5, 23000}}) {
        TSection section;
        section.Add(TFrameData::Create(1, cols));
        section.GetFrame(0)->Fill(0x204060);
        int reports = 0;
        TransformFrames(section, 0, 0, 0, kind, [&](int) { ++reports; });
        EXPECT_EQ(reports, 0) << kind;
        EXPECT_EQ(section.GetFrame(0)->GetColor(0, cols - 1), 0x204060u) << kind;
    }
    auto layer = PatternLayer(1, 2, {1});
    // A single 40000-column beat in the section makes the whole resize refuse, so even the first
    // beat keeps its two columns.
    layer->GetSection(0)->Add(TFrameData::Create(1, 40000));
    EXPECT_FALSE(ResizeFrames(layer.get(), 1, 3, false));
    EXPECT_EQ(layer->GetFrame(0)->Cols(), 2);
}
