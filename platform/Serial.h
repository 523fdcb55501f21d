#pragma once

#include <atomic>
#include <cstdint>

/// A number an object is given when it is made and that no other object of the process is ever
/// given. It names an object that may be freed while something still refers to it: the address
/// of a freed object is soon taken by a new one, its serial never is. A copy (and a moved-into
/// object) is another object and takes a number of its own; an assignment keeps the number.
class TSerial {
public:
    TSerial() : Value(Next()) {}
    TSerial(const TSerial&) : Value(Next()) {}
    TSerial& operator=(const TSerial&) { return *this; }

    operator uint64_t() const { return Value; }

    /// A number never given before, for what is copied by value yet must keep one identity
    /// (a journal's record).
    static uint64_t Next() {
        static std::atomic<uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }

private:
    uint64_t Value;
};
