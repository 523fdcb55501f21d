// Small movies that once took VexoStudio and VexoView down, built from their few bytes: both
// readers refuse them with a message or open them and play their first beats at ordinary cost,
// measured beside an empty movie of the same canvas. Then the one canvas bound, from the
// designer's save to VexoView, at the bound and one past it.
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <QFile>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>

#include <zlib.h>

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/ScriptedHostUi.h"
#include "platform/WorkFolder.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/G32_Interface.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/MovieCanvas.h"
#include "studio/vector/MovieFile.h"
#include "studio/vector/MovieFrames.h"
#include "support/AllocationPeak.h"
#include "tests/vector/MovieFixtures.h"
#include "view/PlayerFiles.h"
#include "view/PlayerRenderer.h"
#include "view/SuiteMovie.h"
#include "view/app/Unit1.h"

using movietest::Bytes;

namespace {

Bytes Line() {
    return movietest::V6Line(65536, 0, 0, 40 << 16, 30 << 16);
}

// An LED panel of the given cells, cell size and gaps.
Bytes Led(int32_t firstCol, int32_t firstRow, int32_t lastCol, int32_t lastRow, int32_t cw, int32_t ch,
          int32_t gx, int32_t gy) {
    Bytes b = shapetest::Header(12);
    b.add(shapetest::CommonPart(2, 2, 5, 5, 10, 10));
    b.i32(firstCol).i32(firstRow).i32(lastCol).i32(lastRow).i32(cw).i32(ch).i32(gx).i32(gy).u8(0);
    for (int i = 0; i < 32; ++i)
        b.u8(0);
    return b;
}

// A section of n beats of r x c cells, all of one colour byte.
Bytes Section(int32_t n, int32_t r, int32_t c, uint8_t cell = 0) {
    Bytes b;
    b.u8(1).i32(16).i32(n);
    if (n == 0) return b;
    b.i32(r).i32(c);
    b.v.insert(b.v.end(), size_t(n) * size_t(r) * size_t(c) * 3, cell);
    return b;
}

Bytes GridLayer(int32_t rows, int32_t cols, const std::vector<Bytes>& sections, bool current = true) {
    Bytes b;
    b.i32(10).i32(12).i32(rows).i32(cols).i32(3).u8(0).u8(current ? 1 : 0).i32(16).i32(0x808080);
    b.i32(int32_t(sections.size()));
    for (const Bytes& s : sections)
        b.add(s);
    return b.u8(0);
}

Bytes Grid(const std::vector<Bytes>& layers) {
    Bytes b;
    b.i32(int32_t(layers.size()));
    for (size_t i = 0; i < layers.size(); ++i)
        b.i32(0);
    for (const Bytes& l : layers)
        b.add(l);
    return b;
}

// A drawing layer of a version-6 body: its masked flag, its shape count and its shapes.
Bytes DrawingLayer(const std::vector<Bytes>& shapes, bool masked = false) {
    Bytes b;
    b.u8(masked ? 1 : 0).i32(int32_t(shapes.size()));
    for (const Bytes& s : shapes)
        b.add(s);
    return b;
}

// A version-6 body of the drawing layers and grid layers, then the attached part.
Bytes V6LayersBody(const std::vector<Bytes>& layers, const std::vector<Bytes>& grid, int32_t w, int32_t h,
                   const Bytes& attached = movietest::Attached()) {
    Bytes b;
    b.i32(w).i32(h).i32(0).i32(0).i32(0).i32(0).u8(0).i32(int32_t(layers.size()));
    for (const Bytes& l : layers)
        b.add(l);
    return b.add(Grid(grid)).add(attached);
}

Bytes V6Body(const std::vector<Bytes>& shapes, const std::vector<Bytes>& grid, int32_t w = 64,
             int32_t h = 64) {
    return V6LayersBody({DrawingLayer(shapes)}, grid, w, h);
}

Bytes OneBeat() {
    return GridLayer(1, 1, {Section(1, 1, 1, 0x7F)});
}

// A line in one drawing layer under `layers` empty ones, and one beat.
Bytes LayeredBody(int32_t layers) {
    std::vector<Bytes> all(size_t(layers) + 1, DrawingLayer({}));
    all[0] = DrawingLayer({Line()});
    return V6LayersBody(all, {OneBeat()}, 64, 64);
}

// A version-6 file whose body is a line, one beat and music of `zeros` zero bytes. The zeros are
// deflated a megabyte at a time, the compressor's history cleared around each piece, so that one
// piece's bytes stand for every whole megabyte and a body of gigabytes is made in a moment.
Bytes MusicOfZeros(int64_t zeros) {
    // The body up to the music's bytes: its length closes the attached part's head.
    const Bytes head = V6LayersBody(
        {DrawingLayer({Line()})}, {OneBeat()}, 64, 64,
        Bytes().u8(1).i32(9).raw({'m', 'u', 's', 'i', 'c', '.', 'm', 'p', '3'}).i32(int32_t(zeros)));
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    auto deflated = [&z](const std::vector<uint8_t>& plain) {
        std::vector<uint8_t> out(compressBound(uLong(plain.size())) + 64);
        z.next_in = const_cast<Bytef*>(plain.data());
        z.avail_in = uInt(plain.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FULL_FLUSH);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    Bytes f = movietest::Signature(6);
    auto add = [&f](const std::vector<uint8_t>& bytes) { f.v.insert(f.v.end(), bytes.begin(), bytes.end()); };
    add(deflated(head.v));
    uLong adler = adler32(1, head.v.data(), uInt(head.v.size()));
    const std::vector<uint8_t> megabyte(size_t(1) << 20, 0);
    const std::vector<uint8_t> piece = deflated(megabyte);
    const uLong pieceAdler = adler32(1, megabyte.data(), uInt(megabyte.size()));
    int64_t left = zeros;
    for (; left >= int64_t(megabyte.size()); left -= int64_t(megabyte.size())) {
        add(piece);
        adler = adler32_combine(adler, pieceAdler, z_off_t(megabyte.size()));
    }
    const std::vector<uint8_t> rest(size_t(left), 0);
    add(deflated(rest));
    adler = adler32_combine(adler, adler32(1, rest.data(), uInt(rest.size())), z_off_t(rest.size()));
    deflateEnd(&z);
    // An empty final block, then the checksum of the whole body.
    return f.raw({0x03, 0x00})
        .raw({uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)});
}

// A legacy body of one beat of 1 x 1 and one drawing layer of the shapes.
Bytes LegacyBody(const std::vector<Bytes>& shapes, int32_t w = 64, int32_t h = 64) {
    Bytes b;
    b.i32(1).i32(1).i32(1).i32(w).i32(h).i32(0).i32(0).i32(0).i32(0).i32(10).i32(12).u8(1).i32(3);
    for (int i = 0; i < 12; ++i)
        b.u8(0);
    b.i16(0x0F00).i32(1).i32(int32_t(shapes.size()));
    for (const Bytes& s : shapes)
        b.add(s);
    return b;
}

// A legacy filled text whose outline is three self-crossing curves just under 32768 pixels wide.
Bytes CrossingText() {
    const int w = 32700;
    std::vector<std::pair<int, int>> points = {{0, 0}};
    std::vector<uint8_t> types = {6};
    for (int i = 0; i < 3; ++i) {
        points.insert(points.end(),
                      {{w, (i * 7919) % w}, {0, (i * 104729) % w}, {w * (i % 2), w - (i * 31) % w}});
        types.insert(types.end(), {4, 4, 4});
    }
    types.back() = 5;
    Bytes b = shapetest::Header(10, 65536, 1);
    b.i32(int32_t(points.size()));
    for (auto [x, y] : points)
        b.i32(x * 100).i32(y * 100);
    b.i32(int32_t(types.size()));
    for (uint8_t t : types)
        b.u8(t);
    return b.i32(0);
}

// A legacy filled text whose one outline zigzags through 1024 straight edges, each 32000 rows
// high, the outline 31713 pixels wide: every scan line of its box crosses every edge.
Bytes ZigzagText(int corners = 1024, int step = 31) {
    constexpr int high = 32000;
    Bytes b = shapetest::Header(10, 65536, 1);
    b.i32(corners);
    for (int i = 0; i < corners; ++i)
        b.i32(i * step * 100).i32((i % 2) * high * 100);
    b.i32(corners).u8(6);
    for (int i = 1; i < corners; ++i)
        b.u8(i + 1 < corners ? 2 : 3);
    return b.i32(0);
}

// A version-6 polygon (4, filled) or polyline (11, a thin pen) zigzagging as `ZigzagText` does.
Bytes ZigzagShape(uint8_t code) {
    constexpr int corners = 1024, step = 31, high = 32000;
    Bytes b = shapetest::Header(code, 65536, code == 4 ? 1 : 0);
    b.add(shapetest::CommonPart(0, 0, 0, 0, float(corners * step), float(high))).i32(corners);
    for (int i = 0; i < corners; ++i)
        b.i32(i * step * 65536).i32((i % 2) * high * 65536);
    if (code == 4) return b.i32(corners).i32(0); // corner count and diameter
    return b.u8(0);                              // the curve flag
}

// A light strip of `bulb`-pixel bulbs one size apart along a version-6 polyline zigzagging through
// 99 edges of 32000 pixels, 10 pixels apart.
Bytes LightStrip(int32_t bulb = 1000) {
    constexpr int edges = 99, high = 32000;
    Bytes b = shapetest::Header(11);
    b.add(shapetest::CommonPart(0, 0, 0, 0, float(edges * 10), float(high), 3));
    b.i32(0x00FFFF).i32(bulb).u8(2).i32(3).i32(1).i32(1); // colour, size, both ways, 3 ways, spacing, speed
    b.i32(edges + 1);
    for (int i = 0; i <= edges; ++i)
        b.i32(i * 10 * 65536).i32((i % 2) * high * 65536);
    return b.u8(0);
}

// A line divided into dots, one per cell of a block of `rows` x `cols` cells.
Bytes DividedLine(int32_t rows, int32_t cols) {
    Bytes b = shapetest::Header(1);
    b.add(shapetest::CommonPart(5, 6, 50, 25, 100, 50, 1));
    b.i32(0).i32(0).i32(cols - 1).i32(rows - 1).i32(0).i32(0).u8(1); // the block, dots, forward
    return b.i32(2).i32(0).i32(0).i32(40 << 16).i32(30 << 16);
}

// A legacy filled text of `triples` Bézier curves zigzagging as `ZigzagText` does, each 32000 rows
// high: flattened, every curve of it would become hundreds of points.
Bytes CurvyText(int triples, int step = 31) {
    constexpr int high = 32000;
    Bytes b = shapetest::Header(10, 65536, 1);
    b.i32(1 + 3 * triples).i32(0).i32(0);
    for (int i = 0, x = 0; i < triples; ++i, x += 3 * step)
        for (int k = 1; k <= 3; ++k)
            b.i32((x + k * step) * 100).i32(((i + k) % 2) * high * 100);
    b.i32(1 + 3 * triples).u8(6);
    for (int i = 0; i < 3 * triples; ++i)
        b.u8(4);
    return b.i32(0);
}

// `depth` legacy groups one inside the other around the shapes.
Bytes NestedGroups(int depth, const std::vector<Bytes>& shapes) {
    Bytes g = shapetest::Header(9).i32(int32_t(shapes.size()));
    for (const Bytes& s : shapes)
        g.add(s);
    for (int level = 1; level < depth; ++level)
        g = shapetest::Header(9).i32(1).add(g);
    return g;
}

// A filled version-6 rectangle (code 2) or ellipse (code 3) over the pixels (x, y, w, h), pen and
// brush in one colour (a Windows colour value), unmapped; state kind 2 makes it its layer's mask.
Bytes Fill(uint8_t code, int x, int y, int w, int h, uint32_t colour, uint8_t kind = 0) {
    Bytes b = shapetest::Header(code, 65536, 1);
    for (size_t i = 0; i < 4; ++i)
        b.v[i] = b.v[8 + i] = uint8_t(colour >> (8 * i));
    b.add(shapetest::CommonPart(float(x), float(y), float(w) / 2, float(h) / 2, float(w), float(h), kind));
    const TArrayOfFixedPoint points =
        code == 3 ? TGR32Graphics::EllipsePoints({0, 0}, {w << 16, h << 16})
                  : TArrayOfFixedPoint{{0, 0}, {w << 16, 0}, {w << 16, h << 16}, {0, h << 16}, {0, 0}};
    b.i32(int32_t(points.size()));
    for (const TFixedPoint& p : points)
        b.i32(p.X).i32(p.Y);
    return b;
}

// A filled version-6 Bézier curve of `loops` loops, each 400 pixels wide and 10 high, every one a
// quarter pixel right of the one before: flattened, each loop's edges cross those of all the others
// in the same few pixel rows.
Bytes BezierLoops(int loops) {
    constexpr int32_t wide = 400 << 16, high = 10 << 16, step = 1 << 14;
    Bytes b = shapetest::Header(6, 65536, 1);
    b.add(shapetest::CommonPart(0, 0, 0, 0, 400, 10)).i32(1 + 3 * loops).i32(0).i32(0);
    for (int32_t i = 0, x = 0; i < loops; ++i, x += step)
        b.i32(x + wide).i32(high).i32(x - wide / 2).i32(high).i32(x + step).i32(0);
    return b;
}

// A picture of 2 x 2 pixels stretched over w x h pixels of the canvas.
Bytes StretchedPicture(int w, int h) {
    Bytes b = shapetest::Header(7);
    b.add(shapetest::CommonPart(0, 0, 0, 0, 2, 2, 0, float(w) / 2, float(h) / 2)).i32(2).i32(2);
    for (int i = 0; i < 4; ++i)
        b.raw({0x40, 0x80, uint8_t(0x40 * i), 0xFF});
    return b.i32(0).u8(0).u8(0);
}

// `count` masked layers, each masked by a rectangle over the whole canvas and holding one over it.
std::vector<Bytes> CanvasMaskedLayers(int count, int w, int h) {
    const Bytes layer = DrawingLayer({Fill(2, 0, 0, w, h, 0xFF, 2), Fill(2, 0, 0, w, h, 0xFF00)}, true);
    return std::vector<Bytes>(size_t(count), layer);
}

// A facade of ordinary large fills on the largest canvas: two fills over the whole canvas and 36
// tiles of 1200 x 1200, rectangles and ellipses in colours of their own.
Bytes LargeDesign() {
    std::vector<Bytes> shapes = {Fill(2, 0, 0, 8192, 8192, 0x202020), Fill(3, 0, 0, 8192, 8192, 0x404040)};
    for (int i = 0; i < 36; ++i)
        shapes.push_back(Fill(i % 2 ? 2 : 3, 100 + 1340 * (i % 6), 100 + 1340 * (i / 6), 1200, 1200,
                              0x0000F0u + uint32_t(i) * 0x060400u));
    return movietest::V6File(V6Body(shapes, {OneBeat()}, 8192, 8192));
}

Bytes V3File(const Bytes& body) {
    Bytes f = movietest::Signature(3);
    const auto z = movietest::Deflate(body.v);
    f.v.insert(f.v.end(), z.begin(), z.end());
    return f;
}

struct THostile {
    const char* Name;
    std::function<Bytes()> File;
    /// Empty: the movie opens and plays; otherwise a part of the refusal's message.
    QString Refusal;
    int Beats = 0;
    /// Pixels of an opened movie, each at its place and in its colour (0xRRGGBB), on the designer's
    /// repaint and on the first beat of both players.
    std::vector<std::pair<QPoint, QRgb>> Probes = {};
};

std::vector<THostile> HostileMovies() {
    const QString noCells = TSection::TooManyEmptyBeats();
    return {
        {"1000 sections of 65536 beats of a 0 x 0 grid",
         [] {
             return movietest::V6File(
                 V6Body({Line()}, {GridLayer(0, 0, std::vector<Bytes>(1000, Section(65536, 0, 0)))}));
         },
         noCells},
        {"a version-3 grid of 0 x 0 promising 65537 beats",
         [] {
             Bytes b;
             b.i32(65537).i32(0).i32(0).i32(64).i32(64).i32(0).i32(0).i32(0).i32(0).i32(10).i32(12).u8(1).i32(
                 3);
             for (int i = 0; i < 12; ++i)
                 b.u8(0);
             return V3File(b.i32(0));
         },
         noCells},
        {"beats without cells within the budget",
         [] {
             return movietest::V6File(
                 V6Body({Line()}, {GridLayer(0, 0, {Section(3, 0, 0), Section(2, 0, 0)}), OneBeat()}));
         },
         {},
         5},
        {"65536 one-cell beats and 3000 layers of one beat",
         [] {
             std::vector<Bytes> layers = {GridLayer(1, 1, {Section(65536, 1, 1, 0x7F)})};
             layers.resize(3001, GridLayer(1, 1, {Section(1, 1, 1, 0x40)}, false));
             return movietest::V6File(V6Body({Line()}, layers));
         },
         {},
         65536},
        // Each drawing layer read costs the same, however many came before it.
        {"10000 empty drawing layers", [] { return movietest::V6File(LayeredBody(10000)); }, {}, 1},
        {"100000 empty drawing layers", [] { return movietest::V6File(LayeredBody(100000)); }, {}, 1},
        // Music is never held whole; a body that would unpack far beyond any real movie is refused
        // before its music is inflated.
        {"music of 200 MB of zeros", [] { return MusicOfZeros(200 << 20); }, {}, 1},
        {"music of 2000 MB of zeros", [] { return MusicOfZeros(int64_t(2000) << 20); },
         TMovieFile::TooLargeText()},
        // Outlines past one file's bound of the work of finding their areas cost no more than their
        // points, however many curves they flatten into, and a nest of groups asks each once.
        {"64 nested groups around 100 texts of 1023 curves",
         [] { return V3File(LegacyBody({NestedGroups(64, std::vector<Bytes>(100, CurvyText(341)))})); },
         {},
         1},
        {"64 nested groups around 1000 texts of 1023 curves",
         [] { return V3File(LegacyBody({NestedGroups(64, std::vector<Bytes>(1000, CurvyText(341)))})); },
         {},
         1},
        {"an LED panel at row 2147483647",
         [] {
             return movietest::V6File(V6Body({Led(0, 2147483647, 0, 2147483647, 1, 1, 0, 0)}, {OneBeat()}));
         },
         QStringLiteral("文件已损坏：点阵屏的行列超出网格范围")},
        {"an LED panel whose cell and gap overflow 32 bits",
         [] {
             return movietest::V6File(V6Body({Led(0, 0, 0, 0, 2147483647, 1, 2147483647, 0)}, {OneBeat()}));
         },
         QStringLiteral("文件已损坏：点阵屏太大")},
        {"an LED panel of 40000 columns",
         [] { return movietest::V6File(V6Body({Led(0, 0, 39999, 0, 1, 1, 0, 0)}, {OneBeat()})); },
         QStringLiteral("文件已损坏：点阵屏太大")},
        {"an ordinary LED panel",
         [] { return movietest::V6File(V6Body({Led(0, 0, 0, 0, 4, 4, 1, 1)}, {OneBeat()})); },
         {},
         1},
        // A panel's dots are made when a drawing pass draws it, within the pass's memory allowance,
        // not when it is read: past the allowance it shows the frame of its box.
        {"4 LED panels of 8000 x 8000 dots",
         [] {
             return movietest::V6File(
                 V6Body(std::vector<Bytes>(4, Led(0, 0, 0, 0, 8000, 8000, 0, 0)), {OneBeat()}));
         },
         {},
         1},
        {"40 LED panels of 8000 x 8000 dots",
         [] {
             return movietest::V6File(
                 V6Body(std::vector<Bytes>(40, Led(0, 0, 0, 0, 8000, 8000, 0, 0)), {OneBeat()}));
         },
         {},
         1},
        // Edges crossing each other between sample lines cost the rasteriser work no count of
        // edges foresees: it is taken as the fill goes, within the pass's budget.
        {"a filled curve of 80 overlapping loops",
         [] { return movietest::V6File(V6Body({BezierLoops(80)}, {OneBeat()}, 1024, 1024)); },
         {},
         1},
        {"a filled curve of 800 overlapping loops",
         [] { return movietest::V6File(V6Body({BezierLoops(800)}, {OneBeat()}, 1024, 1024)); },
         {},
         1},
        // Light strips place and draw the bulbs that show, within each drawing pass's budget.
        {"10 light strips of 1000-pixel bulbs along 99 edges of 32000 pixels, 100 beats",
         [] {
             const Bytes beats = GridLayer(1, 1, {Section(100, 1, 1, 0x7F)});
             return movietest::V6File(V6Body(std::vector<Bytes>(10, LightStrip()), {beats}, 1000, 1000));
         },
         {},
         100},
        {"100 such strips",
         [] {
             const Bytes beats = GridLayer(1, 1, {Section(100, 1, 1, 0x7F)});
             return movietest::V6File(V6Body(std::vector<Bytes>(100, LightStrip()), {beats}, 1000, 1000));
         },
         {},
         100},
        // Divided outlines make their parts once, within each drawing pass's budget.
        {"30 outlines divided over 256 x 256 cells",
         [] { return movietest::V6File(V6Body(std::vector<Bytes>(30, DividedLine(256, 256)), {OneBeat()})); },
         {},
         1},
        {"300 such outlines",
         [] {
             return movietest::V6File(V6Body(std::vector<Bytes>(300, DividedLine(256, 256)), {OneBeat()}));
         },
         {},
         1},
        {"a legacy text of self-crossing curves 32700 pixels wide",
         [] { return V3File(LegacyBody({CrossingText()})); },
         {},
         1},
        {"twenty such texts",
         [] { return V3File(LegacyBody(std::vector<Bytes>(20, CrossingText()))); },
         {},
         1},
        {"20 zigzag texts of 1024 edges",
         [] { return V3File(LegacyBody(std::vector<Bytes>(20, ZigzagText()))); },
         {},
         1},
        {"100 zigzag texts of 1024 edges",
         [] { return V3File(LegacyBody(std::vector<Bytes>(100, ZigzagText()))); },
         {},
         1},
        // Outlines that the read lets through are drawn within each drawing pass's budget.
        {"20 zigzag texts on a canvas of 1000 x 8192",
         [] { return V3File(LegacyBody(std::vector<Bytes>(20, ZigzagText()), 1000, 8192)); },
         {},
         1},
        {"10 filled zigzag polygons and 10 thin zigzag polylines of version 6",
         [] {
             std::vector<Bytes> shapes(10, ZigzagShape(4));
             shapes.resize(20, ZigzagShape(11));
             return movietest::V6File(V6Body(shapes, {OneBeat()}, 1000, 8192));
         },
         {},
         1},
        // Fills over the canvas, masked layers and stretched pictures once kept and wrote their
        // area, each pass and each beat: every pass counts the pixels it writes and what it keeps.
        {"4 filled rectangles over 8192 x 1024",
         [] {
             return movietest::V6File(
                 V6Body(std::vector<Bytes>(4, Fill(2, 0, 0, 8192, 1024, 0xFF)), {OneBeat()}, 8192, 1024));
         },
         {},
         1},
        {"40 filled rectangles over 8192 x 1024",
         [] {
             return movietest::V6File(
                 V6Body(std::vector<Bytes>(40, Fill(2, 0, 0, 8192, 1024, 0xFF)), {OneBeat()}, 8192, 1024));
         },
         {},
         1},
        {"4 filled ellipses over 8192 x 1024",
         [] {
             return movietest::V6File(
                 V6Body(std::vector<Bytes>(4, Fill(3, 0, 0, 8192, 1024, 0xFF)), {OneBeat()}, 8192, 1024));
         },
         {},
         1},
        {"40 filled ellipses over 8192 x 1024",
         [] {
             return movietest::V6File(
                 V6Body(std::vector<Bytes>(40, Fill(3, 0, 0, 8192, 1024, 0xFF)), {OneBeat()}, 8192, 1024));
         },
         {},
         1},
        {"1000 empty masked layers on 8192 x 1024",
         [] {
             return movietest::V6File(
                 V6LayersBody(std::vector<Bytes>(1000, DrawingLayer({}, true)), {OneBeat()}, 8192, 1024));
         },
         {},
         1},
        {"10000 empty masked layers on 8192 x 1024",
         [] {
             return movietest::V6File(
                 V6LayersBody(std::vector<Bytes>(10000, DrawingLayer({}, true)), {OneBeat()}, 8192, 1024));
         },
         {},
         1},
        {"2 layers masked over the whole canvas of 8192 x 1024",
         [] {
             return movietest::V6File(
                 V6LayersBody(CanvasMaskedLayers(2, 8192, 1024), {OneBeat()}, 8192, 1024));
         },
         {},
         1},
        {"20 layers masked over the whole canvas of 8192 x 1024",
         [] {
             return movietest::V6File(
                 V6LayersBody(CanvasMaskedLayers(20, 8192, 1024), {OneBeat()}, 8192, 1024));
         },
         {},
         1},
        {"2 pictures of 2 x 2 stretched over 1000 x 8192",
         [] {
             return movietest::V6File(
                 V6Body(std::vector<Bytes>(2, StretchedPicture(1000, 8192)), {OneBeat()}, 1000, 8192));
         },
         {},
         1},
        {"20 pictures of 2 x 2 stretched over 1000 x 8192",
         [] {
             return movietest::V6File(
                 V6Body(std::vector<Bytes>(20, StretchedPicture(1000, 8192)), {OneBeat()}, 1000, 8192));
         },
         {},
         1},
        // An ordinary design as large as the canvas allows draws whole.
        {"36 tiles of 1200 x 1200 over two fills of 8192 x 8192",
         LargeDesign,
         {},
         1,
         {{QPoint(5, 5), 0x202020},
          {QPoint(8190, 5), 0x202020},
          {QPoint(1320, 4096), 0x404040},
          {QPoint(4096, 8100), 0x404040},
          {QPoint(700, 700), 0xF00000},
          {QPoint(100 + 1340 * 5 + 600, 100 + 1340 * 5 + 600), 0xF08CD2},
          {QPoint(100 + 1340 * 3 + 1, 100 + 1340 * 2 + 1198), 0xF03C5A}}},
        // Each group of a nest takes its frame from what it holds, once.
        {"64 nested groups around 100 zigzag texts",
         [] {
             return V3File(LegacyBody({NestedGroups(64, std::vector<Bytes>(100, ZigzagText()))}, 1000, 8192));
         },
         {},
         1},
        // Many outlines that each fit a pass: the pass's budget is shared.
        {"64 nested groups around 1000 zigzag texts of 128 edges",
         [] {
             return V3File(
                 LegacyBody({NestedGroups(64, std::vector<Bytes>(1000, ZigzagText(128, 7)))}, 1000, 256));
         },
         {},
         1},
        {"a canvas of 8193 x 8", [] { return movietest::V6File(V6Body({Line()}, {OneBeat()}, 8193, 8)); },
         MovieCanvas::Refusal(8193, 8)},
        {"a canvas of 8 x 8193", [] { return movietest::V6File(V6Body({Line()}, {OneBeat()}, 8, 8193)); },
         MovieCanvas::Refusal(8, 8193)},
        {"a canvas of 0 x 8", [] { return movietest::V6File(V6Body({Line()}, {OneBeat()}, 0, 8)); },
         MovieCanvas::Refusal(0, 8)},
        {"a legacy canvas of -1 x 8", [] { return V3File(LegacyBody({}, -1, 8)); },
         MovieCanvas::Refusal(-1, 8)},
        {"a canvas of 40000 x 1", [] { return movietest::V6File(V6Body({Line()}, {OneBeat()}, 40000, 1)); },
         MovieCanvas::Refusal(40000, 1)},
    };
}

int64_t ListedBeats(const TFrameDataLayers& grid) {
    int64_t n = 0;
    for (int i = 0; i < grid.Count(); ++i)
        n += grid.GetLayer(i)->FrameList.Count();
    return n;
}

int64_t HeldBeats(const TFrameDataLayers& grid) {
    int64_t n = 0;
    for (int i = 0; i < grid.Count(); ++i)
        n += grid.GetLayer(i)->FrameCount();
    return n;
}

// The canvas a movie file stores (the first fields of its inflated body), or 64 x 64 for one that
// no reader takes: what it is measured beside.
QSize StoredCanvas(const Bytes& file) {
    const QSize refused(64, 64);
    if (file.v.size() < 6) return refused;
    uint8_t head[20] = {};
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return refused;
    z.next_in = const_cast<uint8_t*>(file.v.data() + 6);
    z.avail_in = uInt(file.v.size() - 6);
    z.next_out = head;
    z.avail_out = sizeof head;
    inflate(&z, Z_NO_FLUSH);
    inflateEnd(&z);
    // Version 6 begins with the canvas; legacy bodies with beats, rows and columns first.
    const size_t at = file.v[5] == 6 ? 0 : 12;
    auto field = [&head](size_t i) {
        return int32_t(uint32_t(head[i]) | uint32_t(head[i + 1]) << 8 | uint32_t(head[i + 2]) << 16 |
                       uint32_t(head[i + 3]) << 24);
    };
    const int32_t w = field(at), h = field(at + 4);
    return MovieCanvas::Allowed(w, h) ? QSize(w, h) : refused;
}

// The colour (0xRRGGBB) of a pixel of the bitmap.
QRgb At(const TBitmap32& bitmap, QPoint p) {
    return bitmap.Pixel(p.x(), p.y()) & 0xFFFFFFu;
}

// The first, second and last beats of a movie, each once.
std::set<int> PlayedBeats(int beats) {
    return {0, std::min(1, beats - 1), beats - 1};
}

// What opening and playing a movie cost: the most heap bytes held at once (address sanitizer
// builds only) and the processor's seconds.
struct TCost {
    int64_t Peak = 0;
    double Seconds = 0;
};

// Both readers: VexoStudio's (a refusal leaves the document as it was; an opened movie is
// repainted once on a canvas-sized bitmap, as the designer's view of the whole canvas, and plays
// through the play window's frames) and VexoView's reader and renderer.
TCost OpenAndPlay(const THostile& c, const Bytes& file) {
    const TAllocationPeak peak;
    const std::clock_t start = std::clock();
    {
        movietest::TDoc doc;
        // Masked layers draw through the designer's shared bitmap, sized when they are drawn.
        TBitmap32 maskBitmap;
        doc.Control.MaskBitmap = &maskBitmap;
        doc.FillSentinel();
        TMovieFile movie;
        doc.Bind(movie);
        TMemoryStream in(file.v);
        if (!c.Refusal.isEmpty()) {
            try {
                movie.LoadFromStream(in, false);
                ADD_FAILURE() << "opened";
            } catch (const EVexoError& e) {
                EXPECT_TRUE(e.Message().contains(c.Refusal)) << e.Message().toStdString();
            }
            EXPECT_TRUE(doc.IsSentinel());
        } else {
            EXPECT_TRUE(movie.LoadFromStream(in, false));
            {
                TBitmap32 view(movie.Width, movie.Height, clBlack32);
                doc.Control.Paint(view);
                for (const auto& [at, colour] : c.Probes)
                    EXPECT_EQ(At(view, at), colour) << "repaint " << at.x() << "," << at.y();
            }
            TMovieFrames frames;
            EXPECT_TRUE(frames.Prepare(&doc.Control, &doc.Grid, QSize(movie.Width, movie.Height)));
            EXPECT_EQ(frames.Start(), c.Beats);
            // Every layer plays as long as the longest, with no beat listed twice.
            EXPECT_EQ(ListedBeats(doc.Grid), HeldBeats(doc.Grid));
            for (int beat : PlayedBeats(c.Beats)) {
                frames.RenderFrame(beat);
                if (beat != 0) continue;
                for (const auto& [at, colour] : c.Probes)
                    EXPECT_EQ(At(frames.DemoBitmap, at), colour) << "play window " << at.x() << "," << at.y();
            }
            frames.Stop();
        }
    }
    {
        TMemoryStream in(file.v);
        if (!c.Refusal.isEmpty()) {
            try {
                view::ReadSuiteMovie(in);
                ADD_FAILURE() << "opened";
            } catch (const EVexoError& e) {
                EXPECT_TRUE(e.Message().contains(c.Refusal)) << e.Message().toStdString();
            }
        } else if (auto doc = view::ReadSuiteMovie(in); doc && doc->Suite) {
            EXPECT_EQ(doc->FrameCount(), c.Beats);
            EXPECT_EQ(ListedBeats(doc->Suite->Grid), HeldBeats(doc->Suite->Grid));
            view::TFrameRenderer renderer;
            renderer.PrepareMovieShapes(*doc);
            for (int beat : PlayedBeats(c.Beats)) {
                renderer.RenderMovieFrame(*doc, beat);
                if (beat != 0) continue;
                renderer.Frame.EndPaint();
                for (const auto& [at, colour] : c.Probes)
                    EXPECT_EQ(renderer.Frame.Bitmap().pixel(at) & 0xFFFFFFu, colour)
                        << "VexoView " << at.x() << "," << at.y();
            }
        } else {
            ADD_FAILURE() << "not opened";
        }
    }
    return {TAllocationPeak::Measured() ? peak.Bytes() : 0, double(std::clock() - start) / CLOCKS_PER_SEC};
}

} // namespace

