/*
 * Checks the sampler's frame cells and the layer file they are saved to. A colour set on a cell
 * keeps four bits per channel, reads back widened to eight bits, and is written as three bytes.
 * TLayers starts with one base layer and numbers each unnamed layer added after it.
 * TOldLayerStream writes a big-endian header for each layer followed by every beat's cells, and
 * SaveToFile replaces the target only when the whole write succeeds.
 */
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "sampler/FrameDataUnit.h"
#include "support/TestFiles.h"

using namespace sampler;

namespace {

// Writes one frame's cells into a memory stream so that the exact bytes can be compared.
std::vector<uint8_t> CellBytes(const TFrameData& frame) {
    TMemoryStream s;
    frame.WriteCells(s);
    return s.Data();
}

} // namespace

TEST(SamplerFrameData, PixelToCellToBytes) {
    struct Case {
        uint32_t Colour;
        uint16_t Cell;
        uint32_t Shown;
        std::vector<uint8_t> Bytes;
    };
    // Each channel keeps its top four bits: 200, 100, 20 become 12, 6, 1, which is cell 0xC61 with
    // red in the high nibble. GetColor widens a nibble by multiplying by 17 (12 gives 204), and
    // the file byte is that value halved (204 gives 102). 0x7F giving 7 shows truncation, not
    // rounding.
    const Case cases[] = {
        {RGB(255, 255, 255), 0xFFF, RGB(255, 255, 255), {127, 127, 127}},
        {RGB(200, 100, 20), 0xC61, RGB(204, 102, 17), {102, 51, 8}},
        {RGB(0, 0, 0), 0x000, RGB(0, 0, 0), {0, 0, 0}},
        {RGB(15, 16, 255), 0x01F, RGB(0, 17, 255), {0, 8, 127}},
        {RGB(0x80, 0x7F, 0x10), 0x871, RGB(136, 119, 17), {68, 59, 8}},
    };
    for (const Case& c : cases) {
        TFrameData f(1, 1);
        f.SetCellColor(0, 0, c.Colour);
        EXPECT_EQ(f.Cell(0, 0), c.Cell) << std::hex << c.Colour;
        EXPECT_EQ(f.GetColor(0, 0), c.Shown) << std::hex << c.Colour;
        EXPECT_EQ(CellBytes(f), c.Bytes) << std::hex << c.Colour;
    }
}

TEST(SamplerFrameData, CellsAreWrittenRowAfterRow) {
    TFrameData f(2, 2);
    f.SetCellColor(0, 1, RGB(255, 0, 0));
    f.SetCellColor(1, 0, RGB(0, 0, 255));
    // Cells are written row by row: (0,0) unset gives 0,0,0, then (0,1) red gives 127,0,0, then
    // (1,0) blue gives 0,0,127, then (1,1) unset gives 0,0,0.
    EXPECT_EQ(CellBytes(f), (std::vector<uint8_t>{0, 0, 0, 127, 0, 0, 0, 0, 127, 0, 0, 0}));
}

TEST(SamplerFrameData, RefusesRowsOrColumnsBelowOne) {
    // Zero or negative rows or columns throw EVexoError, and the message carries both values.
    const std::pair<int, int> sizes[] = {{0, 5}, {5, 0}, {-1, 1}};
    for (auto [rows, cols] : sizes) {
        try {
            TFrameData f(rows, cols);
            ADD_FAILURE() << rows << "x" << cols;
        } catch (const EVexoError& e) {
            EXPECT_EQ(e.Message(), QString::asprintf("行数:%d或列数:%d小于1", rows, cols));
        }
    }
}

TEST(SamplerLayers, NamesAndSelection) {
    TLayers layers;
    // A fresh TLayers already holds one base layer, marked Placeholder and current.
    ASSERT_EQ(layers.Count(), 1);
    EXPECT_EQ(layers.Layer(0).Name, QStringLiteral("底管"));
    EXPECT_EQ(layers.CurrentLayer(), &layers.Layer(0));
    EXPECT_EQ(layers.Layer(0).Placeholder, 1);

    // AddLayer makes the new layer current and clears Selected on the base layer; unnamed layers
    // are numbered starting from 1.
    TLayer& first = layers.AddLayer();
    EXPECT_EQ(first.Name, QStringLiteral("第1层"));
    EXPECT_EQ(layers.CurrentLayer(), &first);
    EXPECT_EQ(layers.Layer(0).Selected, 0);
    // A named layer takes no number, so the next unnamed layer is the second one.
    layers.AddLayer(QStringLiteral("灯带"));
    EXPECT_EQ(layers.AddLayer().Name, QStringLiteral("第2层"));
    EXPECT_EQ(layers.Count(), 4);

    // Reset goes back to the single base layer and starts the numbering again.
    layers.Reset();
    ASSERT_EQ(layers.Count(), 1);
    EXPECT_EQ(layers.Layer(0).Name, QStringLiteral("底管"));
    EXPECT_EQ(layers.AddLayer().Name, QStringLiteral("第1层"));
}

