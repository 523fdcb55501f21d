// A recording saved by VexoSampler reads back the same in VexoStudio's and VexoForge's readers.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "forge/FrameDataUnit.h"
#include "sampler/FrameDataUnit.h"
#include "studio/grid/GridDocument.h"

TEST(SamplerReadBack, StudioAndForgeReadTheSampledCells) {
    QTemporaryDir dir;
    const QString name = dir.filePath("sampled.tol");
    sampler::TLayers layers;
    sampler::TLayer& layer = *layers.CurrentLayer();
    layer.Rows = 2;
    layer.Cols = 3;
    layer.ScanType = 1;
    // Two beats of six cells each; index i is row i / 3 and column i % 3, and a 0 leaves the cell
    // black.
    const uint32_t colours[2][6] = {
        {sampler::RGB(255, 255, 255), sampler::RGB(200, 100, 20), 0, sampler::RGB(17, 34, 51),
         sampler::RGB(255, 0, 0), sampler::RGB(0, 0, 255)},
        {0, sampler::RGB(128, 128, 128), 0, 0, 0, sampler::RGB(16, 240, 64)}};
    for (const auto& beat : colours) {
        auto frame = std::make_unique<sampler::TFrameData>(2, 3);
        for (int i = 0; i < 6; ++i) frame->SetCellColor(i / 3, i % 3, beat[i]);
        layer.AddFrame(std::move(frame));
    }
    sampler::TOldLayerStream(layers).SaveToFile(name);

    TGridDocument studio;
    // The studio document starts with a 1 × 1 layer, so the 2 × 3 size read below must come from
    // the file.
    studio.NewLayer(1, 1);
    studio.LoadGridFile(name);
    TFrameDataLayer* read = studio.CurrentLayer();
    ASSERT_EQ(read->Rows(), 2);
    ASSERT_EQ(read->Cols(), 3);
    EXPECT_EQ(read->ScanType, 1);
    // Both saved beats land in the current section.
    ASSERT_EQ(read->CurrentSection()->Count(), 2);

    forge::TLayers forgeLayers;
    forge::TOldLayerStream forgeStream(&forgeLayers);
    forgeStream.LoadFromFile(name);
    const forge::TLayer& forgeLayer = *forgeLayers.SelectedLayer();
    ASSERT_EQ(forgeLayer.FrameCount(), 2);

    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < 6; ++i) {
            const int r = i / 3, c = i % 3;
            // The sampler keeps 4 bits a channel; the file holds each as nibble * 17 >> 1.
            const uint32_t x = layer.Frames[size_t(b)]->GetColor(r, c);
            // The studio keeps the raw file bytes, so for 200 the sampler shows 204 and the studio
            // holds 102.
            const TCellRGB expected{uint8_t((x & 0xFF) >> 1), uint8_t(((x >> 8) & 0xFF) >> 1),
                                    uint8_t(((x >> 16) & 0xFF) >> 1)};
            EXPECT_EQ(read->CurrentSection()->GetFrame(b)->GetRaw(r, c), expected) << b << "," << i;
            // The forge reader widens each stored byte by shifting it left and repeating its low
            // bit: 102 gives 204 and 8 gives 16.
            auto eight = [](uint8_t v) { return uint32_t((v << 1) | (v & 1)); };
            const uint32_t forgeColour = eight(expected.R) | (eight(expected.G) << 8) | (eight(expected.B) << 16);
            // The forge colour has red in the low byte, then green, then blue.
            EXPECT_EQ(forgeLayer.GetFrame(b).GetCell(r, c), forgeColour) << b << "," << i;
        }
}