// Each movie costs both players no more than an empty movie of its canvas, measured in the same
// run, and a little: at most a few hundred megabytes more held at once, and a few times its
// processor time and a few seconds more, as generous as a loaded machine running under the address
// sanitizer needs.
TEST(HostileMovie, BothReadersRefuseWithAMessageOrPlayAtOrdinaryCost) {
    std::map<std::pair<int, int>, TCost> empty;
    for (const THostile& c : HostileMovies()) {
        SCOPED_TRACE(c.Name);
        const Bytes file = c.File();
        const QSize canvas = StoredCanvas(file);
        auto [known, fresh] = empty.try_emplace({canvas.width(), canvas.height()});
        if (fresh) {
            const THostile nothing{"an empty movie", {}, {}, 1};
            known->second = OpenAndPlay(
                nothing, movietest::V6File(V6Body({Line()}, {OneBeat()}, canvas.width(), canvas.height())));
        }
        const TCost& base = known->second;
        const TCost cost = OpenAndPlay(c, file);
        if (TAllocationPeak::Measured()) {
            EXPECT_LT(cost.Peak, base.Peak + (int64_t(320) << 20)) << "beside " << base.Peak;
        }
        EXPECT_LT(cost.Seconds, 4 * base.Seconds + 20.0) << "beside " << base.Seconds;
    }
}

