// Chip image writers: packing, repetition, address order, R5M1 headers, channel expansion and
// file naming. Expected bytes are written out from the chip layouts, never taken from the writer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Errors.h"
#include "platform/ScriptedHostUi.h"
#include "studio/grid/ChipConstants.h"
#include "studio/grid/ChipUnit.h"
#include "support/TestFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

/// A layer of `beats` black beats of rows x cols in one current section.
std::unique_ptr<TFrameDataLayer> MakeLayer(int rows, int cols, int beats) {
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->SetRows(rows);
    layer->SetCols(cols);
    auto section = std::make_unique<TSection>();
    for (int i = 0; i < beats; ++i)
        section->Add(std::make_unique<TFrameData>(rows, cols));
    layer->AddSection(std::move(section));
    return layer;
}

TFrameData& Beat(TFrameDataLayer& layer, int i) {
    return *layer.CurrentSection()->GetFrame(i);
}

/// Stores 7-bit levels into a cell.
void SetStored(TFrameData& f, int row, int col, int red, int green, int blue) {
    f.SetColor(row, col, TColor(red * 2) | TColor(green * 2) << 8 | TColor(blue * 2) << 16);
}

/// Appends a wiring record with the given flags, colour order and line counts (red, green, blue).
void AddRecord(TFrameDataLayer& layer, int row, int col, int flags, int order, int red, int green = 0,
               int blue = 0) {
    auto r = std::make_unique<TLineData>();
    r->Row = row;
    r->Col = col;
    r->Flags = uint8_t(flags);
    r->ColorOrder = order;
    r->RedCount = red;
    r->GreenCount = green;
    r->BlueCount = blue;
    layer.Wiring.Add(std::move(r));
}

/// A helper with the chip of the kind bound to the layer.
std::unique_ptr<TChipHelper> MakeHelper(HostUi* ui, int kind, TFrameDataLayer& layer) {
    auto h = std::make_unique<TChipHelper>(ui);
    h->SelectChip(kind);
    h->Chip->Layer = &layer;
    h->Chip->Wiring = &layer.Wiring;
    return h;
}

Bytes Repeat(const Bytes& block, size_t times) {
    Bytes r;
    for (size_t i = 0; i < times; ++i)
        r.insert(r.end(), block.begin(), block.end());
    return r;
}

/// The chip import's reading of the address-line order: bit table[i] of a stored offset gives
/// bit 11 - i of the program offset.
int Unmap(int j, const std::array<int, 12>& table) {
    int r = 0;
    for (int i = 0; i < 12; ++i)
        if (j & (1 << table[size_t(i)])) r |= 1 << (11 - i);
    return r;
}

/// Undoes the address order of every 4096-byte block with `Unmap`.
Bytes Unpermute(const Bytes& file, const std::array<int, 12>& table) {
    Bytes data(file.size());
    for (size_t b = 0; b + 4096 <= file.size(); b += 4096)
        for (int j = 0; j < 4096; ++j)
            data[b + size_t(Unmap(j, table))] = file[b + size_t(j)];
    return data;
}

} // namespace

TEST(ChipUnit, FileNumberPadsToThreeDigits) {
    const struct {
        int N;
        const char* Text;
    } cases[] = {{1, "001"}, {7, "007"}, {10, "010"}, {42, "042"}, {99, "099"}, {123, "123"}, {1000, "1000"}};
    for (const auto& c : cases)
        EXPECT_EQ(TChipHelper::FileNumber(c.N), QString::fromLatin1(c.Text)) << c.N;
}

TEST(ChipUnit, ExpandChannelsFollowsColourOrder) {
    // Order 2 is red, blue, green; green drives two lines.
    TLineData rec;
    rec.Row = 3;
    rec.Col = 5;
    rec.Flags = 7;
    rec.ColorOrder = 2;
    rec.RedCount = 1;
    rec.GreenCount = 2;
    rec.BlueCount = 1;
    std::vector<TLineData> list;
    TChipHelper::ExpandChannels(rec, list);
    ASSERT_EQ(list.size(), 4u);
    const uint8_t flags[] = {1, 4, 2, 2};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].Flags, flags[i]) << i;
        EXPECT_EQ(list[i].Row, 3);
        EXPECT_EQ(list[i].Col, 5);
    }

    // Unwired colours, counts below 1 and unknown orders add nothing; the list is appended to.
    const struct {
        int Flags, Order, Red, Green, Blue;
        std::vector<uint8_t> Expected;
    } cases[] = {{1, 6, 2, 5, 5, {1, 1}},    {6, 4, 5, 1, 2, {2, 4, 4}}, {7, 1, 0, -3, 1, {4}},
                 {7, 0, 1, 1, 1, {}},        {7, 7, 1, 1, 1, {}},        {0, 1, 1, 1, 1, {}},
                 {7, 3, 1, 1, 1, {2, 1, 4}}, {7, 5, 1, 1, 1, {4, 1, 2}}};
    for (const auto& c : cases) {
        TLineData r;
        r.Flags = uint8_t(c.Flags);
        r.ColorOrder = c.Order;
        r.RedCount = c.Red;
        r.GreenCount = c.Green;
        r.BlueCount = c.Blue;
        std::vector<TLineData> out(1);
        TChipHelper::ExpandChannels(r, out);
        ASSERT_EQ(out.size(), c.Expected.size() + 1) << c.Order;
        for (size_t i = 0; i < c.Expected.size(); ++i)
            EXPECT_EQ(out[i + 1].Flags, c.Expected[i]) << c.Order;
    }
}

