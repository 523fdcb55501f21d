#include <gtest/gtest.h>

#include <cstring>

#include "platform/BitmapFile.h"
#include "platform/Errors.h"

namespace {

/// The first 26 bytes of a bitmap file: "BM", the header size at 14, then the sides (16-bit for
/// the 12-byte header, 32-bit signed otherwise).
std::vector<uint8_t> Header(uint32_t headerSize, int32_t w, int32_t h) {
    std::vector<uint8_t> d(26, 0);
    d[0] = 'B';
    d[1] = 'M';
    std::memcpy(&d[14], &headerSize, 4);
    if (headerSize == 12) {
        const uint16_t w16 = uint16_t(w), h16 = uint16_t(h);
        std::memcpy(&d[18], &w16, 2);
        std::memcpy(&d[20], &h16, 2);
    } else {
        std::memcpy(&d[18], &w, 4);
        std::memcpy(&d[22], &h, 4);
    }
    return d;
}

} // namespace

TEST(BitmapFile, TheAnnouncedSizeIsCheckedAgainstTheLimits) {
    const struct {
        std::vector<uint8_t> Data;
        bool Accepted;
    } cases[] = {
        {Header(40, 100, 100), true},
        {Header(40, 100, -100), true},  // a top-down bitmap's negative height counts by its size
        {Header(12, 500, 500), true}, // the 12-byte header's 16-bit sides
        {Header(40, 1001, 1), false},   // a side above the limit
        {Header(12, 1, 1001), false},
        {Header(40, 1000, -1001), false},
        {Header(40, 600, 600), false}, // the area above the limit
        {std::vector<uint8_t>(25, 'B'), false},
        {[] {
             auto d = Header(40, 1, 1);
             d[1] = 'X';
             return d;
         }(),
         false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].Accepted)
            EXPECT_NO_THROW(CheckBitmapFile(cases[i].Data, 1000, 300000)) << i;
        else
            EXPECT_THROW(CheckBitmapFile(cases[i].Data, 1000, 300000), EFormatError) << i;
    }
}