// Music is taken out of a movie and put back by a save a piece at a time: opening and saving a
// movie with 64 MB of music holds a few megabytes at once, and the saved movie carries the music
// as it was.
TEST(HostileMovie, MusicOpensAndSavesInPieces) {
    QTemporaryDir dir;
    const int64_t size = int64_t(64) << 20;
    const QString path = dir.filePath(QStringLiteral("music.ctl"));
    {
        const Bytes file = MusicOfZeros(size);
        TFileStream out(path, fmCreate);
        out.WriteBuffer(file.v.data(), int64_t(file.v.size()));
    }
    const QString extracted = WorkFolder::ProcessFolder() + QStringLiteral("music.mp3");
    QFile::remove(extracted);
    movietest::TDoc doc;
    TMovieFile movie;
    doc.Bind(movie);
    const QString saved = dir.filePath(QStringLiteral("saved.ctl"));
    {
        const TAllocationPeak peak;
        ASSERT_TRUE(movie.LoadFromFile(path, true));
        ASSERT_EQ(movie.AttachedFile, extracted);
        TMovieFile out;
        doc.Bind(out);
        out.Width = movie.Width;
        out.Height = movie.Height;
        out.AttachedFile = movie.AttachedFile;
        out.SaveToFile(saved);
        if (TAllocationPeak::Measured()) {
            EXPECT_LT(peak.Bytes(), int64_t(16) << 20);
        }
    }
    ASSERT_TRUE(QFile::remove(extracted));
    movietest::TDoc again;
    TMovieFile back;
    again.Bind(back);
    ASSERT_TRUE(back.LoadFromFile(saved, true));
    ASSERT_EQ(back.AttachedFile, extracted);
    QFile music(extracted);
    ASSERT_TRUE(music.open(QIODevice::ReadOnly));
    EXPECT_EQ(music.size(), size);
    int64_t nonZero = 0;
    while (!music.atEnd()) {
        const QByteArray piece = music.read(1 << 20);
        nonZero += piece.size() - piece.count('\0');
    }
    EXPECT_EQ(nonZero, 0);
    music.close();
    QFile::remove(extracted);
}