TEST(ChipUnit, LevelsOfEachKind) {
    // One cell at stored levels red 127, green 126, blue 8: components 254, 252, 16.
    TFrameData f(1, 1);
    SetStored(f, 0, 0, 127, 126, 8);
    TLineData red, green, blue, outside;
    red.Flags = 1;
    green.Flags = 2;
    blue.Flags = 4;
    outside.Flags = 1;
    outside.Col = 1;

    T27C64PutongVexo k0;
    EXPECT_EQ(k0.Level(red, f), 1);
    EXPECT_EQ(k0.Level(green, f), 0); // 252 div 254
    T27C512JBVexo k1;
    EXPECT_EQ(k1.Level(red, f), 15);
    EXPECT_EQ(k1.Level(blue, f), 1);
    TJBR5M1_128 k4;
    EXPECT_EQ(k4.Level(green, f), 126);

    T29010JB_128Vexo k3;
    k3.SetRedLevels(
        TLineArray(ChipConstants::DefaultRedLevels.begin(), ChipConstants::DefaultRedLevels.end()));
    k3.SetGreenLevels(
        TLineArray(ChipConstants::DefaultGreenLevels.begin(), ChipConstants::DefaultGreenLevels.end()));
    k3.SetBlueLevels({9, 99});          // a short table is padded with 0
    EXPECT_EQ(k3.Level(red, f), 110);   // step 15 of the red table
    EXPECT_EQ(k3.Level(green, f), 127); // 252 >> 4 = 15
    EXPECT_EQ(k3.Level(blue, f), 99);   // 16 >> 4 = 1
    EXPECT_EQ(k3.BlueLevels.size(), 16u);
    EXPECT_EQ(k3.BlueLevels[15], 0);
    TLineArray longTable(40, 7);
    k3.SetRedLevels(longTable);
    EXPECT_EQ(k3.RedLevels, TLineArray(16, 7));

    // A cell outside the beat (wiring kept from another program) gives level 0 on every kind.
    EXPECT_EQ(k0.Level(outside, f), 0);
    EXPECT_EQ(k3.Level(outside, f), 0);
    outside.Col = 0;
    outside.Row = -1;
    EXPECT_EQ(k4.Level(outside, f), 0);
}

class ChipFiles : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    ScriptedHostUi Ui;

    QString Path(const QString& rel) const { return Dir.filePath(rel); }
    Bytes Read(const QString& rel) const { return TestFiles::ReadAll(Path(rel)); }
};

TEST_F(ChipFiles, Kind0PacksChannelsAsBitsFirstChannelHigh) {
    // Two red-only records: stored 127 lights, stored 126 stays dark; 2 channels padded to 8.
    auto layer = MakeLayer(1, 2, 1);
    SetStored(Beat(*layer, 0), 0, 0, 127, 0, 0);
    SetStored(Beat(*layer, 0), 0, 1, 126, 0, 0);
    AddRecord(*layer, 0, 0, 1, 1, 1);
    AddRecord(*layer, 0, 1, 1, 1, 1);
    QDir().mkpath(Path("show"));
    auto h = MakeHelper(&Ui, 0, *layer);
    h->WriteImages(Path("show/prog.obj"));

    EXPECT_EQ(QDir(Path("show/prog")).entryList(QDir::Files), QStringList{"prog_001.obj"});
    EXPECT_EQ(Read("show/prog/prog_001.obj"), Bytes(8192, 0x80));
    EXPECT_TRUE(Ui.Messages.empty());
}

