#pragma once

#include <cstdint>

/// The pseudo-random generator of a program: one object per program, handed to what needs it.
/// Tests seed it to get repeatable patterns; `Randomize` reseeds it from the clock.
class TRandom {
public:
    explicit TRandom(uint32_t seed = 0) : Seed(seed) {}

    void SetSeed(uint32_t seed) { Seed = seed; }
    uint32_t GetSeed() const { return Seed; }
    void Randomize();
    /// A whole number in [0, range); 0 when range <= 0.
    int32_t Random(int32_t range);
    /// A number in [0, 1).
    double RandomFloat();

private:
    uint32_t Next();
    uint32_t Seed;
};
