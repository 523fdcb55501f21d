#pragma once

// Movie bodies written out field by field from the legacy movie layout, for tests, the fuzz
// seed corpus and the benchmark.
#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

namespace MovieBytes {

struct TBytes {
    std::vector<uint8_t> B;
    TBytes& i32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            B.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    TBytes& u16(uint16_t v) {
        B.push_back(uint8_t(v));
        B.push_back(uint8_t(v >> 8));
        return *this;
    }
    TBytes& be32(uint32_t v) {
        for (int i = 3; i >= 0; --i)
            B.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    TBytes& be16(uint16_t v) {
        B.push_back(uint8_t(v >> 8));
        B.push_back(uint8_t(v));
        return *this;
    }
    TBytes& u8(uint8_t v) {
        B.push_back(v);
        return *this;
    }
    TBytes& f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return i32(int32_t(u));
    }
    TBytes& zeros(size_t n) {
        B.insert(B.end(), n, 0);
        return *this;
    }
    TBytes& add(const std::vector<uint8_t>& v) {
        B.insert(B.end(), v.begin(), v.end());
        return *this;
    }
};

/// The 40-byte legacy shape header.
inline std::vector<uint8_t> Header(uint8_t type, uint32_t pen, int32_t penWidth, uint32_t brush,
                                   uint8_t filled, int32_t row, int32_t col, uint8_t mode = 7,
                                   uint32_t red = 0x0000FF, uint32_t green = 0x00FF00,
                                   uint32_t blue = 0xFF0000) {
    TBytes b;
    b.i32(int32_t(pen))
        .i32(penWidth)
        .i32(int32_t(brush))
        .i32(int32_t(red))
        .i32(int32_t(green))
        .i32(int32_t(blue));
    b.u8(0).u8(filled).zeros(2).i32(row).i32(col).u8(type).u8(mode).u16(0);
    return b.B;
}

/// The 63-byte outline record with the identity matrix.
inline std::vector<uint8_t> Outline(int32_t left, int32_t top, int32_t w, int32_t h, int32_t count,
                                    int32_t sharp, uint8_t kind) {
    TBytes b;
    b.i32(left).i32(top).i32(w).i32(h).i32(0).i32(count).i32(sharp).i32(270).i32(0);
    b.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0).u8(0).u8(0).u8(kind);
    return b.B;
}

/// Start of a legacy body: n frames of rows × cols, canvas 640 × 480, picture rectangle, grid fields.
inline TBytes BodyHead(int32_t n, int32_t rows, int32_t cols, int32_t l, int32_t t, int32_t r, int32_t btm) {
    TBytes b;
    b.i32(n).i32(rows).i32(cols).i32(640).i32(480).i32(l).i32(t).i32(r).i32(btm);
    b.i32(10).i32(10).u8(0).i32(3).zeros(12);
    return b;
}

inline std::vector<uint8_t> Signature(uint8_t version) {
    return {0x51, 0x00, 0x56, 0x00, 0x58, version};
}

inline std::vector<uint8_t> V0(const std::vector<uint8_t>& body) {
    TBytes b;
    b.add(Signature(0)).add(body);
    return b.B;
}

inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& body) {
    uLongf len = compressBound(uLong(body.size()));
    std::vector<uint8_t> out(len);
    compress2(out.data(), &len, body.data(), uLong(body.size()), Z_DEFAULT_COMPRESSION);
    out.resize(len);
    return out;
}

inline std::vector<uint8_t> V1(const std::vector<uint8_t>& body) {
    TBytes b;
    b.add(Signature(1)).i32(int32_t(body.size())).add(Deflate(body));
    return b.B;
}

/// A 2 × 2 24-bit bitmap file, bottom-up rows: bottom row blue, white; top row red, green.
inline std::vector<uint8_t> TinyBmp() {
    TBytes b;
    const int rowBytes = 8; // 2 × 3 bytes padded to 8
    b.u8('B').u8('M').i32(54 + 2 * rowBytes).i32(0).i32(54);
    b.i32(40).i32(2).i32(2).u16(1).u16(24).i32(0).i32(2 * rowBytes).i32(2835).i32(2835).i32(0).i32(0);
    b.u8(255).u8(0).u8(0).u8(255).u8(255).u8(255).u8(0).u8(0); // blue, white (B, G, R)
    b.u8(0).u8(0).u8(255).u8(0).u8(255).u8(0).u8(0).u8(0);     // red, green
    return b.B;
}