TEST_F(ChipFiles, Kind1RepeatsTheProgramAndCutsTheLastRepetition) {
    // Three beats, channels 1 and 2 (nibbles of byte 0) and channel 3 (high nibble of byte 1).
    auto layer = MakeLayer(1, 3, 3);
    SetStored(Beat(*layer, 0), 0, 0, 127, 0, 0); // 254 / 16 = 15
    SetStored(Beat(*layer, 0), 0, 1, 8, 0, 0);   // 16 / 16 = 1
    SetStored(Beat(*layer, 1), 0, 1, 40, 0, 0);  // 80 / 16 = 5
    SetStored(Beat(*layer, 1), 0, 2, 0, 0, 100); // blue: 200 / 16 = 12
    SetStored(Beat(*layer, 2), 0, 0, 7, 0, 0);   // 14 / 16 = 0
    AddRecord(*layer, 0, 0, 1, 1, 1);
    AddRecord(*layer, 0, 1, 1, 1, 1);
    AddRecord(*layer, 0, 2, 4, 1, 0, 0, 1);
    auto h = MakeHelper(&Ui, 1, *layer);
    h->WriteImages(Path("p.obj"));

    const Bytes block = {0xF1, 0x00, 0x00, 0x00, 0x05, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    Bytes expected = Repeat(block, 5461); // 65532 bytes
    expected.insert(expected.end(), {0xF1, 0x00, 0x00, 0x00});
    ASSERT_EQ(expected.size(), 65536u);
    EXPECT_EQ(Read("p/p_001.obj"), expected);
}

TEST_F(ChipFiles, BeatLimitAcceptsTheLimitAndRefusesOneMore) {
    {
        auto layer = MakeLayer(1, 1, 16384);
        AddRecord(*layer, 0, 0, 1, 1, 1);
        MakeHelper(&Ui, 1, *layer)->WriteImages(Path("ok.obj"));
        EXPECT_TRUE(QFile::exists(Path("ok/ok_001.obj")));
        EXPECT_TRUE(Ui.Messages.empty());
    }
    auto layer = MakeLayer(1, 1, 16385);
    AddRecord(*layer, 0, 0, 1, 1, 1);
    MakeHelper(&Ui, 1, *layer)->WriteImages(Path("long.obj"));
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Text, QStringLiteral("程序节拍必须小于16384拍"));
    EXPECT_EQ(Ui.Messages[0].Caption, QStringLiteral("警告"));
    EXPECT_EQ(Ui.Messages[0].Buttons, TMsgButtons::Ok);
    EXPECT_FALSE(QFileInfo::exists(Path("long"))); // no folder either
}

TEST_F(ChipFiles, Kind4WritesHeaderThreeChannelsPerFileAndZeroTail) {
    // Nine channels: three cells wired red, green, blue; 7-bit levels are the stored levels.
    auto layer = MakeLayer(1, 3, 2);
    for (int c = 0; c < 3; ++c) {
        SetStored(Beat(*layer, 0), 0, c, 10 * c + 1, 10 * c + 2, 10 * c + 3);
        SetStored(Beat(*layer, 1), 0, c, 127, 0, 64 + c);
        AddRecord(*layer, 0, c, 7, 1, 1, 1, 1);
    }
    MakeHelper(&Ui, 4, *layer)->WriteImages(Path("r5/show.obj"));

    EXPECT_EQ(QDir(Path("r5/show")).entryList(QDir::Files),
              (QStringList{"show_001.obj", "show_002.obj", "show_003.obj"}));
    for (int f = 1; f <= 3; ++f) {
        const int c = f - 1;
        Bytes expected(8192, 0);
        const Bytes head = {0x55, 0xAA, 0x00, uint8_t(f), 0x01, 0x00, 0x00, 0x02};
        std::copy(head.begin(), head.end(), expected.begin());
        const Bytes tail = {0x55, 0xAA, 0x00, uint8_t(f)};
        std::copy(tail.begin(), tail.end(), expected.begin() + 252);
        const Bytes data = {uint8_t(10 * c + 1), uint8_t(10 * c + 2), uint8_t(10 * c + 3), 127, 0,
                            uint8_t(64 + c)};
        std::copy(data.begin(), data.end(), expected.begin() + 256);
        EXPECT_EQ(Read(QStringLiteral("r5/show/show_00%1.obj").arg(f)), expected) << f;
    }
}

TEST_F(ChipFiles, R5M1HeaderCarriesBigEndianCounts) {
    // 2645 beats fill 8191 bytes; the beat count and file number are big-endian.
    auto layer = MakeLayer(1, 1, 2645);
    SetStored(Beat(*layer, 2644), 0, 0, 0, 0, 5);
    for (int i = 0; i < 100; ++i)
        AddRecord(*layer, 0, 0, 4, 1, 0, 0, 1); // 100 blue channels, 34 files
    MakeHelper(&Ui, 4, *layer)->WriteImages(Path("big.obj"));
    const Bytes f34 = Read("big/big_034.obj");
    ASSERT_EQ(f34.size(), 8192u);
    EXPECT_EQ(Bytes(f34.begin(), f34.begin() + 8), (Bytes{0x55, 0xAA, 0x00, 0x22, 0x01, 0x00, 0x0A, 0x55}));
    // File 34 holds channel 100 and two filler channels; the last beat sits at 256 + 2644 * 3.
    EXPECT_EQ(f34[256 + 2644 * 3], 5);
    EXPECT_EQ(f34[256 + 2644 * 3 + 1], 0);
    EXPECT_EQ(f34[8191], 0);
}

