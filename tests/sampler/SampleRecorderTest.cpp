/*
 * Drives TSampleRecorder with a fake screen. Start sets the interval and sets aside frame slots,
 * each Tick grabs one frame until Total is reached, LoadPictures fills frames from image files,
 * and ConvertAndSave writes a layer file from the frames counted so far. MemoryLimit makes a
 * refusal happen before any work is done. The tests check that a refused or failed Start, Tick or
 * load leaves the earlier frames, Counter and Total as they were.
 */
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FakeGrabber.h"
#include "platform/Errors.h"
#include "sampler/SampleRecorder.h"
#include "support/TestFiles.h"

using namespace sampler;

TEST(SamplerRecorder, RecordsUpToTheTotalAndNoFurther) {
    TFakeGrabber screen;
    TSampleRecorder r(screen);
    // The capture bitmap is already 230 × 150 before anything has started.
    EXPECT_EQ(r.CaptureBitmap.size(), QSize(230, 150));
    r.Start(7, 3, QSize(40, 20));
    // 7 frames a second gives 1000 / 7 = 142 ms, and all 3 frame slots exist straight after Start.
    EXPECT_EQ(r.Interval, 1000 / 7);
    EXPECT_EQ(r.Frames.size(), 3u);
    EXPECT_FALSE(r.Tick(QPoint(5, 6)));
    // One frame of three gives 33, the percentage truncated.
    EXPECT_EQ(r.Progress(), 33);
    EXPECT_FALSE(r.Tick(QPoint(5, 6)));
    EXPECT_TRUE(r.Tick(QPoint(5, 6)));
    // Tick returns true once the last frame is taken; after that it no longer calls the grabber,
    // so only three rectangles are recorded.
    EXPECT_TRUE(r.Tick(QPoint(5, 6))); // a late tick grabs nothing
    // Each grab is placed at the tick's point and has the size passed to Start.
    EXPECT_EQ(screen.Rects, std::vector<QRect>(3, QRect(5, 6, 40, 20)));
    EXPECT_EQ(r.Counter, 3);
    EXPECT_EQ(r.Frames[2].size(), QSize(40, 20));
    EXPECT_EQ(r.Frames[2].pixel(0, 0), qRgb(200, 100, 20));
}

TEST(SamplerRecorder, AScreenThatGivesNothingStopsTheRecording) {
    TFakeGrabber screen;
    TSampleRecorder r(screen);
    r.Start(25, 10, QSize(10, 10));
    r.Tick({});
    screen.Fail = true;
    // An empty picture from the screen throws EIOError, and Counter stays at 1 because the failed
    // grab is not counted; a direct Grab fails the same way.
    EXPECT_THROW(r.Tick({}), EIOError);
    EXPECT_EQ(r.Counter, 1);
    EXPECT_THROW(r.Grab(QRect(0, 0, 5, 5)), EIOError);
}

TEST(SamplerRecorder, RefusesFramesThatDoNotFitInMemory) {
    TFakeGrabber screen;
    TSampleRecorder r(screen);
    r.Start(25, 5, QSize(10, 10));
    r.Tick({});
    // The limit is 400,000 bytes, while 3000 frames of 100 × 100 × 4 bytes would need 120,000,000,
    // so this Start must be refused.
    r.MemoryLimit = 100 * 100 * 4 * 10; // ten frames of 100 × 100
    try {
        r.Start(25, 3000, QSize(100, 100));
        FAIL();
    } catch (const ERefused& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("内存不足"))) << e.what();
    }
    // Nothing changed: the earlier recording is still there.
    EXPECT_EQ(r.Frames.size(), 5u);
    EXPECT_EQ(r.Counter, 1);
    EXPECT_EQ(r.Total, 5);
    EXPECT_EQ(r.CaptureBitmap.size(), QSize(10, 10));
    // The largest grid the window allows, recorded in full, is refused rather than attempted.
    r.MemoryLimit = 0;
    // A grid of 65535 × 65535 cells of 10 pixels over 3000 frames is refused before any memory is
    // taken.
    EXPECT_THROW(r.Start(60, 3000, QSize(65535 * 10, 65535 * 10)), ERefused);
}

