#include "platform/Random.h"

#include <chrono>

void TRandom::Randomize() {
    Seed = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

uint32_t TRandom::Next() {
    // Linear congruential step; the upper 32 bits of seed * range pick a number in a range.
    Seed = Seed * 0x08088405u + 1u;
    return Seed;
}

int32_t TRandom::Random(int32_t range) {
    const uint32_t s = Next();
    if (range <= 0) return 0;
    return int32_t((uint64_t(s) * uint64_t(range)) >> 32);
}

double TRandom::RandomFloat() { return double(Next()) / 4294967296.0; }