TEST_F(ChipFiles, ManyFilesKeepTheirChannels) {
    // 200 channels on R5M1 give 67 files; channel i reads cell i, whose blue level is i mod 128.
    // Runs of 64 files: the last run starts with file 65.
    auto layer = MakeLayer(1, 200, 1);
    for (int i = 0; i < 200; ++i) {
        SetStored(Beat(*layer, 0), 0, i, 0, 0, i % 128);
        AddRecord(*layer, 0, i, 4, 1, 0, 0, 1);
    }
    auto helper = MakeHelper(&Ui, 4, *layer);
    helper->RunBytes = 64 * (3 + 64);
    helper->WriteImages(Path("many.obj"));
    EXPECT_EQ(QDir(Path("many")).entryList(QDir::Files).size(), 67);
    const struct {
        const char* Name;
        int F;
        Bytes Levels;
    } cases[] = {{"many_064.obj", 64, {61, 62, 63}},
                 {"many_065.obj", 65, {64, 65, 66}},
                 {"many_067.obj", 67, {70, 71, 0}}};
    for (const auto& c : cases) {
        const Bytes f = Read(QStringLiteral("many/") + QLatin1String(c.Name));
        ASSERT_EQ(f.size(), 8192u) << c.Name;
        EXPECT_EQ(Bytes(f.begin(), f.begin() + 8), (Bytes{0x55, 0xAA, 0, uint8_t(c.F), 1, 0, 0, 1}))
            << c.Name;
        EXPECT_EQ(Bytes(f.begin() + 256, f.begin() + 260), (Bytes{c.Levels[0], c.Levels[1], c.Levels[2], 0}))
            << c.Name;
    }
}

TEST(ChipUnit, PermutationOfASwappedBitPairTradesBytes) {
    // A table that carries offset bits 0 and 1 on each other's lines and every other bit on its own.
    const std::array<int, 12> swap01 = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 0, 1};
    T29010JBVexo chip;
    chip.BuildPermutation(swap01);
    EXPECT_EQ(TCustom29010Vexo::AddressBits(6), "000000000110");
    EXPECT_EQ(TCustom29010Vexo::MapAddress("000000000110", swap01), 5);
    EXPECT_EQ(TCustom29010Vexo::MapAddress("0110", swap01), 0);

    Bytes image(8192);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 7 + i / 4096);
    Bytes expected = image;
    for (size_t b : {size_t(0), size_t(4096)})
        for (size_t j = 0; j < 4096; j += 4)
            std::swap(expected[b + j + 1], expected[b + j + 2]);
    chip.PermuteImage(image);
    EXPECT_EQ(image, expected);

    EXPECT_THROW(chip.BuildPermutation({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}), ERefused);
}

TEST(ChipUnit, ChosenAddressOrderIsUndoneByTheImportsInverse) {
    const auto& table = ChipConstants::AddressLineOrder;
    T29010JBVexo chip;
    int moved = 0;
    for (int j = 0; j < 4096; ++j) {
        EXPECT_EQ(Unmap(chip.AddressOrder[size_t(j)], table), j);
        moved += chip.AddressOrder[size_t(j)] != j;
    }
    EXPECT_GT(moved, 4000); // not the plain order
}