TEST(SamplerRecorder, AFailedPictureLoadKeepsTheFramesHeld) {
    QTemporaryDir dir;
    const QString good = SavedPicture(dir.filePath("a.bmp"), QSize(4, 2), qRgb(255, 255, 255));
    ASSERT_FALSE(good.isEmpty());
    const QString bad = dir.filePath(QStringLiteral("b.bmp"));
    // The file starts like a bitmap but breaks off after a few bytes, so it cannot be decoded.
    TestFiles::WriteAll(bad, {'B', 'M', 1, 2, 3});

    TFakeGrabber screen;
    TSampleRecorder r(screen);
    r.Start(25, 500, QSize(8, 8));
    for (int i = 0; i < 20; ++i)
        r.Tick({});
    std::vector<int> progress;
    try {
        // The third picture fails with EFormatError naming that file, after progress 0, 0 and 25
        // has been reported.
        r.LoadPictures({good, good, bad, good}, [&](int p) { progress.push_back(p); });
        ADD_FAILURE() << "a damaged picture was read";
    } catch (const EFormatError& e) {
        EXPECT_TRUE(e.Message().contains(bad)) << e.Message().toStdString();
    }
    // The 500 slots, the 20 counted frames and their 8 × 8 size are all unchanged.
    EXPECT_EQ(r.Frames.size(), 500u);
    EXPECT_EQ(r.Counter, 20);
    EXPECT_EQ(r.Frames[0].size(), QSize(8, 8));
    EXPECT_EQ(progress, (std::vector<int>{0, 0, 25}));

    const QString out = dir.filePath(QStringLiteral("out.tol"));
    // At 1 × 2 the file is a 14-byte header plus 20 beats of 2 cells × 3 bytes = 134 bytes. Only
    // the 20 counted frames are written, not all 500 slots, and byte 3 is the low byte of the beat
    // count.
    r.ConvertAndSave(out, 1, 2);
    const auto bytes = TestFiles::ReadAll(out);
    ASSERT_EQ(bytes.size(), 14u + 20 * 6);
    EXPECT_EQ(bytes[3], 20);
}

TEST(SamplerRecorder, PicturesBeyondTheMemoryAreRefusedBeforeTheyAreDecoded) {
    QTemporaryDir dir;
    // A picture of 1000 × 1000 pixels held in a file of a few KB.
    const QString big = SavedPicture(dir.filePath("big.png"), QSize(1000, 1000), qRgb(0, 0, 255));
    // One flat colour compresses into a small file, but decoded it needs 1000 × 1000 × 4 =
    // 4,000,000 bytes.
    ASSERT_LT(QFileInfo(big).size(), 20000);
    const QString good = SavedPicture(dir.filePath("a.bmp"), QSize(4, 2), qRgb(255, 255, 255));
    ASSERT_FALSE(big.isEmpty() || good.isEmpty());

    TFakeGrabber screen;
    TSampleRecorder r(screen);
    // 4,000,100 bytes holds one such picture but not two.
    r.MemoryLimit = 1000 * 1000 * 4 + 100;
    // One fits; a second is refused, naming the file it stopped at, and the frames held stay, as
    // after any refused picture.
    r.LoadPictures({big});
    EXPECT_EQ(r.Counter, 1);
    try {
        // The refusal names the large file, and the small picture read before it is not kept
        // either.
        r.LoadPictures({good, big, big});
        ADD_FAILURE() << "two large pictures were read";
    } catch (const ERefused& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("内存不足"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(big)) << e.Message().toStdString();
    }
    EXPECT_EQ(r.Counter, 1);
    ASSERT_EQ(r.Frames.size(), 1u);
    EXPECT_EQ(r.Frames[0].size(), QSize(1000, 1000));
    // At 1000 bytes even a single large picture is refused, and Counter stays at 1.
    r.MemoryLimit = 1000;
    EXPECT_THROW(r.LoadPictures({big}), ERefused);
    EXPECT_EQ(r.Counter, 1);
    // A bitmap stored top down announces its sides as well: 62 bytes of 2 x 44302334 pixels.
    std::vector<uint8_t> tall =
        TestFiles::ReadAll(TestFiles::Fixture("vector/picture-seeds/top-down-tall.bmp"));
    tall.erase(tall.begin());
    const QString tallFile = dir.filePath("tall.bmp");
    TestFiles::WriteAll(tallFile, tall);
    // The announced 2 × 44302334 pixels at 4 bytes each come to 354,418,672 bytes, far over this
    // limit, so the header alone is enough to refuse the picture.
    r.MemoryLimit = 1000 * 1000 * 4 + 100;
    try {
        r.LoadPictures({tallFile});
        ADD_FAILURE() << "the tall picture was read";
    } catch (const ERefused& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("内存不足"))) << e.Message().toStdString();
    }
    EXPECT_EQ(r.Counter, 1);
}

TEST(SamplerRecorder, ConversionRefusesGridsOutsideTheFileOrMemory) {
    QTemporaryDir dir;
    TFakeGrabber screen;
    TSampleRecorder r(screen);
    r.Start(25, 2, QSize(4, 4));
    r.Tick({});
    r.Tick({});
    const QString out = dir.filePath(QStringLiteral("out.tol"));
    // 65536 rows or columns cannot be stored in the 16-bit header fields, zero rows is below one,
    // and 100 × 100 cells do not fit in 1000 bytes; none of these leaves a file in the folder.
    EXPECT_THROW(r.ConvertAndSave(out, 65536, 1), ERefused);
    EXPECT_THROW(r.ConvertAndSave(out, 1, 65536), ERefused);
    EXPECT_THROW(r.ConvertAndSave(out, 0, 5), ERefused);
    r.MemoryLimit = 1000;
    EXPECT_THROW(r.ConvertAndSave(out, 100, 100), ERefused);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    r.ConvertAndSave(out, 2, 2);
    // Two beats of 2 × 2 cells at 3 bytes each after the 14-byte header come to 38 bytes.
    EXPECT_EQ(TestFiles::ReadAll(out).size(), 14u + 2 * 2 * 2 * 3);
}
