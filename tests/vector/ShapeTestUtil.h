#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/Stream.h"
#include "studio/vector/GraphicsExt.h"

namespace shapetest {

/// Little-endian byte builder for hand-written fixtures.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& u8(uint8_t x) {
        v.push_back(x);
        return *this;
    }
    Bytes& i16(int16_t x) {
        v.push_back(uint8_t(x));
        v.push_back(uint8_t(uint16_t(x) >> 8));
        return *this;
    }
    Bytes& i32(int32_t x) {
        for (int i = 0; i < 4; ++i)
            v.push_back(uint8_t(uint32_t(x) >> (8 * i)));
        return *this;
    }
    Bytes& f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return i32(int32_t(u));
    }
    Bytes& raw(std::initializer_list<uint8_t> bytes) {
        v.insert(v.end(), bytes);
        return *this;
    }
    Bytes& add(const Bytes& o) {
        v.insert(v.end(), o.v.begin(), o.v.end());
        return *this;
    }
};

/// The common part of a version-6 record with an identity base matrix, the given placement and
/// size, spare fields at their defaults and the state kind.
inline Bytes CommonPart(float px, float py, float pivx, float pivy, float w, float h, uint8_t kind = 0,
                        float sx = 1, float sy = 1, float angle = 0) {
    Bytes b;
    b.u8(0);
    for (float m : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f})
        b.f32(m);
    b.f32(px).f32(py).f32(pivx).f32(pivy).f32(sx).f32(sy).f32(0).f32(0).f32(angle).f32(w).f32(h);
    b.u8(100).u8(0).i16(0).i32(0).u8(kind);
    return b;
}

/// A 40-byte header: default colours, not selected, unmapped, channel mode 7.
inline Bytes Header(uint8_t code, int32_t penWidth = 65536, uint8_t filled = 0, int16_t dataLayer = 0,
                    int32_t row = -1, int32_t col = -1) {
    Bytes b;
    b.i32(255).i32(penWidth).i32(0).i32(255).i32(0x00FF00).i32(0xFF0000);
    b.u8(0).u8(filled).u8(0).u8(0).i32(row).i32(col).u8(code).u8(7).i16(dataLayer);
    return b;
}

inline TMemoryStream Stream(const Bytes& b) {
    return TMemoryStream(b.v);
}

} // namespace shapetest