// A shorter grid layer repeats while the longest plays: a square lit by a layer of two beats
// (red, green) shows red, green, red on the three beats of the longest layer.
TEST(HostileMovie, ShorterGridLayersRepeatDuringPlayback) {
    Bytes twoBeats;
    twoBeats.u8(1).i32(16).i32(2).i32(1).i32(1).raw({0x7F, 0, 0, 0, 0x7F, 0});
    Bytes square = shapetest::Header(2, 65536, 1, 1, 0, 0);
    square.add(shapetest::CommonPart(4, 4, 8, 8, 16, 16));
    square.i32(5)
        .i32(0)
        .i32(0)
        .i32(16 << 16)
        .i32(0)
        .i32(16 << 16)
        .i32(16 << 16)
        .i32(0)
        .i32(16 << 16)
        .i32(0)
        .i32(0);
    const Bytes file = movietest::V6File(V6Body(
        {square}, {GridLayer(1, 1, {Section(3, 1, 1, 0x10)}), GridLayer(1, 1, {twoBeats}, false)}, 32, 32));
    TMemoryStream in(file.v);
    auto doc = view::ReadSuiteMovie(in);
    ASSERT_TRUE(doc && doc->Suite);
    ASSERT_EQ(doc->FrameCount(), 3);
    view::TFrameRenderer renderer;
    renderer.PrepareMovieShapes(*doc);
    std::vector<QRgb> centre;
    for (int beat = 0; beat < 3; ++beat) {
        renderer.RenderMovieFrame(*doc, beat);
        renderer.Frame.EndPaint();
        centre.push_back(renderer.Frame.Bitmap().pixel(12, 12) & 0xFFFFFF);
    }
    EXPECT_NE(centre[0], 0u);
    EXPECT_NE(centre[0], centre[1]);
    EXPECT_EQ(centre[2], centre[0]);
}

