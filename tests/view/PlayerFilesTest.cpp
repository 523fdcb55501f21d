/*
 * Tests the player's file readers. ReadMovie works on in-memory bytes of movie container versions
 * 0 and 1, LoadEmbeddedMovie on a movie placed inside another file and found by a trailer, and
 * LoadGridProgram with FitCells on grid programs. Readable files are checked field by field, and
 * movies also by rendering frames through TFrameRenderer. Malformed input must throw instead of
 * loading: cut short, oversized counts, wrong signatures, lying trailers or damaged compressed
 * data. Two local helpers turn bytes into a document and a document frame into an image.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "MovieBytes.h"
#include "support/TestFiles.h"
#include "view/PlayerFiles.h"
#include "view/PlayerRenderer.h"

using namespace view;
using MovieBytes::TBytes;

namespace {

// The whole byte count is passed as the size to read, and every test here passes a null third
// argument.
std::unique_ptr<TPlayerDocument> ReadBytes(const std::vector<uint8_t>& file) {
    TMemoryStream s(file);
    return ReadMovie(s, int64_t(file.size()), nullptr);
}

// Shapes are prepared from the document before any frame is rendered. The bitmap is copied before
// the local renderer is destroyed.
QImage Render(TPlayerDocument& doc, int frame) {
    TFrameRenderer r;
    r.PrepareMovieShapes(doc);
    r.RenderMovieFrame(doc, frame);
    return r.Frame.Bitmap().copy();
}

} // namespace

TEST(PlayerFiles, Version0And1OfOneBodyGiveTheSameFramesShapesAndPictures) {
    const std::vector<uint8_t> body = MovieBytes::SampleBody();
    auto v0 = ReadBytes(MovieBytes::V0(body));
    auto v1 = ReadBytes(MovieBytes::V1(body));
    for (auto* d : {v0.get(), v1.get()}) {
        EXPECT_TRUE(d->MovieMode);
        ASSERT_EQ(d->FrameCount(), 2);
        EXPECT_EQ(d->Rows, 2);
        EXPECT_EQ(d->Cols, 3);
        EXPECT_EQ(d->Right, 200);
        EXPECT_EQ(d->Bottom, 120);
        // GetColor keeps red in the low byte, so 0x0000FF is the red cell under the red rectangle
        // checked below.
        EXPECT_EQ(d->Frames[0]->GetColor(0, 0), 0x0000FFu);
        EXPECT_EQ(d->Frames[0]->GetColor(1, 2), 0x880088u);
        // Type 11 makes no shape: 6 + 4 shapes remain.
        ASSERT_EQ(d->Shapes.GetCount(), 10);
        EXPECT_NE(dynamic_cast<TRoundRect*>(d->Shapes.GetItem(7)), nullptr);
        EXPECT_NE(dynamic_cast<TMetaGroup*>(d->Shapes.GetItem(5)), nullptr);
    }
    // Shape type codes must also match one by one, in order, between the two versions.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(v0->Shapes.GetItem(i)->TypeCode, v1->Shapes.GetItem(i)->TypeCode);
    // Both versions must render frame 0 to identical pictures of the body's 200 × 120 extent.
    const QImage a0 = Render(*v0, 0), a1 = Render(*v1, 0);
    EXPECT_EQ(a0, a1);
    EXPECT_EQ(a0.size(), QSize(200, 120));
    // The filled rectangle on the red cell is red; the one of the group on the black cell is not drawn.
    EXPECT_EQ(a0.pixel(30, 25), qRgb(255, 0, 0));
    EXPECT_EQ(a0.pixel(80, 80), qRgb(0, 0, 0));
    EXPECT_EQ(a0.pixel(20, 80), qRgb(255, 0, 0));
    EXPECT_EQ(a0.pixel(50, 80), qRgb(0, 255, 0));
    // Filled text painted from its region data, on the red cell.
    EXPECT_EQ(a0.pixel(185, 55), qRgb(255, 0, 0));
    // Picture on the green cell: its top-left quarter is the bitmap's red pixel.
    EXPECT_EQ(a0.pixel(103, 43), qRgb(255, 0, 0));
    // At this same point frame 1 renders black, unlike frame 0.
    EXPECT_EQ(Render(*ReadBytes(MovieBytes::V1(body)), 1).pixel(103, 43), qRgb(0, 0, 0));
}

TEST(PlayerFiles, OtherSignaturesAreRefusedWithTheMessage) {
    const std::vector<uint8_t> body = MovieBytes::SampleBody();
    // The byte at offset 5 is overwritten with each value, and each must throw
    // EMovieSignatureError carrying the format message. A three-byte file below is refused with
    // the same error.
    for (uint8_t version : {3, 6, 2, 0xFF}) {
        std::vector<uint8_t> file = MovieBytes::V1(body);
        file[5] = version;
        try {
            ReadBytes(file);
            FAIL() << "version " << int(version) << " was read";
        } catch (const EMovieSignatureError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("文件格式不正确"));
        }
    }
    EXPECT_THROW(ReadBytes({0x51, 0, 0x56}), EMovieSignatureError);
}

TEST(PlayerFiles, TruncatedAndCorruptBodiesAreRefused) {
    const std::vector<uint8_t> body = MovieBytes::SampleBody();
    struct TCase {
        const char* Name;
        std::vector<uint8_t> File;
    };
    std::vector<TCase> cases;
    const std::vector<uint8_t> v0 = MovieBytes::V0(body);
    // The v0 file is cut at several lengths. The last cut, body size − 1 + 6, drops only the final
    // byte of the body.
    for (size_t cut : {size_t(6), size_t(20), size_t(66), size_t(100), body.size() / 2, body.size() - 1 + 6})
        cases.push_back({"v0 cut", std::vector<uint8_t>(v0.begin(), v0.begin() + int64_t(cut))});
    const std::vector<uint8_t> v1 = MovieBytes::V1(body);
    cases.push_back({"v1 cut", std::vector<uint8_t>(v1.begin(), v1.end() - 5)});
    // Writes a 32-bit value low byte first at a body offset, then wraps the patched body as
    // version 0.
    auto patch = [&](const char* name, size_t at, int32_t v) {
        std::vector<uint8_t> b = body;
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
        cases.push_back({name, MovieBytes::V0(b)});
    };
    patch("huge frame count", 0, 0x7FFFFFFF);
    patch("negative frame count", 0, -1);
    patch("zero rows", 4, 0);
    patch("huge cols", 8, 1 << 30);
    patch("huge picture", 28, 1 << 30);
    patch("picture rectangle upside down", 32, -1795162112);
    // layersAt skips the sample body's fixed head and cell data. The next patches therefore land
    // on the layer count, the shape count after it, and a point count 40 bytes into the first
    // shape.
    const size_t layersAt = 61 + 2 * 6 * 2;
    patch("huge layer count", layersAt, 1 << 28);
    patch("negative shape count", layersAt + 4, -5);
    patch("huge point count", layersAt + 8 + 40, 1 << 29);
    {
        // The first case is a version-1 signature, a plain size of 0xFFFFFFF0, then a deflated
        // body. The next raises the byte at offset 6 by one, so inflating falls short. The last
        // flips every seventh byte from offset 14 on.
        std::vector<uint8_t> b = MovieBytes::Signature(1);
        TBytes t;
        t.i32(int32_t(0xFFFFFFF0)).add(MovieBytes::Deflate(body));
        b.insert(b.end(), t.B.begin(), t.B.end());
        cases.push_back({"v1 absurd plain size", b});
        std::vector<uint8_t> c = v1;
        c[6] = uint8_t(c[6] + 1); // one more byte promised than inflates
        cases.push_back({"v1 short inflate", c});
        std::vector<uint8_t> d = v1;
        for (size_t i = 14; i < d.size(); i += 7)
            d[i] ^= 0x5A;
        cases.push_back({"v1 damaged", d});
    }
    {
        // Groups nested deeper than the player follows.
        TBytes b = MovieBytes::BodyHead(0, 0, 0, 0, 0, 10, 10);
        // Forty type-9 headers, each followed by a count of 1, put every group inside the one
        // before it.
        b.i32(1).i32(1);
        for (int i = 0; i < 40; ++i)
            b.add(MovieBytes::Header(9, 0, 1, 0, 0, -1, -1)).i32(1);
        cases.push_back({"deep groups", MovieBytes::V0(b.B)});
        TBytes p = MovieBytes::BodyHead(0, 0, 0, 0, 0, 10, 10);
        // A type-7 shape declaring 100000 by 100000 is followed by no data for that size.
        p.i32(1)
            .i32(1)
            .add(MovieBytes::Header(7, 0, 1, 0, 0, -1, -1))
            .i32(0)
            .i32(0)
            .i32(100000)
            .i32(100000)
            .i32(0);
        p.i32(0).u8(0);
        cases.push_back({"huge picture size", MovieBytes::V0(p.B)});
        TBytes q = MovieBytes::BodyHead(0, 0, 0, 0, 0, 10, 10);
        std::vector<uint8_t> bmp = MovieBytes::TinyBmp();
        // In a BMP header, offset 18 holds the width. Setting it to 0x7FFFFFFF makes the bitmap
        // claim far more pixels than its bytes hold.
        bmp[18] = 0xFF, bmp[19] = 0xFF, bmp[20] = 0xFF, bmp[21] = 0x7F;
        q.i32(1).i32(1).add(MovieBytes::Header(7, 0, 1, 0, 0, -1, -1)).i32(0).i32(0).i32(2).i32(2);
        q.i32(int32_t(bmp.size())).add(bmp).i32(0).u8(0);
        cases.push_back({"bitmap lying about its size", MovieBytes::V0(q.B)});
        TBytes s = MovieBytes::BodyHead(0, 0, 0, 0, 0, 10, 10);
        s.i32(1)
            .i32(1)
            .add(MovieBytes::Header(5, 0, 1, 0, 0, -1, -1))
            .add(MovieBytes::Outline(0, 0, 9, 9, 1 << 30, 50, 2));
        cases.push_back({"star of a billion tips", MovieBytes::V0(s.B)});
    }
    // Any exception derived from EVexoError passes. A document that loads fails the case.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(ReadBytes(c.File), EVexoError);
    }
}

TEST(PlayerFiles, AnEmptyMovieLoadsWithoutFrames) {
    // Negative bounds and a frame count of 0 still load, giving no frames and no shapes.
    TBytes b = MovieBytes::BodyHead(0, 0, 0, -20, -20, 20, 20);
    b.i32(0);
    auto doc = ReadBytes(MovieBytes::V0(b.B));
    EXPECT_EQ(doc->FrameCount(), 0);
    EXPECT_EQ(doc->Shapes.GetCount(), 0);
}

TEST(PlayerFiles, TrailerFoundAbsentAndLying) {
    QTemporaryDir dir;
    const std::vector<uint8_t> movie = MovieBytes::V1(MovieBytes::SampleBody());
    // Builds 1000 zero bytes, then the movie, then a trailer of magic, offset and length. The
    // values go into the file name so each variant gets its own file; offset 1000 with the movie's
    // length points exactly at the movie.
    auto exe = [&](int32_t offset, int32_t length, uint32_t magic) {
        TBytes b;
        b.zeros(1000).add(movie).i32(int32_t(magic)).i32(offset).i32(length);
        const QString path = dir.filePath(QStringLiteral("player%1").arg(offset) + QString::number(length) +
                                          QString::number(magic));
        TestFiles::WriteAll(path, b.B);
        return path;
    };
    const int32_t len = int32_t(movie.size());
    auto doc = LoadEmbeddedMovie(exe(1000, len, TMovieTrailer::Magic), nullptr);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->FrameCount(), 2);
    // No magic: nothing is loaded and nothing is said.
    EXPECT_EQ(LoadEmbeddedMovie(exe(1000, len, 0x12345678), nullptr), nullptr);
    TestFiles::WriteAll(dir.filePath("tiny"), {1, 2, 3});
    // A three-byte file is too small to hold a trailer, so it gives null without throwing.
    EXPECT_EQ(LoadEmbeddedMovie(dir.filePath("tiny"), nullptr), nullptr);
    // A trailer pointing outside the file, or at something that is not a movie.
    EXPECT_THROW(LoadEmbeddedMovie(exe(1000, len + 5, TMovieTrailer::Magic), nullptr), EFormatError);
    EXPECT_THROW(LoadEmbeddedMovie(exe(-4, len, TMovieTrailer::Magic), nullptr), EFormatError);
    EXPECT_THROW(LoadEmbeddedMovie(exe(0x7FFFFFF0, 0x7FFFFFF0, TMovieTrailer::Magic), nullptr), EFormatError);
    // Offset 3 points into the zero padding, so the movie's signature check throws.
    EXPECT_THROW(LoadEmbeddedMovie(exe(3, len, TMovieTrailer::Magic), nullptr), EMovieSignatureError);
}

TEST(PlayerFiles, GridProgramCellsAndCellFitting) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.tol");
    // Two beats of 1 × 2: (127, 64, 0), (0, 0, 127) then black.
    TestFiles::WriteAll(path,
                        MovieBytes::GridProgram(2, 1, 2, 10, 12, {127, 64, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0}));
    // The header's 10 and 12 become CellHeight and CellWidth. A 1024 × 768 screen leaves them
    // unchanged.
    auto doc = LoadGridProgram(path, QSize(1024, 768));
    ASSERT_EQ(doc->FrameCount(), 2);
    EXPECT_FALSE(doc->MovieMode);
    // Each channel is shifted right by 3 into 4 bits: 127, 64, 0 gives 15, 8, 0, that is 0xF80.
    // GetColor spreads this back to RGB(255, 136, 0), low byte red.
    EXPECT_EQ(doc->Frames[0]->Cell(0, 0), 0xF80);
    EXPECT_EQ(doc->Frames[0]->GetColor(0, 0), 0x0088FFu); // RGB(255, 136, 0)
    EXPECT_EQ(doc->Frames[0]->GetColor(0, 1), 0xFF0000u);
    EXPECT_EQ(doc->CellHeight, 10);
    EXPECT_EQ(doc->CellWidth, 12);

    struct TFit {
        int Rows, Cols, CellW, CellH, ScreenW, ScreenH, WantW, WantH;
    };
    // A grid's extent is n × cell + (n − 1). So 100 columns of 20 give 2099 and 16 rows of 40 give
    // 655, measured against 819 and 614 for this screen; one ratio scales both sides.
    const TFit fits[] = {
        {1, 100, 20, 20, 1024, 768, 8, 8},   // W 2099 > 819: ratio 0.390
        {10, 10, 20, 20, 1024, 768, 20, 20}, // fits
        {16, 20, 40, 40, 1024, 768, 37, 37}, // W 819 is the limit; H 655 > 614: ratio 614/655
        {1, 5000, 5, 5, 1024, 768, 1, 1},    // never below one pixel
    };
    // Only rows, columns and cell sizes are set on a fresh document. FitCells changes the cell
    // sizes in place.
    for (const TFit& f : fits) {
        TPlayerDocument d;
        d.Rows = f.Rows, d.Cols = f.Cols, d.CellWidth = f.CellW, d.CellHeight = f.CellH;
        FitCells(d, QSize(f.ScreenW, f.ScreenH));
        EXPECT_EQ(d.CellWidth, f.WantW) << f.Cols;
        EXPECT_EQ(d.CellHeight, f.WantH) << f.Cols;
    }
}

TEST(PlayerFiles, GridProgramEdgeFiles) {
    QTemporaryDir dir;
    // An empty program opens as an empty list; one cut short gives the whole beats it holds and
    // keeps the count its header gave.
    const struct {
        const char* Name;
        std::vector<uint8_t> Cells;
        uint32_t HeaderBeats;
        int Frames;
        uint32_t CutShortOf;
    } programs[] = {
        {"e.tol", {}, 0, 0, 0},
        {"s.cbt", {8, 16, 24, 32, 40, 48}, 3, 2, 3},
        {"p.tol", {127, 64, 0, 0, 0, 127, 9}, 4, 2, 4}, // a third beat begun, not whole
        {"whole.tol", {8, 16, 24, 32, 40, 48, 56, 64, 72}, 3, 3, 0},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.Name);
        const QString path = dir.filePath(p.Name);
        TestFiles::WriteAll(path, MovieBytes::GridProgram(p.HeaderBeats, 1, 1, 10, 10, p.Cells));
        auto doc = LoadGridProgram(path, QSize(1024, 768));
        ASSERT_EQ(doc->FrameCount(), p.Frames);
        EXPECT_EQ(doc->HeaderBeats, p.CutShortOf);
        for (int i = 0; i < p.Frames; ++i) {
            const uint8_t* c = &p.Cells[size_t(i) * 3];
            // For example 8, 16, 24 shift to 1, 2, 3 and pack to 0x123, red highest.
            EXPECT_EQ(doc->Frames[size_t(i)]->Cell(0, 0), (c[0] >> 3) << 8 | (c[1] >> 3) << 4 | (c[2] >> 3));
        }
    }
    const QString huge = dir.filePath("h.tol");
    // 0xFFFFFFFF beats of 65535 × 65535 are refused. So is a header of zero beats at that grid
    // size, so the grid size alone is checked.
    TestFiles::WriteAll(huge, MovieBytes::GridProgram(0xFFFFFFFF, 0xFFFF, 0xFFFF, 10, 10, {1, 2, 3}));
    EXPECT_THROW(LoadGridProgram(huge, QSize(1024, 768)), EFormatError);
    const QString wide = dir.filePath("w.tol");
    TestFiles::WriteAll(wide, MovieBytes::GridProgram(0, 0xFFFF, 0xFFFF, 10, 10, {}));
    EXPECT_THROW(LoadGridProgram(wide, QSize(1024, 768)), EFormatError);
    EXPECT_THROW(LoadGridProgram(dir.filePath("missing.tol"), QSize(1024, 768)), EIOError);
    // Beats of no cells take no bytes: 4,294,967,295 of 1 x 0 are refused before anything is
    // reserved for them, with the message of a beat of that size.
    const QString empty1x0 = dir.filePath("z.tol");
    TestFiles::WriteAll(empty1x0, MovieBytes::GridProgram(0xFFFFFFFF, 1, 0, 10, 10, {}));
    try {
        LoadGridProgram(empty1x0, QSize(1024, 768));
        ADD_FAILURE() << "a grid without columns was read";
    } catch (const EFormatError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("行数:1或列数:0小于1"));
    }
}
