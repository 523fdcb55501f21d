#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

/// A broken reader contract in a libFuzzer target: names the check and aborts, so that libFuzzer
/// keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: contract broken: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

/// The state a reader may change, as bytes, to compare before and after a read.
class TFuzzSnapshot {
public:
    void Add(int64_t value) { AddBytes(&value, sizeof value); }
    void AddBytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        Bytes.insert(Bytes.end(), p, p + size);
    }
    bool operator==(const TFuzzSnapshot&) const = default;

private:
    std::vector<uint8_t> Bytes;
};