/// A drawing with one shape of every kind the player reads, on a 2 × 3 grid of two frames.
/// Frame 0: cell (0, 0) red 0xF00, (0, 1) green 0x0F0, (1, 2) 0x808; frame 1 all black.
inline std::vector<uint8_t> SampleBody() {
    TBytes b = BodyHead(2, 2, 3, 0, 0, 200, 120);
    const uint16_t f0[6] = {0x0F00, 0x00F0, 0, 0, 0, 0x0808};
    for (uint16_t c : f0)
        b.u16(c);
    for (int i = 0; i < 6; ++i)
        b.u16(0);
    b.i32(2); // layers
    b.i32(7); // layer 1: seven shapes
    // Filled rectangle mapped to cell (0, 0): 10,10 - 50,40 in 1/100 pixel.
    b.add(Header(2, 0xFF, 1, 0xFF, 1, 0, 0)).i32(5);
    for (auto [x, y] : {std::pair{10, 10}, {50, 10}, {50, 40}, {10, 40}, {10, 10}})
        b.i32(x * 100).i32(y * 100);
    // Unmapped white line.
    b.add(Header(1, 0xFFFFFF, 1, 0, 0, -1, -1)).i32(5).i32(100).i32(60).i32(100);
    // Star mapped to cell (0, 1).
    b.add(Header(5, 0xFF, 1, 0xFF, 1, 0, 1)).add(Outline(60, 10, 40, 40, 5, 50, 2));
    // Polygon mapped to the black cell (0, 2): never drawn.
    b.add(Header(4, 0xFF, 1, 0xFF, 1, 0, 2)).add(Outline(110, 10, 30, 30, 6, 50, 1));
    // Ellipse (Bezier path of 13 points) mapped to (1, 2).
    b.add(Header(3, 0xFF, 1, 0xFF, 1, 1, 2)).add(Outline(150, 10, 40, 30, 5, 50, 4)).i32(13);
    const int ex[13] = {190, 190, 181, 170, 159, 150, 150, 150, 159, 170, 181, 190, 190};
    const int ey[13] = {25, 33, 40, 40, 40, 33, 25, 17, 10, 10, 10, 17, 25};
    for (int i = 0; i < 13; ++i)
        b.i32(ex[i]).i32(ey[i]);
    for (int i = 0; i < 13; ++i)
        b.u8(i == 0 ? 6 : 4);
    // A header-only record of type 11: no shape, no body.
    b.add(Header(11, 0xFF, 1, 0, 0, -1, -1));
    // Group of three rectangles, each mapped on its own (cells (0,0), (0,1), (0,2)).
    b.add(Header(9, 0xFF, 1, 0, 0, -1, -1)).i32(3);
    for (int m = 0; m < 3; ++m) {
        b.add(Header(2, 0xFF, 1, 0xFF, 1, 0, m)).i32(5);
        const int x0 = 10 + 30 * m;
        for (auto [x, y] : {std::pair{x0, 70}, {x0 + 20, 70}, {x0 + 20, 90}, {x0, 90}, {x0, 70}})
            b.i32(x * 100).i32(y * 100);
    }
    b.i32(4); // layer 2: four shapes
    // Bezier (4 points) unmapped, not filled.
    b.add(Header(6, 0x00FFFF, 1, 0, 0, -1, -1)).i32(4);
    for (auto [x, y] : {std::pair{110, 100}, {120, 90}, {130, 110}, {140, 100}})
        b.i32(x * 100).i32(y * 100);
    // Rounded rectangle (type 8) from a typed path, unmapped, filled blue.
    b.add(Header(8, 0xFF0000, 1, 0xFF0000, 1, -1, -1)).add(Outline(150, 90, 20, 20, 5, 50, 3)).i32(4);
    for (auto [x, y] : {std::pair{150, 90}, {170, 90}, {170, 110}, {150, 110}})
        b.i32(x).i32(y);
    b.u8(6).u8(2).u8(2).u8(3);
    // Filled text mapped to (0, 0), painted from its region data: one rectangle 180,50 - 190,60.
    b.add(Header(10, 0xFF, 1, 0xFF, 1, 0, 0)).i32(0).i32(0).i32(48);
    b.i32(32).i32(1).i32(1).i32(16).i32(180).i32(50).i32(190).i32(60).i32(180).i32(50).i32(190).i32(60);
    // Picture mapped to (0, 1): 2 × 2 bitmap stretched over 20 × 20 at (100, 40).
    const std::vector<uint8_t> bmp = TinyBmp();
    b.add(Header(7, 0, 1, 0, 0, 0, 1)).i32(100).i32(40).i32(20).i32(20).i32(int32_t(bmp.size())).add(bmp);
    b.i32(0x00FF00).u8(0);
    return b.B;
}

/// A grid-program file: header, then n beats of rows × cols cells of three 7-bit bytes.
inline std::vector<uint8_t> GridProgram(uint32_t n, uint16_t rows, uint16_t cols, uint16_t ch, uint16_t cw,
                                        const std::vector<uint8_t>& cells) {
    TBytes b;
    b.be32(n).be16(rows).be16(cols).be16(ch).be16(cw).u8(3).u8(0).add(cells);
    return b.B;
}

} // namespace MovieBytes