// What the designer saves at the bound plays in VexoView, whose old limit of 16 M pixels it passes;
// one pixel more is refused with the message, by the designer's reader and by VexoView's.
TEST(HostileMovie, TheCanvasBoundHoldsFromTheDesignerToVexoView) {
    EXPECT_TRUE(MovieCanvas::Allowed(MovieCanvas::MaxSide, MovieCanvas::MaxSide));
    QTemporaryDir dir;
    movietest::TDoc doc;
    doc.Control.NewLayer(QString())->Add(std::make_unique<TLine>(&doc.Collection));
    // One beat of one cell: a movie without beats is refused for that alone.
    doc.Grid.Reset();
    doc.Grid.GetLayer(0)->SetRows(1);
    doc.Grid.GetLayer(0)->SetCols(1);
    doc.Grid.GetLayer(0)->CurrentSection()->Add(TFrameData::Create(1, 1));
    TMovieFile movie;
    doc.Bind(movie);
    movie.Width = MovieCanvas::MaxSide;
    movie.Height = 2048;
    const QString atBound = dir.filePath("bound.ctl");
    movie.SaveToFile(atBound);
    ScriptedHostUi ui;
    view::TMainFrm player(&ui);
    ASSERT_TRUE(player.OpenMovieFile(atBound)) << ui.LastText().toStdString();
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastText().toStdString();
    EXPECT_EQ(player.PictureSize(), QSize(MovieCanvas::MaxSide, 2048));

    // One past the bound, hand-built: nothing canvas-sized is made before the refusal.
    const Bytes past = movietest::V6File(V6Body({Line()}, {OneBeat()}, MovieCanvas::MaxSide + 1, 2048));
    const QString pastFile = dir.filePath("past.ctl");
    {
        TFileStream out(pastFile, fmCreate);
        out.WriteBuffer(past.v.data(), int64_t(past.v.size()));
    }
    movietest::TDoc designer;
    TMovieFile reread;
    designer.Bind(reread);
    EXPECT_THROW(reread.LoadFromFile(pastFile, false), EFormatError);
    // VexoView keeps the movie it shows; its reader says why (the window's box shows that text).
    EXPECT_FALSE(player.OpenMovieFile(pastFile));
    EXPECT_EQ(player.PictureSize(), QSize(MovieCanvas::MaxSide, 2048));
    TFileStream in(pastFile, fmOpenRead);
    try {
        view::ReadSuiteMovie(in);
        ADD_FAILURE() << "opened";
    } catch (const EFormatError& e) {
        EXPECT_EQ(e.Message(), MovieCanvas::Refusal(MovieCanvas::MaxSide + 1, 2048));
    }
}