TEST_F(ChipFiles, Kind2And3ImagesRestoreThroughTheInverse) {
    // Three beats (the third black), eight channels on two cells; undoing the address order gives
    // the repeating image. A period that does not divide the 16-byte pieces shows the rearranging.
    auto layer = MakeLayer(1, 2, 3);
    SetStored(Beat(*layer, 0), 0, 0, 127, 64, 8);
    SetStored(Beat(*layer, 0), 0, 1, 0, 32, 127);
    SetStored(Beat(*layer, 1), 0, 0, 16, 127, 0);
    SetStored(Beat(*layer, 1), 0, 1, 100, 0, 48);
    AddRecord(*layer, 0, 0, 7, 1, 1, 2, 1); // R G G B
    AddRecord(*layer, 0, 1, 7, 6, 1, 1, 2); // B B G R
    // Components: beat 0 cell 0 (254, 128, 16), cell 1 (0, 64, 254); beat 1 (32, 254, 0), (200, 0, 96).
    {
        MakeHelper(&Ui, 2, *layer)->WriteImages(Path("c2.obj"));
        const Bytes file = Read("c2/c2_001.obj");
        ASSERT_EQ(file.size(), 131072u);
        // 16 levels: beat 0 levels 15 8 8 1 | 15 15 4 0, beat 1 levels 2 15 15 0 | 6 6 0 12, beat 2
        // all 0. 32768 beats: 10922 repetitions of the three, then beats 0 and 1 again.
        const Bytes block = {0xF8, 0x81, 0xFF, 0x40, 0x2F, 0xF0, 0x66, 0x0C, 0, 0, 0, 0};
        Bytes expected = Repeat(block, 10922);
        expected.insert(expected.end(), block.begin(), block.begin() + 8);
        EXPECT_EQ(Unpermute(file, ChipConstants::AddressLineOrder), expected);
        EXPECT_NE(file, expected);
    }
    {
        auto h = std::make_unique<TChipHelper>(&Ui);
        h->RedLevels =
            TLineArray(ChipConstants::DefaultRedLevels.begin(), ChipConstants::DefaultRedLevels.end());
        h->GreenLevels =
            TLineArray(ChipConstants::DefaultGreenLevels.begin(), ChipConstants::DefaultGreenLevels.end());
        h->BlueLevels =
            TLineArray(ChipConstants::DefaultBlueLevels.begin(), ChipConstants::DefaultBlueLevels.end());
        h->SelectChip(3);
        h->Chip->Layer = layer.get();
        h->Chip->Wiring = &layer->Wiring;
        h->WriteImages(Path("c3.obj"));
        const Bytes file = Read("c3/c3_001.obj");
        ASSERT_EQ(file.size(), 131072u);
        // Steps (component >> 4) through the default tables:
        // beat 0: R15 110, G8 44, G8 44, B1 11 | B15 127, B15 127, G4 27, R0 0
        // beat 1: R2 17, G15 127, G15 127, B0 0 | B6 39, B6 39, G0 0, R12 75; beat 2 all 0.
        // 16384 beats: 5461 repetitions of the three, then beat 0 again.
        const Bytes block = {110, 44, 44, 11, 127, 127, 27, 0,  17, 127, 127, 0,
                             39,  39, 0,  75, 0,   0,   0,  0,  0,  0,   0,   0};
        Bytes expected = Repeat(block, 5461);
        expected.insert(expected.end(), block.begin(), block.begin() + 8);
        EXPECT_EQ(Unpermute(file, ChipConstants::AddressLineOrder), expected);
        EXPECT_NE(file, expected);
    }
    EXPECT_TRUE(Ui.Messages.empty());
}

TEST_F(ChipFiles, NameWithoutObjSuffixAndUpperCaseSuffix) {
    auto layer = MakeLayer(1, 1, 1);
    AddRecord(*layer, 0, 0, 1, 1, 1);
    MakeHelper(&Ui, 0, *layer)->WriteImages(Path("UP.OBJ"));
    EXPECT_TRUE(QFile::exists(Path("UP/UP_001.obj")));
    MakeHelper(&Ui, 0, *layer)->WriteImages(Path("plain"));
    EXPECT_TRUE(QFile::exists(Path("plain/plain_001.obj")));
    MakeHelper(&Ui, 0, *layer)->WriteImages(Path("dots.v2.obj"));
    EXPECT_TRUE(QFile::exists(Path("dots.v2/dots.v2_001.obj")));
}

TEST_F(ChipFiles, WiringThatIsOutsideInput) {
    auto layer = MakeLayer(2, 2, 1);
    SetStored(Beat(*layer, 0), 1, 1, 127, 127, 127);
    // No channel at all: says so and creates nothing.
    AddRecord(*layer, 0, 0, 0, 1, 1, 1, 1);
    AddRecord(*layer, 0, 0, 7, 9, 1, 1, 1);
    MakeHelper(&Ui, 0, *layer)->WriteImages(Path("none.obj"));
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Caption, QStringLiteral("警告"));
    EXPECT_FALSE(QFileInfo::exists(Path("none")));

    // Absurd line counts are refused before anything is expanded.
    AddRecord(*layer, 1, 1, 1, 1, 0x7FFFFFFF);
    AddRecord(*layer, 1, 1, 1, 1, 0x7FFFFFFF);
    MakeHelper(&Ui, 0, *layer)->WriteImages(Path("huge.obj"));
    ASSERT_EQ(Ui.Messages.size(), 2u);
    EXPECT_TRUE(Ui.Messages[1].Text.contains(QString::number(ChipConstants::MaxOutputChannels)));
    EXPECT_FALSE(QFileInfo::exists(Path("huge")));

    // Cells outside the grid give level 0, wired cells inside still count.
    layer->Wiring.FreeAll();
    AddRecord(*layer, 5, 0, 1, 1, 1);
    AddRecord(*layer, 1, -1, 1, 1, 1);
    AddRecord(*layer, 1, 1, 1, 1, 1);
    MakeHelper(&Ui, 0, *layer)->WriteImages(Path("out.obj"));
    EXPECT_EQ(Read("out/out_001.obj"), Bytes(8192, 0x20));
}

