// The grid program's fingerprint split by what a .tol file of a layer holds: each edit moves
// exactly the part that holds it, and the whole fingerprint with it.
#include <gtest/gtest.h>

#include <functional>

#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/DocumentFingerprint.h"

namespace {

// Two layers of 2 x 3 cells; the first has one section of two beats.
void MakeProgram(TFrameDataLayers& layers) {
    // Builds two layers that differ only in beat count and current flag: the first is current and
    // has two beats, the second has one. That difference is what the test's check that the two
    // file fingerprints differ relies on.
    for (int i = 0; i < 2; ++i) {
        auto layer = std::make_unique<TFrameDataLayer>();
        layer->SetRows(2);
        layer->SetCols(3);
        layer->CellWidth = layer->CellHeight = 10;
        layer->ColorCount = 3;
        layer->Current = i == 0;
        auto section = std::make_unique<TSection>();
        for (int b = 0; b < (i == 0 ? 2 : 1); ++b)
            section->Add(TFrameData::Create(2, 3));
        layer->AddSection(std::move(section));
        layers.Add(std::move(layer));
    }
}

} // namespace

TEST(DocumentFingerprint, AGridFileHoldsTheBeatsAndSizesOfItsLayerAndNothingElse) {
    // Says which fingerprint an edit must move. None moves nothing; FileOfFirst moves the first
    // layer's file fingerprint; Beyond moves only the part outside the files. Every edit except
    // None also moves the whole fingerprint, and none moves the second layer's file.
    enum Part { None, FileOfFirst, Beyond };
    const struct {
        const char* what;
        std::function<void(TFrameDataLayers&)> edit;
        Part part;
    } cases[] = {
        {"nothing but the played list rebuilt", [](TFrameDataLayers& l) { l.RebuildFrameLists(); }, None},
        {"a cell painted",
         [](TFrameDataLayers& l) {
             // Paints one cell of the first layer's second beat.
             l.GetLayer(0)->GetFrame(1)->SetRaw(1, 2, TCellRGB{5, 0, 0});
         },
         FileOfFirst},
        {"a beat added",
         [](TFrameDataLayers& l) { l.GetLayer(0)->CurrentSection()->Add(TFrameData::Create(2, 3)); },
         FileOfFirst},
        {"the cell size", [](TFrameDataLayers& l) { l.GetLayer(0)->CellWidth = 11; }, FileOfFirst},
        {"the base-colour count", [](TFrameDataLayers& l) { l.GetLayer(0)->ColorCount = 1; }, FileOfFirst},
        {"the scan type", [](TFrameDataLayers& l) { l.GetLayer(0)->ScanType = 1; }, FileOfFirst},
        {"the second beat moved into a section of its own",
         [](TFrameDataLayers& l) {
             TFrameDataLayer* layer = l.GetLayer(0);
             // The second beat is taken out of the first section and put in a new one, so the
             // layer still holds the same two beats. The test expects only the fingerprint beyond
             // the files to change.
             auto moved = layer->GetSection(0)->DeleteRange(1, 1);
             auto section = std::make_unique<TSection>();
             // The new section is not current, so the first section stays the current one.
             section->Current = false;
             section->Add(std::move(moved.front()));
             layer->AddSection(std::move(section));
         },
         Beyond},
        {"an empty section added",
         [](TFrameDataLayers& l) { l.GetLayer(0)->AddSection(std::make_unique<TSection>()); }, Beyond},
        {"a section's level count", [](TFrameDataLayers& l) { l.GetLayer(0)->GetSection(0)->LevelCount = 8; },
         Beyond},
        {"the grid colour", [](TFrameDataLayers& l) { l.GetLayer(0)->GridColor = 0x808080; }, Beyond},
        {"a wiring record",
         [](TFrameDataLayers& l) { l.GetLayer(0)->Wiring.Add(std::make_unique<TLineData>()); }, Beyond},
        {"the other layer made current",
         [](TFrameDataLayers& l) {
             l.GetLayer(0)->Current = false;
             l.GetLayer(1)->Current = true;
         },
         Beyond},
    };
    // Each case starts from a fresh program, so the edits never pile up on one another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFrameDataLayers layers;
        MakeProgram(layers);
        const QByteArray whole = DocumentFingerprint::Grid(layers);
        const std::vector<QByteArray> files = DocumentFingerprint::GridFiles(layers);
        const QByteArray beyond = DocumentFingerprint::GridBeyondFiles(layers);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_NE(files[0], files[1]);
        c.edit(layers);
        const std::vector<QByteArray> after = DocumentFingerprint::GridFiles(layers);
        // The whole fingerprint changes exactly when some part of it does.
        EXPECT_EQ(DocumentFingerprint::Grid(layers) != whole, c.part != None);
        EXPECT_EQ(after[0] != files[0], c.part == FileOfFirst);
        EXPECT_EQ(after[1], files[1]);
        EXPECT_EQ(DocumentFingerprint::GridBeyondFiles(layers) != beyond, c.part == Beyond);
        // GridFile of a single layer must equal that layer's entry in GridFiles.
        EXPECT_EQ(DocumentFingerprint::GridFile(*layers.GetLayer(0)), after[0]);
    }
    // A layer removed: the rest tells it, and one file fewer.
    TFrameDataLayers layers;
    MakeProgram(layers);
    const QByteArray beyond = DocumentFingerprint::GridBeyondFiles(layers);
    // Removes the second layer, which leaves one file fingerprint and changes the part beyond the
    // files.
    layers.Delete(1);
    EXPECT_NE(DocumentFingerprint::GridBeyondFiles(layers), beyond);
    EXPECT_EQ(DocumentFingerprint::GridFiles(layers).size(), 1u);
}
