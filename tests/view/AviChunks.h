/*
 * Splits a RIFF file's bytes into its leaf chunks so tests can inspect them. ParseChunks walks the
 * chunks between two offsets and recurses into RIFF and LIST containers, so the entries come out
 * in file order. Find returns the first chunk whose path matches.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace AviChunks {

// A tiny RIFF reader: every chunk with its path ("RIFF/LIST:hdrl/avih"), its offset and its data.
struct TChunk {
    std::string Path;
    size_t Offset;
    std::vector<uint8_t> Data;
};

inline void ParseChunks(const std::vector<uint8_t>& f, size_t pos, size_t end, const std::string& parent,
                        std::vector<TChunk>& out) {
    while (pos + 8 <= end) {
        std::string id(reinterpret_cast<const char*>(&f[pos]), 4);
        uint32_t size;
        std::memcpy(&size, &f[pos + 4], 4);
        // Inside this void function a failed assertion returns at once, so a chunk claiming more
        // bytes than its parent holds ends the walk and fails the test.
        ASSERT_LE(pos + 8 + size, end) << id;
        if (id == "RIFF" || id == "LIST") {
            std::string kind(reinterpret_cast<const char*>(&f[pos + 8]), 4);
            // The children start after the four-byte kind, at pos + 12, and end where the
            // container's size says.
            ParseChunks(f, pos + 12, pos + 8 + size, parent + "/" + id + ":" + kind, out);
        } else {
            out.push_back(
                {parent + "/" + id, pos, {f.begin() + long(pos + 8), f.begin() + long(pos + 8 + size)}});
        }
        // Odd-sized chunks carry one pad byte: a chunk of size 5 advances pos by 14.
        pos += 8 + size + (size & 1);
    }
}

inline uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
    uint32_t v;
    std::memcpy(&v, &d[at], 4);
    return v;
}

/// The first chunk at `path`, or an empty one.
inline TChunk Find(const std::vector<TChunk>& chunks, const std::string& path) {
    for (const auto& c : chunks)
        if (c.Path == path) return c;
    return TChunk{};
}

} // namespace AviChunks
