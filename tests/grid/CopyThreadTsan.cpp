// The block-copy worker under ThreadSanitizer: copies and cuts handed over on the main thread,
// layers freed or replaced while the worker reads them, every kind of edit that paints or adds
// beats run while the worker reads them, and engines destroyed while their worker still runs or
// after it has posted its completion.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <QCoreApplication>

#include "studio/grid/FrameAuto.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/FrameFontBeats.h"
#include "studio/grid/FrameLayerBeats.h"
#include "studio/grid/FrameTransform.h"
#include "studio/grid/PaletteStack.h"
#include "studio/grid/VexoActionUnit.h"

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

TEST(CopyThreadTsan, EditsOfTheBeatsWaitForTheWorkerThatReadsThem) {
    // What the grid editor's commands, effects, generators and painting end in, each run as the
    // window runs them: through `RunEdit` while a copy of every beat is still being made.
    const QRect whole(0, 0, 16, 16);
    const std::vector<uint32_t> colours = {0x0000FE, 0x00FE00, 0xFE0000};
    struct Writer {
        const char* Name;
        std::function<void(TFrameDesignHelper&)> Edit;
    };
    const Writer writers[] = {
        {"effect step over the following beats",
         [&](TFrameDesignHelper& e) {
             TFrameLayerBeats beats(e.CurrentLayer());
             TVexoCommand step(&beats);
             step.Apply = true;
             step.DoKind(0, 0, 10, 20, whole);
         }},
        {"effect step inserting beats",
         [&](TFrameDesignHelper& e) {
             TFrameLayerBeats beats(e.CurrentLayer());
             TVexoCommand step(&beats);
             step.Apply = true;
             step.Insert = true;
             step.DoKind(4, 1, 10, 5, whole);
         }},
        {"colour bands of the automatic patterns",
         [&](TFrameDesignHelper& e) {
             TFrameLayerBeats beats(e.CurrentLayer());
             TFrameAuto bands;
             bands.Layer = &beats;
             bands.VMove(whole, colours, 0, 0);
         }},
        {"palette stacking",
         [&](TFrameDesignHelper& e) {
             TPaletteStack(std::vector<TColor>(colours.begin(), colours.end()))
                 .StackHorizontal(*e.CurrentLayer(), TGridRect{0, 0, 15, 15}, 1, true);
         }},
        {"text run through the beats",
         [](TFrameDesignHelper& e) {
             auto picture = TFrameData::Create(8, 6);
             picture->Fill(0x00FE00);
             FrameFontBeats::MarqueeHorizontal(*e.CurrentLayer(), *picture);
         }},
        {"painting cells",
         [](TFrameDesignHelper& e) {
             TSection& s = *e.CurrentLayer()->CurrentSection();
             for (int i = 0; i < s.Count(); ++i)
                 s.GetFrame(i)->SetColor(i % 16, 3, 0xFEFEFE);
         }},
        {"filling a block of every beat",
         [](TFrameDesignHelper& e) {
             for (TFrameData* f : *e.CurrentLayer()->CurrentSection())
                 f->FillRect(TGridRect{2, 2, 9, 9}, 0x0000FE);
         }},
        {"bending beats",
         [](TFrameDesignHelper& e) {
             FrameTransform::TransformFrames(*e.CurrentLayer()->CurrentSection(), 0, 39, 30, 0);
         }},
        {"transposing every beat",
         [](TFrameDesignHelper& e) {
             for (TFrameData* f : *e.CurrentLayer()->CurrentSection())
                 f->Transpose();
         }},
        {"doubling beats", [](TFrameDesignHelper& e) { e.CurrentLayer()->MultiplyFrames(0, 9, 2); }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.Name);
        auto e = MakeEngine(40);
        TSection* s = e->CurrentLayer()->CurrentSection();
        std::vector<std::unique_ptr<TFrameData>> before;
        for (int i = 0; i < s->Count(); ++i) {
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c)
                    s->GetFrame(i)->SetRaw(r, c, TCellRGB{uint8_t(i), uint8_t(r), uint8_t(c)});
            before.push_back(s->GetFrame(i)->Clone());
        }
        // The worker starts reading a moment later: an edit that does not wait for it runs first.
        e->CopyHoldHook = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
        ASSERT_TRUE(e->CopyFrames(0, 40));
        e->RunEdit([&] { w.Edit(*e); });
        EXPECT_FALSE(e->CopyRunning()) << "the edit ran beside the copy";
        e->WaitForCopy();
        // The clipboard holds every beat as it was when copied.
        ASSERT_EQ(e->Clipboard->Count(), 40);
        int changed = 0;
        for (int i = 0; i < 40; ++i)
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c)
                    changed += e->Clipboard->GetFrame(i)->GetRaw(r, c) != before[size_t(i)]->GetRaw(r, c);
        EXPECT_EQ(changed, 0) << "cells of the clipboard that the edit changed";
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
