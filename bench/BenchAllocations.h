#pragma once
// Counts every operator new of the process (containers, strings, objects). Include it in the one
// source file of a benchmark program: it replaces the global allocation operators.
#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> benchAllocations{0};
inline std::atomic<long long> benchAllocatedBytes{0};

void* operator new(size_t size) {
    ++benchAllocations;
    benchAllocatedBytes += static_cast<long long>(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Not inlined: GCC would see free() meet a pointer from operator new and warn of a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
