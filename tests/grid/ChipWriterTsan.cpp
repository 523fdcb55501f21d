// Chip image files written on the writer thread under ThreadSanitizer: every file of a wide
// wiring in order, and a failure part-way that stops the writing and reaches the caller.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Errors.h"
#include "studio/grid/ChipUnit.h"

namespace {

/// One beat of rows x cols, every cell wired red, green and blue: 3 * rows * cols channels.
std::unique_ptr<TFrameDataLayer> WiredLayer(int rows, int cols) {
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->SetRows(rows);
    layer->SetCols(cols);
    auto section = std::make_unique<TSection>();
    auto beat = std::make_unique<TFrameData>(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            beat->SetColor(r, c, 0xFEFEFE);
            auto rec = std::make_unique<TLineData>();
            rec->Row = r;
            rec->Col = c;
            rec->Flags = 7;
            rec->ColorOrder = 1;
            rec->RedCount = rec->GreenCount = rec->BlueCount = 1;
            layer->Wiring.Add(std::move(rec));
        }
    section->Add(std::move(beat));
    layer->AddSection(std::move(section));
    return layer;
}

} // namespace

TEST(ChipWriterTsan, EveryFileWrittenAndAFailureStopsTheRest) {
    QTemporaryDir dir;
    auto layer = WiredLayer(8, 16); // 384 channels: 48 files of kind 0
    TChipHelper helper(nullptr);
    helper.SelectChip(0);
    helper.Chip->Layer = layer.get();
    helper.Chip->Wiring = &layer->Wiring;

    helper.WriteImages(dir.filePath("all.obj"));
    for (int f = 1; f <= 48; ++f) {
        QFile file(dir.filePath(QStringLiteral("all/all_%1.obj").arg(TChipHelper::FileNumber(f))));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f;
        EXPECT_EQ(file.readAll(), QByteArray(8192, char(0xFF))) << f;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("all/all_049.obj")));

    // File 20's name is taken by a folder: the files before it are written, the error arrives.
    QDir().mkpath(dir.filePath("stop/stop_020.obj"));
    EXPECT_THROW(helper.WriteImages(dir.filePath("stop.obj")), EVexoError);
    for (int f = 1; f < 20; ++f)
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("stop/stop_%1.obj").arg(TChipHelper::FileNumber(f)))));
    EXPECT_FALSE(QFile::exists(dir.filePath("stop/stop_048.obj")));
}
