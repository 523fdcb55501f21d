/*
 * Tests for reading and writing movie files through TMovieFile, which loads into and saves from
 * the TDoc bound to it. Load binds a document and reads a file image from memory, and SavedBody
 * reads a written file back, checks its signature and inflates the body behind the header. Fixture
 * builders lay out the legacy (versions 1 and 3) and version-6 bodies, the grid layers and the
 * trailing music block. The checks cover the layers and shapes a load fills in, where music is
 * extracted and under what name, and that refused, damaged or oversized input leaves a
 * sentinel-filled document untouched. The save checks compare written bytes with the bytes read,
 * and check that a failing save leaves the previous file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/Gbk.h"
#include "platform/Random.h"
#include "platform/WorkFolder.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/LEDGraphic.h"
#include "support/TestFiles.h"
#include "tests/vector/MovieFixtures.h"

using namespace movietest;

namespace {

// Binding first makes the load fill this document. withAttached goes straight to LoadFromStream
// and decides whether attached music is extracted. The result is the loader's own: false for a
// refused signature.
bool Load(TDoc& doc, TMovieFile& movie, const Bytes& file, bool withAttached = true) {
    doc.Bind(movie);
    TMemoryStream s(file.v);
    return movie.LoadFromStream(s, withAttached);
}

// EXPECT rather than ASSERT, so a wrong signature is reported and the body is still inflated for
// comparison.
std::vector<uint8_t> SavedBody(const QString& path, uint8_t version) {
    auto bytes = TestFiles::ReadAll(path);
    EXPECT_GE(bytes.size(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6), Signature(version).v);
    // Version 1 puts a 32-bit plain length after the six signature bytes (see the check at offset
    // 6 below), so its body starts at 10. Versions 3 and 6 start at 6.
    const size_t skip = version == 1 ? 10 : 6;
    return InflateAll(bytes.data() + skip, bytes.size() - skip);
}

} // namespace

// Only the exact five-byte prefix followed by 1, 3 or 6 is accepted. Versions 0 and 2, a changed
// second or fifth byte, a five-byte stream and an empty stream all give -1.
TEST(MovieFile, SignatureNamesTheVersionsVexoStudioReads) {
    struct Case {
        std::vector<uint8_t> bytes;
        int expected;
    };
    const Case cases[] = {
        {{0x51, 0, 0x56, 0, 0x58, 1}, 1},
        {{0x51, 0, 0x56, 0, 0x58, 3}, 3},
        {{0x51, 0, 0x56, 0, 0x58, 6}, 6},
        {{0x51, 0, 0x56, 0, 0x58, 0}, -1},
        {{0x51, 0, 0x56, 0, 0x58, 2}, -1},
        {{0x51, 0, 0x56, 0, 0x59, 6}, -1},
        {{0x51, 1, 0x56, 0, 0x58, 6}, -1},
        {{0x51, 0, 0x56, 0, 0x58}, -1},
        {{}, -1},
    };
    for (const Case& c : cases) {
        TMemoryStream s(c.bytes);
        // The stream size is printed so that a failing case can be told apart.
        EXPECT_EQ(TMovieFile::ReadSignature(s), c.expected) << c.bytes.size();
    }
}

// The same legacy body is read in two wrappers: version 1 through V1File, and version 3 as the
// signature directly followed by the deflated body, with no length field.
TEST(MovieFile, LegacyBodyFillsOneGridLayerAndNumberedDrawingLayers) {
    for (uint8_t version : {1, 3}) {
        TDoc doc;
        // Sentinel values make any field that the load fails to overwrite show up in the checks.
        doc.FillSentinel();
        TMovieFile movie;
        Bytes file = version == 1 ? V1File(LegacyBody()) : Signature(3);
        if (version == 3) {
            auto z = Deflate(LegacyBody().v);
            file.v.insert(file.v.end(), z.begin(), z.end());
        }
        ASSERT_TRUE(Load(doc, movie, file)) << int(version);
        EXPECT_EQ(movie.Width, 640);
        EXPECT_EQ(movie.Height, 480);
        EXPECT_EQ(std::vector<int32_t>(movie.Bounds, movie.Bounds + 4), (std::vector<int32_t>{1, 2, 3, 4}));

        ASSERT_EQ(doc.Grid.Count(), 1);
        TFrameDataLayer* g = doc.Grid.GetLayer(0);
        EXPECT_EQ(g->Rows(), 1);
        EXPECT_EQ(g->Cols(), 2);
        EXPECT_EQ(g->CellWidth, 10);
        EXPECT_EQ(g->CellHeight, 12);
        EXPECT_EQ(g->ScanType, 1);
        EXPECT_EQ(g->ColorCount, 3);
        EXPECT_EQ(g->GridColor, 0x808080u);
        ASSERT_EQ(g->CurrentSection()->Count(), 2);
        // 0x0F80: red 255, green 136, blue 0 at 8 bits, stored at 7 bits.
        EXPECT_EQ(g->GetFrame(0)->GetRaw(0, 0), (TCellRGB{127, 68, 0}));
        EXPECT_EQ(g->GetFrame(0)->GetRaw(0, 1), (TCellRGB{8, 17, 25}));
        EXPECT_EQ(g->GetFrame(1)->GetRaw(0, 0), (TCellRGB{127, 127, 127}));

        ASSERT_EQ(doc.Control.GetCount(), 2);
        EXPECT_EQ(doc.Control.GetLayer(0)->Name, QStringLiteral("第1层"));
        EXPECT_EQ(doc.Control.GetLayer(1)->Name, QStringLiteral("第2层"));
        EXPECT_FALSE(doc.Control.GetLayer(0)->Current);
        // Only the last drawing layer read is left current.
        EXPECT_TRUE(doc.Control.GetLayer(1)->Current);
        ASSERT_EQ(doc.Control.GetLayer(0)->GetCount(), 1);
        auto* line = dynamic_cast<TLine*>(doc.Control.GetLayer(0)->GetItem(0));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetPenWidth(), 65536); // whole pixels taken as 16.16
        // Code 13 makes no shape; the LED header after it is still read in step.
        ASSERT_EQ(doc.Control.GetLayer(1)->GetCount(), 1);
        EXPECT_NE(dynamic_cast<TLEDGraphic*>(doc.Control.GetLayer(1)->GetItem(0)), nullptr);
        // A positive BusyCount shows the load entered the busy state. BusyDepth 0 shows every
        // entry was matched by a leave.
        EXPECT_GT(doc.Ui.BusyCount, 0);
        EXPECT_EQ(doc.Ui.BusyDepth, 0);
    }
}

TEST(MovieFile, LegacyScanTypeOtherThanZeroOrOneKeepsTheLayersOwn) {
    // Scan types 0 and 1 are taken from the file. 2 and 255 leave the layer's own value, which is
    // 0 here. The grid colour is the same in every case.
    for (auto [scan, expected] : {std::pair{0, 0}, {1, 1}, {2, 0}, {255, 0}}) {
        TDoc doc;
        TMovieFile movie;
        ASSERT_TRUE(Load(doc, movie, V1File(LegacyBody(uint8_t(scan)))));
        EXPECT_EQ(doc.Grid.GetLayer(0)->ScanType, expected) << scan;
        EXPECT_EQ(doc.Grid.GetLayer(0)->GridColor, 0x808080u);
    }
}

TEST(MovieFile, VersionSixBodyReadsShapesGroupsAndGridLayers) {
    TDoc doc;
    doc.FillSentinel();
    // The flag is set beforehand so that the check after loading proves the load resets it to 0.
    doc.Control.ControlFlag = 1;
    TMovieFile movie;
    ASSERT_TRUE(Load(doc, movie, V6File(V6Body())));
    EXPECT_EQ(movie.Width, 640);
    EXPECT_EQ(movie.Height, 480);
    EXPECT_EQ(doc.Control.ControlFlag, 0);
    ASSERT_EQ(doc.Control.GetCount(), 1);
    TLayer* layer = doc.Control.GetLayer(0);
    EXPECT_EQ(layer->Name, QStringLiteral("第1层"));
    ASSERT_EQ(layer->GetCount(), 2);
    auto* line = dynamic_cast<TLine*>(layer->GetItem(0));
    ASSERT_NE(line, nullptr);
    // Points are 16.16 fixed point, so 100 << 16 = 6553600 is 100 pixels. Position is a float in
    // pixels.
    EXPECT_EQ(line->Points.Points[1].X, 100 << 16);
    EXPECT_FLOAT_EQ(line->Position.X, 5);
    // Loaded shapes draw onto the document's canvas.
    EXPECT_EQ(line->Graphics->Bitmap, &doc.Canvas);
    auto* group = dynamic_cast<TGroup*>(layer->GetItem(1));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Children.Count(), 1);
    ASSERT_EQ(doc.Grid.Count(), 1);
    EXPECT_EQ(doc.Grid.GetLayer(0)->GetFrame(0)->GetRaw(0, 1), (TCellRGB{127, 0, 64}));
    // The default music block of V6Body holds no music, so nothing is named and HasAttachedFile
    // stays 0.
    EXPECT_TRUE(movie.AttachedFile.isEmpty());
    EXPECT_EQ(movie.HasAttachedFile, 0);
}

// Stored widths below 65536 (one pixel in 16.16) are shifted left 16: 3 becomes 196608, and 32768
// becomes 0x80000000 after wrapping. 0 stays 0, and 65536 and 131072 are kept as stored.
TEST(MovieFile, VersionSixPenWidthBelowOneIsTakenAsWholePixels) {
    struct Case {
        int32_t stored;
        int32_t expected;
    };
    for (const Case c : {Case{65536, 65536}, Case{3, 196608}, Case{32768, int32_t(0x80000000u)}, Case{0, 0},
                         Case{131072, 131072}}) {
        Bytes body;
        // Width, height, four bounds, a byte 1, one drawing layer, mask flag 0 and one shape. The
        // byte offsets used in the damage test follow this layout.
        body.i32(100).i32(100).i32(0).i32(0).i32(0).i32(0).u8(1).i32(1).u8(0).i32(1);
        body.add(V6Line(c.stored, 0, 0, 1 << 16, 1 << 16));
        body.add(GridLayers(0, 0, 0, 0, 0, 0)).add(Attached());
        TDoc doc;
        TMovieFile movie;
        ASSERT_TRUE(Load(doc, movie, V6File(body)));
        EXPECT_EQ(doc.Control.GetLayer(0)->GetItem(0)->GetPenWidth(), c.expected) << c.stored;
    }
}

TEST(MovieFile, VersionSixWithoutDrawingLayersGivesTheDefaultCanvasAndStillReadsTheGrid) {
    // A zero or negative layer count reads no drawing layers, and the movie keeps the default 800
    // by 600 rather than the stored 1234 by 987. The grid block after it is still read, giving a
    // first cell of {1, 2, 3}.
    for (int32_t layers : {0, -5}) {
        Bytes body;
        body.i32(1234).i32(987).i32(0).i32(0).i32(0).i32(0).u8(1).i32(layers);
        body.add(GridLayers(1, 2, 3, 4, 5, 6)).add(Attached());
        TDoc doc;
        doc.FillSentinel();
        TMovieFile movie;
        ASSERT_TRUE(Load(doc, movie, V6File(body)));
        EXPECT_EQ(movie.Width, 800);
        EXPECT_EQ(movie.Height, 600);
        EXPECT_EQ(doc.Control.GetCount(), 0);
        ASSERT_EQ(doc.Grid.Count(), 1);
        EXPECT_EQ(doc.Grid.GetLayer(0)->GetFrame(0)->GetRaw(0, 0), (TCellRGB{1, 2, 3}));
    }
}

TEST(MovieFile, MaskedLayerTakesItsMaskShapeAndTheSharedBitmap) {
    Bytes body;
    // Mask flag 1 and two shapes: the line, then a type-2 shape given as a count of 4 and four
    // corners of a 10-pixel square in 16.16.
    body.i32(100).i32(100).i32(0).i32(0).i32(0).i32(0).u8(1).i32(1).u8(1).i32(2);
    body.add(V6Line(65536, 0, 0, 1 << 16, 1 << 16));
    Bytes mask = shapetest::Header(2);
    mask.add(shapetest::CommonPart(0, 0, 5, 5, 10, 10, 2));
    mask.i32(4).i32(0).i32(0).i32(10 << 16).i32(0).i32(10 << 16).i32(10 << 16).i32(0).i32(10 << 16);
    body.add(mask).add(GridLayers(0, 0, 0, 0, 0, 0)).add(Attached());
    TDoc doc;
    TBitmap32 shared(16, 16);
    // The shared bitmap is set before loading. The masked layer must point at this same object.
    doc.Control.MaskBitmap = &shared;
    TMovieFile movie;
    ASSERT_TRUE(Load(doc, movie, V6File(body)));
    TLayer* layer = doc.Control.GetLayer(0);
    EXPECT_TRUE(layer->Masked);
    // The last shape of a masked layer becomes its mask.
    EXPECT_EQ(layer->MaskShape, layer->GetItem(1));
    EXPECT_EQ(layer->LayerBitmap, &shared);
}

TEST(MovieFile, RefusedSignatureWarnsAndLeavesTheDocument) {
    // A version-0 signature with a valid body, a bare version-2 signature, a three-byte signature
    // and a zip header are each refused. The load returns false with a single format warning, and
    // the document and the 800 by 600 size stay untouched.
    for (const Bytes& file : {Signature(0).add(LegacyBody()), Signature(2), Bytes().raw({0x51, 0, 0x56}),
                              Bytes().raw({'P', 'K', 3, 4, 0, 0, 0, 0})}) {
        TDoc doc;
        doc.FillSentinel();
        TMovieFile movie;
        EXPECT_FALSE(Load(doc, movie, file));
        EXPECT_TRUE(doc.IsSentinel());
        EXPECT_EQ(movie.Width, 800);
        EXPECT_EQ(movie.Height, 600);
        ASSERT_EQ(doc.Ui.Messages.size(), 1u);
        EXPECT_EQ(doc.Ui.Messages[0].Text, QStringLiteral("文件格式错误"));
        EXPECT_EQ(doc.Ui.Messages[0].Caption, QStringLiteral("警告"));
        EXPECT_EQ(doc.Ui.Messages[0].Icon, TMsgIcon::Warning);
    }
}

TEST(MovieFile, DamagedBodiesRaiseAndLeaveTheDocument) {
    auto patch = [](Bytes b, size_t at, std::initializer_list<uint8_t> bytes) {
        // Overwrites bytes of a copy at a given offset. Counts are little-endian, so {FF, FF, FF,
        // 7F} is 0x7FFFFFFF and {FF, FF, FF, FF} is -1.
        std::copy(bytes.begin(), bytes.end(), b.v.begin() + ptrdiff_t(at));
        return b;
    };
    const Bytes v6 = V6Body();
    const Bytes legacy = LegacyBody();
    // Version-6 offsets: 25 is the layer count (24 bytes of size and bounds plus one byte), 30 is
    // the first shape count after the mask flag at 29, and 34 + 36 lies inside the first shape.
    // The grid layer count sits 66 bytes before the 5-byte empty music block. Legacy offsets 0, 4,
    // 69 and 73 are the beat count, the grid size, the layer count and the shape count.
    std::vector<std::pair<const char*, Bytes>> files = {
        {"v6 layer count huge", V6File(patch(v6, 25, {0xFF, 0xFF, 0xFF, 0x7F}))},
        {"v6 shape count huge", V6File(patch(v6, 30, {0xFF, 0xFF, 0xFF, 0x7F}))},
        {"v6 shape count negative", V6File(patch(v6, 30, {0xFF, 0xFF, 0xFF, 0xFF}))},
        {"v6 unknown type code", V6File(patch(v6, 29 + 5 + 36, {13}))},
        {"v6 grid layer count huge", V6File(patch(v6, v6.v.size() - 5 - 66, {0xFF, 0xFF, 0xFF, 0x7F}))},
        {"legacy beat count huge", V1File(patch(legacy, 0, {0xFF, 0xFF, 0xFF, 0x7F}))},
        {"legacy beat count negative", V1File(patch(legacy, 0, {0xFF, 0xFF, 0xFF, 0xFF}))},
        {"legacy grid too large", V1File(patch(legacy, 4, {0, 0, 0, 0x40}))},
        {"legacy layer count huge", V1File(patch(legacy, 69, {0xFF, 0xFF, 0xFF, 0x7F}))},
        {"legacy shape count huge", V1File(patch(legacy, 73, {0xFF, 0xFF, 0xFF, 0x7F}))},
        {"damaged zlib data",
         [] {
             Bytes f = V6File(V6Body());
             // Flips every third byte from offset 8 to the end, corrupting the compressed stream.
             for (size_t i = 8; i < f.v.size(); i += 3)
                 f.v[i] ^= 0x5A;
             return f;
         }()},
    };
    // Every cut of the compressed stream, and every cut of the plain body before the music.
    const Bytes whole = V6File(v6);
    // Cuts every 7 bytes from the end of the signature, stopping before the last four bytes of the
    // file.
    for (size_t cut = 6; cut < whole.v.size() - 4; cut += 7)
        files.emplace_back("cut file",
                           Bytes{std::vector<uint8_t>(whole.v.begin(), whole.v.begin() + ptrdiff_t(cut))});
    // Body cuts every 11 bytes stop before the final five, the empty music block, so each cut
    // removes part of the movie itself.
    for (size_t cut = 0; cut < v6.v.size() - 5; cut += 11)
        files.emplace_back("cut body",
                           V6File(Bytes{std::vector<uint8_t>(v6.v.begin(), v6.v.begin() + ptrdiff_t(cut))}));
    for (size_t cut = 0; cut < legacy.v.size(); cut += 9)
        files.emplace_back(
            "cut legacy",
            V1File(Bytes{std::vector<uint8_t>(legacy.v.begin(), legacy.v.begin() + ptrdiff_t(cut))}));
    for (const auto& [what, file] : files) {
        TDoc doc;
        doc.FillSentinel();
        TMovieFile movie;
        // Every case must throw, leave the sentinel document, and leave the busy state balanced
        // even though the load exits by an exception.
        EXPECT_THROW(Load(doc, movie, file), EVexoError) << what;
        EXPECT_TRUE(doc.IsSentinel()) << what;
        EXPECT_EQ(doc.Ui.BusyDepth, 0) << what;
    }
}

TEST(MovieFile, VersionSixRoundTripWritesTheBytesItRead) {
    QTemporaryDir dir;
    TDoc doc;
    TMovieFile in;
    ASSERT_TRUE(Load(doc, in, V6File(V6Body())));
    doc.Control.GetLayer(0)->GetItem(0)->SetSelected(true); // saving clears it

    TMovieFile out;
    doc.Bind(out);
    // A fresh TMovieFile starts at the default size, so the read size is copied in for the bytes
    // to match.
    out.Width = in.Width;
    out.Height = in.Height;
    const QString path = dir.filePath(QStringLiteral("a.ctl"));
    out.SaveToFile(path);
    // Saving with no music ends with the flag 0 and four zero bytes.
    EXPECT_EQ(SavedBody(path, 6), V6Body().v);

    TDoc again;
    TMovieFile back;
    again.Bind(back);
    // Reading the saved file back from its path proves the file holds both shapes and the 640
    // width.
    ASSERT_TRUE(back.LoadFromFile(path, true));
    EXPECT_EQ(again.Control.GetLayer(0)->GetCount(), 2);
    EXPECT_EQ(back.Width, 640);
}

TEST(MovieFile, MusicTravelsWithTheMovieAsABareNameInTheWorkFolder) {
    QTemporaryDir dir;
    const QString music = dir.filePath(QStringLiteral("歌曲.mp3"));
    TestFiles::WriteAll(music, {1, 2, 3, 4, 5});
    TDoc doc;
    TMovieFile in;
    ASSERT_TRUE(Load(doc, in, V6File(V6Body())));
    TMovieFile out;
    doc.Bind(out);
    out.Width = 640;
    out.Height = 480;
    // An absolute path in a temporary folder; only its last component should reach the file.
    out.AttachedFile = music;
    const QString path = dir.filePath(QStringLiteral("m.ctl"));
    out.SaveToFile(path);
    // Saving with music sets the flag to 1.
    EXPECT_EQ(out.HasAttachedFile, 1);
    // The body stores the bare name, GBK-encoded, followed by the five data bytes, so the
    // temporary folder does not appear.
    EXPECT_EQ(SavedBody(path, 6),
              V6Body(Attached(Gbk::Encode(QStringLiteral("歌曲.mp3")), {1, 2, 3, 4, 5})).v);

    // Music is extracted under its bare name in the process work folder. The file is removed
    // first, so its presence afterwards must come from this load.
    const QString extracted = WorkFolder::ProcessFolder() + QStringLiteral("歌曲.mp3");
    QFile::remove(extracted);
    TDoc doc2;
    TMovieFile back;
    doc2.Bind(back);
    ASSERT_TRUE(back.LoadFromFile(path, true));
    EXPECT_EQ(back.AttachedFile, extracted);
    EXPECT_EQ(TestFiles::ReadAll(extracted), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    // A file already there is left untouched, and still named.
    TestFiles::WriteAll(extracted, {9});
    TDoc doc3;
    TMovieFile third;
    doc3.Bind(third);
    ASSERT_TRUE(third.LoadFromFile(path, true));
    EXPECT_EQ(third.AttachedFile, extracted);
    EXPECT_EQ(TestFiles::ReadAll(extracted), (std::vector<uint8_t>{9}));

    // Without the attached file asked for, nothing is extracted.
    QFile::remove(extracted);
    TDoc doc4;
    TMovieFile fourth;
    doc4.Bind(fourth);
    ASSERT_TRUE(fourth.LoadFromFile(path, false));
    EXPECT_TRUE(fourth.AttachedFile.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(extracted));
}

// Separators of either kind and drive letters are dropped down to the last component. Names with
// no final file part, such as "..", "x/.." and "dir/", and a name containing a newline take no
// music, while the movie itself still loads.
TEST(MovieFile, HostileMusicNamesStayInsideTheWorkFolder) {
    const QString folder = WorkFolder::ProcessFolder();
    struct Case {
        QByteArray stored;
        QString expected; // empty: no music taken
    };
    const Case cases[] = {
        {"../../evil1.mp3", QStringLiteral("evil1.mp3")},
        {"..\\..\\evil2.mp3", QStringLiteral("evil2.mp3")},
        {"/etc/evil3.mp3", QStringLiteral("evil3.mp3")},
        {"C:\\Music\\evil4.mp3", QStringLiteral("evil4.mp3")},
        {"..", {}},
        {"x/..", {}},
        {"dir/", {}},
        {QByteArray("a\nb.mp3"), {}},
    };
    for (const Case& c : cases) {
        TDoc doc;
        doc.FillSentinel();
        TMovieFile movie;
        ASSERT_TRUE(Load(doc, movie, V6File(V6Body(Attached(c.stored, {7, 7})))));
        EXPECT_EQ(doc.Control.GetCount(), 1) << c.stored.constData(); // the movie itself loaded
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(movie.AttachedFile.isEmpty()) << c.stored.constData();
            continue;
        }
        EXPECT_EQ(movie.AttachedFile, folder + c.expected);
        EXPECT_EQ(TestFiles::ReadAll(folder + c.expected), (std::vector<uint8_t>{7, 7}));
        // Nothing may land one or two levels above the work folder.
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("../") + c.expected));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("../../") + c.expected));
        // Removes the extracted file so that the next case and later runs start without it.
        QFile::remove(folder + c.expected);
    }
}

TEST(MovieFile, MusicLongerThanTheMovieHoldsIsNotWritten) {
    // The block is a flag byte, a four-byte name length and the nine name bytes, so byte 14 is the
    // low byte of the data length.
    Bytes attached = Attached("short.mp3", {1, 2});
    attached.v[1 + 4 + 9] = 200; // data length 200, two bytes present
    TDoc doc;
    TMovieFile movie;
    ASSERT_TRUE(Load(doc, movie, V6File(V6Body(attached))));
    EXPECT_EQ(doc.Control.GetCount(), 1);
    EXPECT_TRUE(movie.AttachedFile.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(WorkFolder::ProcessFolder() + QStringLiteral("short.mp3")));
}

// Music that would make the body unpack beyond the bound refuses the movie, the music asked for
// or not, before any of it is inflated; one byte less is read as far as the body holds it. A save
// that would write such a body is refused and keeps the previous file.
TEST(MovieFile, MusicPastTheBoundIsRefusedOnOpenAndOnSave) {
    // The name is fixed, so that the check afterwards can prove nothing was extracted.
    const QString extracted = WorkFolder::ProcessFolder() + QStringLiteral("big.mp3");
    const Bytes head = V6Body(Attached("big.mp3", {}));
    // The data follows the body as written with no data: its length field is the last four bytes.
    const int64_t dataAt = int64_t(head.v.size());
    // The first length puts the end of the data one byte past MaxPlainBody; the second ends
    // exactly at it. Only four data bytes follow, so the in-bound case reads just what is present.
    for (const int64_t length : {TMovieFile::MaxPlainBody - dataAt + 1, TMovieFile::MaxPlainBody - dataAt}) {
        Bytes body = head;
        ByteOrder::StoreLE32(&body.v[body.v.size() - 4], uint32_t(length));
        body.v.insert(body.v.end(), 4, 0);
        const bool past = dataAt + length > TMovieFile::MaxPlainBody;
        for (const bool withAttached : {true, false}) {
            SCOPED_TRACE(testing::Message() << length << " " << withAttached);
            TDoc doc;
            doc.FillSentinel();
            TMovieFile movie;
            if (past) {
                try {
                    Load(doc, movie, V6File(body), withAttached);
                    ADD_FAILURE() << "opened";
                } catch (const EFormatError& e) {
                    // The refusal carries TooLargeText, whether or not the music was asked for.
                    EXPECT_EQ(e.Message(), TMovieFile::TooLargeText());
                }
                EXPECT_TRUE(doc.IsSentinel());
            } else {
                EXPECT_TRUE(Load(doc, movie, V6File(body), withAttached));
                EXPECT_FALSE(doc.IsSentinel());
            }
            // Neither length names or extracts music: one is refused, and the other holds fewer
            // bytes than its length claims.
            EXPECT_TRUE(movie.AttachedFile.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(extracted));
        }
    }

    QTemporaryDir dir;
    const QString music = dir.filePath(QStringLiteral("huge.mp3"));
    {
        // A sparse file: its size is all the save looks at before it refuses.
        QFile file(music);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Size MaxPlainBody alone, with the body's other bytes added, is past the bound. Nothing
        // is written into it.
        ASSERT_TRUE(file.resize(TMovieFile::MaxPlainBody));
    }
    const QString path = dir.filePath(QStringLiteral("keep.ctl"));
    TestFiles::WriteAll(path, {1, 2, 3});
    TDoc doc;
    TMovieFile out;
    doc.Bind(out);
    out.Width = 640;
    out.Height = 480;
    out.AttachedFile = music;
    try {
        out.SaveToFile(path);
        ADD_FAILURE() << "saved";
    } catch (const ERefused& e) {
        // The refusal names the offending music file.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("huge.mp3"))) << e.Message().toStdString();
    }
    // The three bytes written before the save must still be there.
    EXPECT_EQ(TestFiles::ReadAll(path), (std::vector<uint8_t>{1, 2, 3}));
}

// Music whose bytes come out damaged refuses the movie: the document stays as it was and no part
// of the music file stays behind.
TEST(MovieFile, DamagedMusicLeavesNoFileAndTheDocumentAsItWas) {
    // A fixed seed keeps the data repeatable. Random bytes barely compress, so the damaged stretch
    // falls inside the compressed music.
    TRandom random(3);
    std::vector<uint8_t> data(300000);
    for (uint8_t& b : data)
        b = uint8_t(random.Random(256));
    Bytes file = V6File(V6Body(Attached("damaged.mp3", data)));
    // Flips the thousand bytes that lie between 2000 and 1000 bytes before the end.
    for (size_t i = file.v.size() - 2000; i < file.v.size() - 1000; ++i)
        file.v[i] ^= 0x5A;
    TDoc doc;
    doc.FillSentinel();
    TMovieFile movie;
    // The load fails after extraction has begun, so this checks that the partly written file is
    // removed and no name is kept.
    EXPECT_THROW(Load(doc, movie, file), EFormatError);
    EXPECT_TRUE(doc.IsSentinel());
    EXPECT_TRUE(movie.AttachedFile.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(WorkFolder::ProcessFolder() + QStringLiteral("damaged.mp3")));
}

TEST(MovieFile, LegacyWriterLaysOutTheFieldsOfTheCurrentLayer) {
    TDoc doc;
    TMovieFile in;
    ASSERT_TRUE(Load(doc, in, V1File(LegacyBody(1, false))));
    TMovieFile out;
    doc.Bind(out);
    out.Width = 640;
    out.Height = 480;
    TMemoryStream plain;
    out.WriteBodyV1(plain);
    std::vector<uint8_t> expected = LegacyBody(1, false).v;
    std::vector<uint8_t> written = plain.Data();
    ASSERT_EQ(written.size(), expected.size());
    // The bounds are the drawing's, 20 larger each way; everything else is as read.
    std::fill(expected.begin() + 20, expected.begin() + 36, 0);
    std::fill(written.begin() + 20, written.begin() + 36, 0);
    EXPECT_EQ(written, expected);
    // The drawing reaches from 10 to 110, and the bounds add 20 each way, so they are at most -10
    // and at least 130.
    EXPECT_LE(out.Bounds[0], 10 - 20);
    EXPECT_GE(out.Bounds[2], 110 + 20);

    // The version-1 file carries the exact plain length and inflates to the same body.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v1.ctl"));
    out.SaveToFileV1(path);
    const auto file = TestFiles::ReadAll(path);
    // Offset 6, right after the signature, holds the uncompressed body length.
    EXPECT_EQ(ByteOrder::LoadLE32(&file[6]), plain.Data().size());
    EXPECT_EQ(SavedBody(path, 1), plain.Data());
}

TEST(MovieFile, LegacyWriterWithoutAGridLayerOrDrawing) {
    TDoc doc;
    TMovieFile out;
    doc.Bind(out);
    out.Width = 300;
    out.Height = 200;
    TMemoryStream plain;
    out.WriteBodyV1(plain);
    Bytes expected;
    // With nothing drawn, the bounds are 20 either side of zero. The rest is no grid layer and no
    // drawing layers, in the fixed legacy layout.
    expected.i32(0).i32(0).i32(0).i32(300).i32(200).i32(-20).i32(-20).i32(20).i32(20).i32(0).i32(0).u8(0).i32(
        3);
    for (int i = 0; i < 12; ++i)
        expected.u8(0);
    expected.i32(0);
    EXPECT_EQ(plain.Data(), expected.v);
}

TEST(MovieFile, FailedSaveKeepsThePreviousFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.ctl"));
    TestFiles::WriteAll(path, {1, 2, 3});
    TDoc doc;
    TMovieFile out;
    doc.Bind(out);
    // A beat of another size than its layer is refused by the grid writer mid-way.
    doc.Grid.Reset();
    // A 2 by 2 layer given a 3 by 3 beat makes the grid writer throw ERefused partway through the
    // save.
    doc.Grid.GetLayer(0)->SetRows(2);
    doc.Grid.GetLayer(0)->SetCols(2);
    doc.Grid.GetLayer(0)->CurrentSection()->Add(TFrameData::Create(3, 3));
    EXPECT_THROW(out.SaveToFile(path), ERefused);
    // The file's earlier three bytes survive the failed save.
    EXPECT_EQ(TestFiles::ReadAll(path), (std::vector<uint8_t>{1, 2, 3}));
}
