// The block-copy worker under ThreadSanitizer: copies and cuts handed over on the main thread,
// layers freed or replaced while the worker reads them, and engines destroyed while their worker
// still runs or after it has posted its completion.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QCoreApplication>

#include "studio/grid/FrameDesign.h"

namespace {

std::unique_ptr<TFrameDesignHelper> MakeEngine(int beats) {
    auto e = std::make_unique<TFrameDesignHelper>();
    e->NewLayer(16, 16);
    TSection* s = e->CurrentLayer()->CurrentSection();
    for (int i = 0; i < beats; ++i) {
        auto f = TFrameData::Create(16, 16);
        f->Fill(TColor(i * 1234567));
        s->Add(std::move(f));
    }
    return e;
}

} // namespace

TEST(CopyThreadTsan, CopiesAndCutsAreHandedOverOnTheMainThread) {
    auto e = MakeEngine(40);
    TSection* s = e->CurrentLayer()->CurrentSection();
    int done = 0;
    e->OnCopyDone = [&] { ++done; };
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(e->CopyFrames(0, 20));
        // The main thread may read the beats while the worker reads them too.
        uint64_t sum = 0;
        for (TFrameData* f : *s)
            sum += f->GetRaw(3, 3).R;
        EXPECT_GT(sum, 0u);
        e->WaitForCopy();
        ASSERT_EQ(e->Clipboard->Count(), 20);
        ASSERT_TRUE(e->PasteInsertFrames(5, s->GetFrame(5), 1));
        ASSERT_TRUE(e->CutFrames(0, 20));
        e->WaitForCopy();
        ASSERT_TRUE(e->CutBlock(0, 5, TGridRect{2, 2, 9, 9}));
        e->WaitForCopy();
        ASSERT_TRUE(e->Undo());
    }
    EXPECT_EQ(done, 10);
}

TEST(CopyThreadTsan, LayersFreedOrReplacedWhileTheWorkerReadsThem) {
    // What a movie read from a file puts in place of the layers.
    TMemoryStream movie;
    MakeEngine(3)->Layers.SaveToStream(movie);
    for (int round = 0; round < 12; ++round) {
        auto e = MakeEngine(120);
        const bool cut = round % 3 == 2;
        ASSERT_TRUE(cut ? e->CutFrames(10, 100) : e->CopyFrames(10, 100));
        switch (round % 4) {
        case 0:
            e->Layers.FreeAll();
            break;
        case 1:
            e->Layers.Delete(0);
            break;
        case 2:
            e->Layers.Reset();
            break;
        default: {
            TMemoryStream in(movie.Data());
            e->Layers.LoadFromStream(in);
        }
        }
        EXPECT_FALSE(e->CopyRunning());
        ASSERT_EQ(e->Clipboard->Count(), 100);
        EXPECT_EQ(e->Clipboard->GetFrame(99)->GetRaw(0, 0), EncodeCell(TColor(109 * 1234567)));
    }
}

TEST(CopyThreadTsan, DestroyingTheEngineWhileTheWorkerRuns) {
    for (int round = 0; round < 10; ++round) {
        auto e = MakeEngine(200);
        std::atomic<bool> entered{false};
        e->CopyHoldHook = [&] {
            entered = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(round % 3));
        };
        ASSERT_TRUE(round % 2 ? e->CutFrames(0, 150) : e->CopyFrames(0, 150));
        if (round % 4 == 0)
            while (!entered)
                std::this_thread::yield();
        e.reset();
    }
}

TEST(CopyThreadTsan, DestroyingTheEngineWithACompletionStillQueued) {
    for (int round = 0; round < 5; ++round) {
        auto e = MakeEngine(10);
        std::atomic<bool> finished{false};
        e->CopyHoldHook = [&] { finished = true; };
        ASSERT_TRUE(e->CopyFrames(0, 10));
        while (!finished)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // the completion is posted now
        e.reset();
        QCoreApplication::processEvents(); // nothing may reach the freed engine
    }
}