TEST(SamplerLayerStream, TwoBeatFileMatchesTheLayout) {
    TLayers layers;
    TLayer& layer = *layers.CurrentLayer();
    layer.Rows = 1;
    layer.Cols = 2;
    layer.CellHeight = 10;
    layer.CellWidth = 10;
    layer.ColorCount = 3;
    layer.ScanType = 1;
    auto a = std::make_unique<TFrameData>(1, 2);
    a->SetCellColor(0, 0, RGB(255, 255, 255));
    a->SetCellColor(0, 1, RGB(200, 100, 20));
    auto b = std::make_unique<TFrameData>(1, 2);
    b->SetCellColor(0, 1, RGB(0x10, 0x20, 0x30));
    layer.AddFrame(std::move(a));
    layer.AddFrame(std::move(b));

    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("two.tol"));
    // The old file is longer than the new output, so any leftover tail would show in the
    // comparison.
    TestFiles::WriteAll(name, std::vector<uint8_t>(100, 0xEE)); // an older, longer file is replaced
    TOldLayerStream(layers).SaveToFile(name);
    // In beat 2, RGB(0x10, 0x20, 0x30) keeps nibbles 1, 2, 3, which widen to 17, 34, 51 and are
    // halved to 8, 17, 25 (0x08, 0x11, 0x19).
    const std::vector<uint8_t> expected = {
        0x00, 0x00, 0x00, 0x02,             // beats
        0x00, 0x01,                         // rows
        0x00, 0x02,                         // columns
        0x00, 0x0A,                         // cell height
        0x00, 0x0A,                         // cell width
        0x03,                               // base colours
        0x01,                               // gradient scan
        0x7F, 0x7F, 0x7F, 0x66, 0x33, 0x08, // beat 1: white, RGB(200, 100, 20)
        0x00, 0x00, 0x00, 0x08, 0x11, 0x19, // beat 2: black, RGB(0x10, 0x20, 0x30)
    };
    EXPECT_EQ(TestFiles::ReadAll(name), expected);
}

TEST(SamplerLayerStream, OneBlockPerLayerWithItsOwnHeader) {
    TLayers layers;
    TLayer& first = *layers.CurrentLayer();
    first.Rows = 2;
    first.Cols = 1;
    first.CellHeight = 8;
    first.CellWidth = 12;
    first.ColorCount = 1;
    first.ScanType = 0;
    auto f = std::make_unique<TFrameData>(2, 1);
    f->SetCellColor(1, 0, RGB(0, 255, 0));
    first.AddFrame(std::move(f));
    TLayer& second = layers.AddLayer();
    // 0x10003 is written as 0x0003. The second layer keeps the values a new layer starts with:
    // cells of 10 × 10, 3 colours and scan type 0.
    second.Rows = 0x10003; // only the low 16 bits reach the file
    second.Cols = 4;

    TMemoryStream s;
    TOldLayerStream(layers).WriteLayers(s);
    // First layer: 1 beat, 2 rows, 1 column, cell height 8, cell width 12, 1 colour, scan type 0,
    // then cell (0,0) black and cell (1,0) green as 0,127,0. The second layer has a beat count of
    // 0 and no cell bytes.
    const std::vector<uint8_t> expected = {
        0, 0, 0, 1, 0, 2, 0, 1, 0, 8,  0, 12, 1, 0, 0, 0, 0, 0, 127, 0, // first layer, one beat
        0, 0, 0, 0, 0, 3, 0, 4, 0, 10, 0, 10, 3, 0,                     // second layer, no beats
    };
    EXPECT_EQ(s.Data(), expected);
}

TEST(SamplerLayerStream, FailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("keep.tol"));
    const std::vector<uint8_t> old = {1, 2, 3};
    TestFiles::WriteAll(name, old);

    TLayers layers;
    TLayer& layer = *layers.CurrentLayer();
    layer.Rows = 2;
    layer.Cols = 2;
    layer.AddFrame(std::make_unique<TFrameData>(2, 2));
    layer.AddFrame(std::make_unique<TFrameData>(3, 2)); // not the layer's size
    // A 3 × 2 frame in a 2 × 2 layer makes the save throw EFormatError; the old bytes stay and no
    // temporary file is left in the folder.
    EXPECT_THROW(TOldLayerStream(layers).SaveToFile(name), EFormatError);
    EXPECT_EQ(TestFiles::ReadAll(name), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // Saving into a folder that does not exist throws EIOError.
    EXPECT_THROW(TOldLayerStream(layers).SaveToFile(dir.filePath(QStringLiteral("missing/x.tol"))), EIOError);
}
