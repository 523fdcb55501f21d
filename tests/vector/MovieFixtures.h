#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include <zlib.h>

#include "platform/ScriptedHostUi.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/MovieFile.h"
#include "tests/vector/ShapeTestUtil.h"

/// Hand-written movie bodies and a bound document for the movie file's tests.
namespace movietest {

using shapetest::Bytes;

inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& plain) {
    uLongf size = compressBound(uLong(plain.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, plain.data(), uLong(plain.size()), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

inline std::vector<uint8_t> InflateAll(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = uInt(size);
    uint8_t buf[4096];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::vector<uint8_t>{};
}

inline Bytes Signature(uint8_t version) {
    return Bytes().raw({0x51, 0x00, 0x56, 0x00, 0x58, version});
}

/// A legacy body: 2 beats of 1 × 2 cells (cells 0x0F80, 0x0123 then 0x0FFF, 0x0000), canvas
/// 640 × 480, bounds 1, 2, 3, 4, cells 10 × 12, the scan byte, 3 colours; layer 1 holds a line from
/// (10, 20) to (110, 70); layer 2 a header of code 13 (only when asked) and an LED panel header.
inline Bytes LegacyBody(uint8_t scan = 1, bool withUnknown = true) {
    Bytes b;
    b.i32(2).i32(1).i32(2).i32(640).i32(480).i32(1).i32(2).i32(3).i32(4).i32(10).i32(12).u8(scan).i32(3);
    for (int i = 0; i < 12; ++i)
        b.u8(0);
    b.i16(0x0F80).i16(0x0123).i16(0x0FFF).i16(0x0000);
    b.i32(2);
    b.i32(1).add(shapetest::Header(1, 1)).i32(10).i32(20).i32(110).i32(70);
    b.i32(withUnknown ? 2 : 1);
    if (withUnknown) b.add(shapetest::Header(13, 1));
    b.add(shapetest::Header(12, 1));
    return b;
}

/// A version-1 file: signature, plain length, the body deflated.
inline Bytes V1File(const Bytes& body) {
    Bytes f = Signature(1);
    f.i32(int32_t(body.v.size()));
    auto z = Deflate(body.v);
    f.v.insert(f.v.end(), z.begin(), z.end());
    return f;
}

/// A version-6 line record: pen width as given, the two ends in fixed values.
inline Bytes V6Line(int32_t penWidth, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Bytes b = shapetest::Header(1, penWidth);
    b.add(shapetest::CommonPart(5, 6, 50, 25, 100, 50));
    b.i32(2).i32(x0).i32(y0).i32(x1).i32(y1);
    return b;
}

/// One grid layer of 1 × 2 cells, cells 10 × 12, one current section with one beat.
inline Bytes GridLayers(uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1, uint8_t g1, uint8_t b1) {
    Bytes b;
    b.i32(1).i32(6);
    b.i32(10).i32(12).i32(1).i32(2).i32(3).u8(0).u8(1).i32(16).i32(0x808080);
    b.i32(1).u8(1).i32(16).i32(1).i32(1).i32(2).raw({r0, g0, b0, r1, g1, b1});
    b.u8(0);
    return b;
}

/// The attached-file part: nothing, or a name and data.
inline Bytes Attached(const QByteArray& name = {}, const std::vector<uint8_t>& data = {}) {
    Bytes b;
    if (name.isEmpty()) return b.u8(0).i32(0);
    b.u8(1).i32(int32_t(name.size()));
    for (char c : name)
        b.u8(uint8_t(c));
    b.i32(int32_t(data.size()));
    b.v.insert(b.v.end(), data.begin(), data.end());
    return b;
}

/// A version-6 body: canvas 640 × 480, bounds 0, control flag 0, one unmasked layer with a line
/// and a group of one line, the grid of `GridLayers`, then the attached part.
inline Bytes V6Body(const Bytes& attached = Attached()) {
    Bytes b;
    b.i32(640).i32(480).i32(0).i32(0).i32(0).i32(0).u8(0).i32(1);
    b.u8(0).i32(2);
    b.add(V6Line(65536, 0, 0, 100 << 16, 50 << 16));
    b.add(shapetest::Header(9)).add(shapetest::CommonPart(200, 100, 15, 10, 30, 20));
    b.i32(1).add(V6Line(65536, 0, 0, 30 << 16, 20 << 16));
    b.add(GridLayers(10, 20, 30, 127, 0, 64));
    b.add(attached);
    return b;
}

inline Bytes V6File(const Bytes& body) {
    Bytes f = Signature(6);
    auto z = Deflate(body.v);
    f.v.insert(f.v.end(), z.begin(), z.end());
    return f;
}

/// The document a movie reads into and writes from, bound to a movie object.
struct TDoc {
    TLayerCollection Collection;
    TControlLayer Control{&Collection};
    TFrameDataLayers Grid;
    TBitmap32 Canvas{64, 64};
    ScriptedHostUi Ui;

    void Bind(TMovieFile& m) {
        m.ControlLayer = &Control;
        m.GridLayers = &Grid;
        m.LayerCollection = &Collection;
        m.CanvasBitmap = &Canvas;
        m.Ui = &Ui;
    }
    /// A document that a refused load must leave alone: one layer named "keep" with a line, one
    /// grid layer of 3 × 4.
    void FillSentinel() {
        TLayer* l = Control.NewLayer(QStringLiteral("keep"));
        l->Add(std::make_unique<TLine>(&Collection));
        Grid.Reset();
        Grid.GetLayer(0)->SetRows(3);
        Grid.GetLayer(0)->SetCols(4);
    }
    bool IsSentinel() const {
        return Control.GetCount() == 1 && Control.GetLayer(0)->Name == QStringLiteral("keep") &&
               Control.GetLayer(0)->GetCount() == 1 && Grid.Count() == 1 && Grid.GetLayer(0)->Rows() == 3 &&
               Grid.GetLayer(0)->Cols() == 4;
    }
};

} // namespace movietest