TEST_F(ChipFiles, ExportAsksForTheNameAndReportsAFailurePartWay) {
    auto layer = MakeLayer(1, 1, 1);
    SetStored(Beat(*layer, 0), 0, 0, 127, 0, 0);
    for (int i = 0; i < 9; ++i)
        AddRecord(*layer, 0, 0, 1, 1, 1); // two files of 8 channels
    // The second file's name is taken by a folder, so writing stops after the first file.
    QDir().mkpath(Path("fail/fail_002.obj"));
    Ui.FileAnswers.push_back({Path("fail.obj")});
    auto h = MakeHelper(&Ui, 0, *layer);
    h->Export();
    ASSERT_EQ(Ui.Filters, QStringList{QStringLiteral("芯片文件(*.obj)|*.obj")});
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Caption, QStringLiteral("错误"));
    EXPECT_EQ(Read("fail/fail_001.obj"), Bytes(8192, 0xFF));

    // Cancelling the dialog writes nothing.
    h->Export();
    EXPECT_EQ(Ui.Filters.size(), 2);
    EXPECT_EQ(Ui.Messages.size(), 1u);

    // Without a wiring list no dialog is shown.
    h->Chip->Wiring = nullptr;
    h->Export();
    EXPECT_EQ(Ui.Filters.size(), 2);
}

TEST_F(ChipFiles, ExportRefusesBeforeTheDialogAndTellsWhatItWrote) {
    auto layer = MakeLayer(1, 1, 16385);
    for (int i = 0; i < 9; ++i)
        AddRecord(*layer, 0, 0, 1, 1, 1);
    // Kind 1 takes at most 16384 beats: refused before a name is asked for.
    Ui.FileAnswers.push_back({Path("long.obj")});
    MakeHelper(&Ui, 1, *layer)->Export();
    EXPECT_TRUE(Ui.Filters.isEmpty());
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.LastText(), QStringLiteral("程序节拍必须小于16384拍"));
    EXPECT_FALSE(QFileInfo::exists(Path("long")));

    // Kind 2 takes them: two files (nine channels) in the folder of the name.
    MakeHelper(&Ui, 2, *layer)->Export();
    ASSERT_EQ(Ui.Messages.size(), 2u);
    EXPECT_EQ(Ui.LastText(), QStringLiteral("已输出2个芯片文件,保存在文件夹:\n%1").arg(Path("long")));
    EXPECT_EQ(Ui.Messages[1].Caption, QStringLiteral("提示"));
    EXPECT_EQ(Ui.Messages[1].Icon, TMsgIcon::Information);
    EXPECT_EQ(QDir(Path("long")).entryList(QDir::Files).size(), 2);
}

TEST(ChipUnit, BothProgramsTakeTheSameNumberOfChannels) {
    EXPECT_EQ(ChipConstants::MaxOutputChannels, 147456);
    const struct {
        int64_t channels;
        const char* refusal;
    } cases[] = {
        {0, "没有可输出的线路"},
        {1, ""},
        {16385, ""},
        {147456, ""},
        {147457, "输出线路数不能超过147456路"},
        {int64_t(INT32_MAX) * 2, "输出线路数不能超过147456路"},
    };
    for (const auto& c : cases) {
        auto layer = MakeLayer(1, 1, 1);
        // The channels in records of at most INT32_MAX lines each.
        for (int64_t left = c.channels; left > 0; left -= INT32_MAX)
            AddRecord(*layer, 0, 0, 1, 1, int(std::min<int64_t>(left, INT32_MAX)));
        TChipHelper h(nullptr);
        h.SelectChip(0);
        h.Chip->Layer = layer.get();
        h.Chip->Wiring = &layer->Wiring;
        EXPECT_EQ(h.Refusal(), QString::fromUtf8(c.refusal)) << c.channels;
    }
}

