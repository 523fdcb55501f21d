#pragma once

// Small AVI files put together chunk by chunk from the RIFF AVI layout, independent of the
// player's own writer: main header, one stream list (stream header and bitmap format), the
// movie list and the index.
#include <cstdint>
#include <string>
#include <vector>

namespace AviBytes {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void PutCC(Bytes& b, const char* cc) {
    b.insert(b.end(), cc, cc + 4);
}
inline Bytes Chunk(const char* id, const Bytes& data) {
    Bytes b;
    PutCC(b, id);
    Put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
    return b;
}
inline Bytes List(const char* kind, const Bytes& content, const char* id = "LIST") {
    Bytes b;
    PutCC(b, id);
    Put32(b, uint32_t(content.size() + 4));
    PutCC(b, kind);
    b.insert(b.end(), content.begin(), content.end());
    return b;
}
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// What goes into a test video.
struct TVideo {
    int32_t Width = 2, Height = 2; // bitmap height; negative = top-down rows
    uint16_t Bits = 24;
    uint32_t Compression = 0;
    uint32_t Handler = 0; // the stream header's handler code
    uint32_t Scale = 50, Rate = 1000;
    std::vector<Bytes> Frames; // pixel data of each frame as stored
    Bytes Palette;             // colour table after the bitmap header (B, G, R, 0 each)
    uint32_t ClrUsed = 0;
    bool Index = true;
    bool AbsoluteIndex = false;
    const char* StreamType = "vids";
    const char* ChunkId = "00db";
};

inline Bytes Avih(const TVideo& s) {
    Bytes a;
    Put32(a, s.Scale * 1000000u / s.Rate); // microseconds per frame
    Put32(a, 0);                           // max bytes per second
    Put32(a, 0);                           // padding granularity
    Put32(a, s.Index ? 0x10 : 0);          // has index
    Put32(a, uint32_t(s.Frames.size()));
    Put32(a, 0); // initial frames
    Put32(a, 1); // streams
    Put32(a, 0); // suggested buffer size
    Put32(a, uint32_t(s.Width));
    Put32(a, uint32_t(s.Height < 0 ? -s.Height : s.Height));
    for (int i = 0; i < 4; ++i)
        Put32(a, 0);
    return a;
}

inline Bytes Strh(const TVideo& s) {
    Bytes h;
    PutCC(h, s.StreamType);
    Put32(h, s.Handler);
    Put32(h, 0); // flags
    Put16(h, 0); // priority
    Put16(h, 0); // language
    Put32(h, 0); // initial frames
    Put32(h, s.Scale);
    Put32(h, s.Rate);
    Put32(h, 0); // start
    Put32(h, uint32_t(s.Frames.size()));
    Put32(h, 0);          // suggested buffer size
    Put32(h, 0xFFFFFFFF); // quality
    Put32(h, 0);          // sample size
    Put16(h, 0);
    Put16(h, 0);
    Put16(h, uint16_t(s.Width));
    Put16(h, uint16_t(s.Height < 0 ? -s.Height : s.Height));
    return h;
}

inline Bytes Strf(const TVideo& s) {
    Bytes f;
    Put32(f, 40);
    Put32(f, uint32_t(s.Width));
    Put32(f, uint32_t(s.Height));
    Put16(f, 1);
    Put16(f, s.Bits);
    Put32(f, s.Compression);
    Put32(f, 0); // image size
    Put32(f, 0);
    Put32(f, 0);
    Put32(f, s.ClrUsed);
    Put32(f, 0);
    return f + s.Palette;
}

/// The whole file.
inline Bytes Build(const TVideo& s) {
    const Bytes hdrl =
        List("hdrl", Chunk("avih", Avih(s)) + List("strl", Chunk("strh", Strh(s)) + Chunk("strf", Strf(s))));
    Bytes movi;
    Bytes idx;
    const size_t moviAt = 12 + hdrl.size() + 8; // file offset of the "movi" code
    for (const Bytes& f : s.Frames) {
        const uint32_t rel = uint32_t(4 + movi.size());
        PutCC(idx, s.ChunkId);
        Put32(idx, 0x10);
        Put32(idx, s.AbsoluteIndex ? uint32_t(moviAt + rel) : rel);
        Put32(idx, uint32_t(f.size()));
        movi = movi + Chunk(s.ChunkId, f);
    }
    Bytes body = hdrl + List("movi", movi);
    if (s.Index) body = body + Chunk("idx1", idx);
    Bytes file;
    PutCC(file, "RIFF");
    Put32(file, uint32_t(body.size() + 4));
    PutCC(file, "AVI ");
    return file + body;
}

} // namespace AviBytes
