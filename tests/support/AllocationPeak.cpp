/*
 * Keeps a running total of live heap bytes and its highest value through the address sanitizer's
 * allocation hooks. A TAllocationPeak sets that highest value to the current total when it is
 * made, and Bytes gives the rise since then. The totals are global, so a newer measurement resets
 * the peak for any older one still alive.
 */
#include "support/AllocationPeak.h"

#include <atomic>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang signals the sanitizer through __has_feature, and GCC through __SANITIZE_ADDRESS__.
#define VEXO_MEASURE_ALLOCATIONS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VEXO_MEASURE_ALLOCATIONS 1
#endif

#ifdef VEXO_MEASURE_ALLOCATIONS
// The sanitizer runtime's allocation hooks (declared here: not every compiler ships their header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace {

std::atomic<int64_t> Live{0};
std::atomic<int64_t> Peak{0};

#ifdef VEXO_MEASURE_ALLOCATIONS
void OnMalloc(const volatile void*, size_t size) {
    // fetch_add returns the old total, so the size is added again to get the new one.
    const int64_t now = Live.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
    int64_t peak = Peak.load(std::memory_order_relaxed);
    // Raises the peak only to a higher total; a failed compare_exchange_weak reloads `peak`, so
    // the loop ends once the peak is at least `now`.
    while (now > peak && !Peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void* p) {
    // The free hook gets no size, so the block's size is asked of the runtime.
    Live.fetch_sub(int64_t(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}

// Installed before main, so that most blocks freed later were counted when they were made.
const bool Installed = [] {
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    return true;
}();
#endif

} // namespace

TAllocationPeak::TAllocationPeak() {
    Start = Live.load();
    Peak.store(Start);
}

bool TAllocationPeak::Measured() {
#ifdef VEXO_MEASURE_ALLOCATIONS
    return Installed;
#else
    return false;
#endif
}

int64_t TAllocationPeak::Bytes() const {
    return Peak.load() - Start;
}