TEST(ChipUnit, BeatStringsOfALaterRunAndOfBeatsOfAnotherSize) {
    // Channels 2..4 of the list: padded to 8 bytes; the second beat is smaller than the first, so
    // its cell (1, 1) lies outside and reads 0.
    auto layer = MakeLayer(2, 2, 1);
    SetStored(Beat(*layer, 0), 1, 1, 127, 64, 2);
    layer->CurrentSection()->Add(std::make_unique<TFrameData>(1, 1));
    SetStored(Beat(*layer, 1), 0, 0, 0, 0, 127);
    std::vector<TLineData> list(5);
    const int cells[5][3] = {{0, 0, 1}, {0, 0, 1}, {1, 1, 2}, {1, 1, 1}, {0, 0, 4}}; // row, col, flag
    for (int i = 0; i < 5; ++i) {
        list[size_t(i)].Row = cells[i][0];
        list[size_t(i)].Col = cells[i][1];
        list[size_t(i)].Flags = uint8_t(cells[i][2]);
    }
    TChipHelper h(nullptr);
    h.SelectChip(4);
    h.Chip->Layer = layer.get();
    const TBeatStrings s = h.BuildBeatStrings(list, 2, 3, 8);
    EXPECT_EQ(s.First, 2);
    EXPECT_EQ(s.Count, 2);
    ASSERT_EQ(s.Length, 8);
    EXPECT_EQ(Bytes(s.Beat(0), s.Beat(0) + 8), (Bytes{64, 127, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(s.Beat(1), s.Beat(1) + 8), (Bytes{0, 0, 127, 0, 0, 0, 0, 0}));
}

TEST_F(ChipFiles, EveryKindMatchesTheLayoutsOnAMixedWiring) {
    // Runs of cells in colour order, reversed orders, lines driven twice, a cell outside the grid
    // and a record without colours, over beats of varied colours. The expected files are built
    // here channel by channel from the chip layouts.
    const int rows = 4, cols = 5, beats = 7;
    auto layer = MakeLayer(rows, cols, beats);
    uint32_t seed = 12345;
    for (int b = 0; b < beats; ++b)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                seed = seed * 1103515245u + 12345u;
                TColor colour = TColor(seed >> 8) & 0xFEFEFE;
                if ((b + r + c) % 5 == 0) colour |= 0xFEFEFE; // some cells at full level
                Beat(*layer, b).SetColor(r, c, colour);
            }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (r == 2)
                AddRecord(*layer, r, cols - 1 - c, 7, 6, 1, 1, 1); // blue, green, red backwards
            else
                AddRecord(*layer, r, c, 7, 1, 1, 1, 1);
    AddRecord(*layer, 1, 1, 5, 2, 2, 0, 3);
    AddRecord(*layer, 9, 0, 7, 1, 1, 1, 1); // outside the grid
    AddRecord(*layer, 0, 0, 0, 1, 1, 1, 1); // no colour
    AddRecord(*layer, 3, 4, 2, 3, 0, 2, 0);

    std::vector<TLineData> channels;
    for (const TLineData* record : layer->Wiring)
        TChipHelper::ExpandChannels(*record, channels);
    const auto component = [&](const TLineData& ch, int b) -> int {
        if (ch.Row >= rows || ch.Col >= cols) return -1;
        const TColor c = Beat(*layer, b).GetColor(ch.Row, ch.Col);
        return ch.Flags == 1 ? int(c & 0xFF) : ch.Flags == 2 ? int(c >> 8 & 0xFF) : int(c >> 16 & 0xFF);
    };
    const auto level = [&](int kind, size_t i, int b) -> int {
        if (i >= channels.size()) return 0;
        const int c = component(channels[i], b);
        if (c < 0) return 0;
        switch (kind) {
        case 0:
            return c / 254;
        case 1:
        case 2:
            return c >> 4;
        case 3: {
            const auto& t = channels[i].Flags == 1   ? ChipConstants::DefaultRedLevels
                            : channels[i].Flags == 2 ? ChipConstants::DefaultGreenLevels
                                                     : ChipConstants::DefaultBlueLevels;
            return t[size_t(c >> 4)];
        }
        default:
            return c >> 1;
        }
    };
    const struct {
        int MaxBeats, ImageSize, PerFile;
    } kinds[] = {{8192, 8192, 8}, {16384, 65536, 8}, {32768, 131072, 8}, {16384, 131072, 8}, {2645, 8192, 3}};
    for (int kind = 0; kind < 5; ++kind) {
        const auto& k = kinds[kind];
        auto h = std::make_unique<TChipHelper>(&Ui);
        h->RedLevels.assign(ChipConstants::DefaultRedLevels.begin(), ChipConstants::DefaultRedLevels.end());
        h->GreenLevels.assign(ChipConstants::DefaultGreenLevels.begin(), ChipConstants::DefaultGreenLevels.end());
        h->BlueLevels.assign(ChipConstants::DefaultBlueLevels.begin(), ChipConstants::DefaultBlueLevels.end());
        h->SelectChip(kind);
        h->Chip->Layer = layer.get();
        h->Chip->Wiring = &layer->Wiring;
        const QString name = QStringLiteral("mix%1").arg(kind);
        h->WriteImages(Path(name + QStringLiteral(".obj")));
        const int files = int((channels.size() + size_t(k.PerFile) - 1) / size_t(k.PerFile));
        for (int f = 1; f <= files; ++f) {
            // The packed bytes of each beat of this file's channels.
            std::vector<Bytes> packed(beats);
            for (int b = 0; b < beats; ++b) {
                const size_t g = size_t(f - 1) * size_t(k.PerFile);
                Bytes& p = packed[size_t(b)];
                if (kind == 0) {
                    uint8_t byte = 0;
                    for (int j = 0; j < 8; ++j)
                        if (level(kind, g + size_t(j), b) != 0) byte |= uint8_t(0x80 >> j);
                    p.push_back(byte);
                } else if (kind <= 2) {
                    for (int j = 0; j < 8; j += 2)
                        p.push_back(uint8_t(level(kind, g + size_t(j), b) << 4 | level(kind, g + size_t(j) + 1, b)));
                } else {
                    for (int j = 0; j < k.PerFile; ++j)
                        p.push_back(uint8_t(level(kind, g + size_t(j), b)));
                }
            }
            Bytes expected(size_t(k.ImageSize), 0);
            if (kind == 4) {
                const Bytes head = {0x55, 0xAA, 0, uint8_t(f), 1, 0, 0, uint8_t(beats)};
                std::copy(head.begin(), head.end(), expected.begin());
                expected[252] = 0x55;
                expected[253] = 0xAA;
                expected[255] = uint8_t(f);
                for (int b = 0; b < beats; ++b)
                    std::copy(packed[size_t(b)].begin(), packed[size_t(b)].end(),
                              expected.begin() + 256 + b * 3);
            } else {
                const size_t bpb = packed[0].size();
                for (int t = 0; t < k.MaxBeats && size_t(t + 1) * bpb <= expected.size(); ++t)
                    std::copy(packed[size_t(t % beats)].begin(), packed[size_t(t % beats)].end(),
                              expected.begin() + std::ptrdiff_t(size_t(t) * bpb));
            }
            const Bytes file = Read(QStringLiteral("%1/%1_%2.obj").arg(name, TChipHelper::FileNumber(f)));
            const Bytes actual = kind == 2 || kind == 3 ? Unpermute(file, ChipConstants::AddressLineOrder) : file;
            EXPECT_EQ(actual, expected) << "kind " << kind << " file " << f;
        }
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("%1/%1_%2.obj").arg(name, TChipHelper::FileNumber(files + 1)))));
    }
    EXPECT_TRUE(Ui.Messages.empty());
}

