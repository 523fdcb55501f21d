/*
 * Tests the design helper's frame operations (delete, undo, shear, swirl, generic transform,
 * resize and copy) against a scripted host UI that records its messages. The fixture's Make builds
 * a 2 x 3 layer with a current section of three beats and a second section of two, and Beat gives
 * each beat distinct cells. The tests check which sections each operation changes and how resize
 * clears both journals. They also check that transforms and resizes refuse while a copy is still
 * held.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ScriptedHostUi.h"
#include "studio/grid/FrameDesign.h"

namespace {

// The first channel holds the seed and the other two grow with row and column, so beats built with
// different seeds differ in every cell.
std::unique_ptr<TFrameData> Beat(int rows, int cols, int seed) {
    auto f = TFrameData::Create(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            f->SetRaw(r, c, TCellRGB{uint8_t(seed), uint8_t(r * 9), uint8_t(c * 7)});
    return f;
}

struct TransformEngine : ::testing::Test {
    ScriptedHostUi Ui;
    TFrameDesignHelper E{&Ui};

    /// A 2 x 3 layer: the current section with three beats and a second section with two.
    void Make() {
        TFrameDataLayer* layer = E.NewLayer(2, 3);
        for (int i = 0; i < 3; ++i)
            layer->CurrentSection()->Add(Beat(2, 3, i));
        auto other = std::make_unique<TSection>();
        other->Current = false;
        for (int i = 0; i < 2; ++i)
            other->Add(Beat(2, 3, 10 + i));
        layer->AddSection(std::move(other));
    }
};

} // namespace

TEST_F(TransformEngine, ResizeChangesEverySectionAndForgetsBothJournals) {
    Make();
    // Deleting, undoing and deleting again leaves an entry in the undo journal before the resize.
    ASSERT_TRUE(E.DeleteFrames(2, 1));
    ASSERT_TRUE(E.Undo());
    ASSERT_TRUE(E.DeleteFrames(0, 1));
    ASSERT_TRUE(E.UndoStore->CanUndo());
    std::vector<int> reports;
    E.OnProgress = [&](int p) { reports.push_back(p); };
    // The resize reaches every section, not only the current one, and empties both the undo and
    // redo journals; its last progress report is 0.
    ASSERT_TRUE(E.ResizeFrames(4, 6, false));
    TFrameDataLayer& layer = *E.CurrentLayer();
    EXPECT_EQ(layer.Rows(), 4);
    EXPECT_EQ(layer.Cols(), 6);
    for (int s = 0; s < layer.Count(); ++s)
        for (TFrameData* beat : *layer.GetSection(s)) {
            EXPECT_EQ(beat->Rows(), 4);
            EXPECT_EQ(beat->Cols(), 6);
        }
    EXPECT_FALSE(E.UndoStore->CanUndo());
    EXPECT_FALSE(E.RedoStore->CanUndo());
    EXPECT_EQ(reports.back(), 0);
    EXPECT_FALSE(E.ResizeFrames(0, 6, false));
}

TEST_F(TransformEngine, TransformsRunOnTheCurrentSectionOnly) {
    Make();
    const auto other = E.CurrentLayer()->GetSection(1)->GetFrame(0)->Clone();
    const auto first = E.CurrentLayer()->GetFrame(0)->Clone();
    auto sheared = E.CurrentLayer()->GetFrame(1)->Clone();
    sheared->Shear45();
    // Only beat 1 of the current section is sheared, and beat 0 keeps its cells; the second
    // section is compared after two more transforms.
    EXPECT_TRUE(E.ShearFrames(1, 1));
    EXPECT_EQ(E.CurrentLayer()->GetFrame(1)->GetRaw(1, 2), sheared->GetRaw(1, 2));
    EXPECT_EQ(E.CurrentLayer()->GetFrame(0)->GetRaw(1, 2), first->GetRaw(1, 2));
    EXPECT_TRUE(E.TransformFrames(0, 2, 0, 3));
    EXPECT_TRUE(E.SwirlFrames(0, 2, 5));
    EXPECT_EQ(E.CurrentLayer()->GetSection(1)->GetFrame(0)->GetRaw(1, 2), other->GetRaw(1, 2));
    // The current section holds beats 0 to 2, so a range ending at 3 is refused, as are a reversed
    // range and the unknown kind 9.
    EXPECT_FALSE(E.TransformFrames(2, 3, 0, 2)); // past the section's end
    EXPECT_FALSE(E.TransformFrames(1, 0, 0, 2));
    EXPECT_FALSE(E.TransformFrames(0, 0, 0, 9));
}

TEST_F(TransformEngine, TransformsWaitForNoCopyToRun) {
    Make();
    std::atomic<bool> release{false};
    // The hook spins until release is set, which keeps the copy held even though CopyFrames has
    // already returned.
    E.CopyHoldHook = [&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_TRUE(E.CopyFrames(0, 2));
    const auto before = E.CurrentLayer()->GetFrame(0)->Clone();
    // While the copy is held, both the transform and the resize refuse and each posts one message;
    // the layer keeps its 2 rows and its cells.
    EXPECT_FALSE(E.TransformFrames(0, 1, 0, 1));
    EXPECT_FALSE(E.ResizeFrames(3, 3, true));
    EXPECT_EQ(Ui.Messages.size(), 2u);
    EXPECT_EQ(E.CurrentLayer()->Rows(), 2);
    EXPECT_EQ(E.CurrentLayer()->GetFrame(0)->GetRaw(1, 2), before->GetRaw(1, 2));
    release = true;
    // Once the copy has finished, the same transform succeeds.
    E.WaitForCopy();
    EXPECT_TRUE(E.TransformFrames(0, 1, 0, 1));
}
