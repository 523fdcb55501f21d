/*
 * Tests TPlaybackControl without a window: the frame count and step set the range, Play or
 * PlayLoop starts it, and each Tick moves the position and reports it through OnPositionChange.
 * The cases check the positions drawn, how navigation stops at both ends, how step and speed are
 * kept in range, and a queue of files that moves on each time a file ticks to Finished.
 */
#include <gtest/gtest.h>

#include "view/PlayerControl.h"

using namespace view;

TEST(PlayerControl, PlaybackSteps) {
    // Shown starts with the 1 that Play gives. With step 8 on 20 frames the positions run 1, 9,
    // 17, then 20, because 25 is held at the last frame.
    struct TCase {
        const char* Name;
        int Frames, Step;
        bool Loop;
        std::vector<int> Shown; // positions drawn, in order
        bool Playing;
    } cases[] = {
        {"step 8 on 20 frames stops at the end", 20, 8, false, {1, 9, 17, 20}, false},
        {"step 8 with loop goes back to 1", 20, 8, true, {1, 9, 17, 20, 1}, true},
        {"step 1 on 3 frames", 3, 1, false, {1, 2, 3}, false},
        {"one frame", 1, 1, false, {1}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlaybackControl pc;
        // This stale position must be reset to 1 by Play. A case that drew 7 first would fail.
        pc.Position = 7; // left over from a previous file
        std::vector<int> shown;
        pc.OnPositionChange = [&](int p) { shown.push_back(p); };
        pc.SetFrameCount(c.Frames);
        pc.SetStep(c.Step);
        ASSERT_TRUE(c.Loop ? pc.PlayLoop() : pc.Play());
        EXPECT_EQ(pc.Interval, 30);
        // At most ten ticks are given. The loop case stops on the first Looped tick, which has
        // already drawn 1 again and leaves playback running.
        for (int i = 0; i < 10 && pc.Playing; ++i) {
            if (pc.Tick() == TPlaybackControl::TTick::Looped) break;
        }
        EXPECT_EQ(shown, c.Shown);
        EXPECT_EQ(pc.Playing, c.Playing);
    }
}

TEST(PlayerControl, NavigationAndSpeed) {
    TPlaybackControl pc;
    pc.SetFrameCount(50);
    pc.Play();
    struct {
        void (TPlaybackControl::*Op)();
        int From, To;
    } moves[] = {{&TPlaybackControl::Prior, 5, 1},  {&TPlaybackControl::Next, 47, 50},
                 {&TPlaybackControl::Next, 3, 13},  {&TPlaybackControl::Prior, 30, 20},
                 {&TPlaybackControl::First, 30, 1}, {&TPlaybackControl::Last, 3, 50}};
    // Each move starts from From. Prior and Next go by the default step of 10 and stop at 1 and
    // 50: 5 gives 1, 47 gives 50, 3 gives 13 and 30 gives 20.
    for (auto m : moves) {
        pc.SetPosition(m.From);
        (pc.*m.Op)();
        EXPECT_EQ(pc.Position, m.To) << m.From;
    }
    // A step of 0 is raised to 1, and 12 is lowered to 8.
    pc.SetStep(0);
    EXPECT_EQ(pc.Step, 1);
    pc.SetStep(12);
    EXPECT_EQ(pc.Step, 8);
    // Speed position 7 gives an interval of 70. After Play the interval is back to 30.
    pc.SetSpeedPosition(7);
    EXPECT_EQ(pc.Interval, 70);
    pc.Play();
    pc.Play();
    EXPECT_EQ(pc.Interval, 30);
    // A file without frames does not play.
    pc.SetFrameCount(0);
    EXPECT_FALSE(pc.Play());
}

TEST(PlayerControl, QueueMovesOnAtTheEndOfEachFile) {
    TPlaybackControl pc;
    pc.SetQueue({"a.tol", "b.ctl", "c.tol"});
    EXPECT_EQ(pc.QueuedFile(), "a.tol");
    // Each file of two frames is ticked until Finished. QueuedFile then names the next entry, or
    // an empty string after the last.
    for (const char* next : {"b.ctl", "c.tol", ""}) {
        pc.SetFrameCount(2);
        pc.Play();
        while (pc.Tick() != TPlaybackControl::TTick::Finished) {
        }
        EXPECT_EQ(pc.QueuedFile(), QString(next));
    }
    // Stop halts the queue where it is.
    pc.SetQueue({"a", "b"});
    pc.SetFrameCount(5);
    pc.Play();
    pc.Tick();
    pc.Stop();
    EXPECT_EQ(pc.QueuedFile(), "a");
}