TEST_F(ChipFiles, PerColourTablesOverLongRunsOfCells) {
    // Twelve cells in a row wired red, green, blue: 36 consecutive bytes of each beat, looked
    // up 16 at a time with a different table per colour, then the rest one by one.
    auto layer = MakeLayer(1, 12, 2);
    for (int c = 0; c < 12; ++c) {
        SetStored(Beat(*layer, 0), 0, c, 127 - c * 20, c * 21, (c * 37) % 128);
        SetStored(Beat(*layer, 1), 0, c, c * 9, 127 - c * 3, 64 + c);
        AddRecord(*layer, 0, c, 7, 1, 1, 1, 1);
    }
    auto h = std::make_unique<TChipHelper>(&Ui);
    for (int i = 0; i < 16; ++i) {
        h->RedLevels.push_back(uint8_t(1 + i * 7));
        h->GreenLevels.push_back(uint8_t(120 - i * 5));
        h->BlueLevels.push_back(uint8_t(i * i % 128));
    }
    h->SelectChip(3);
    h->Chip->Layer = layer.get();
    h->Chip->Wiring = &layer->Wiring;
    std::vector<TLineData> channels;
    for (const TLineData* record : layer->Wiring)
        TChipHelper::ExpandChannels(*record, channels);
    ASSERT_EQ(channels.size(), 36u);
    h->WriteImages(Path("t3.obj"));
    for (int f = 0; f < 5; ++f) {
        const Bytes data =
            Unpermute(Read(QStringLiteral("t3/t3_%1.obj").arg(TChipHelper::FileNumber(f + 1))),
                      ChipConstants::AddressLineOrder);
        for (int b = 0; b < 2; ++b)
            for (int j = 0; j < 8; ++j) {
                const int ch = f * 8 + j;
                const uint8_t want = ch < 36 ? h->Chip->Level(channels[size_t(ch)], Beat(*layer, b)) : 0;
                EXPECT_EQ(data[size_t(b * 8 + j)], want) << "file " << f << " beat " << b << " line " << j;
            }
    }
}

TEST_F(ChipFiles, ALaterExportWithFewerChannelsLeavesTheRestDark) {
    // The writer keeps its buffers between exports: a last file with fewer than eight channels
    // must not show the levels an earlier, wider export left there.
    auto layer = MakeLayer(1, 1, 1);
    SetStored(Beat(*layer, 0), 0, 0, 127, 0, 0);
    for (int i = 0; i < 16; ++i)
        AddRecord(*layer, 0, 0, 1, 1, 1);
    auto h = MakeHelper(&Ui, 0, *layer);
    h->WriteImages(Path("wide.obj"));
    EXPECT_EQ(Read("wide/wide_002.obj"), Bytes(8192, 0xFF));
    layer->Wiring.FreeAll();
    for (int i = 0; i < 9; ++i)
        AddRecord(*layer, 0, 0, 1, 1, 1);
    h->WriteImages(Path("narrow.obj"));
    EXPECT_EQ(Read("narrow/narrow_001.obj"), Bytes(8192, 0xFF));
    EXPECT_EQ(Read("narrow/narrow_002.obj"), Bytes(8192, 0x80));
    EXPECT_TRUE(Ui.Messages.empty());
}
