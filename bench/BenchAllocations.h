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
// Once inlined, the compiler sees free() of what operator new returned and takes it for a
// mismatch: here both sides are ours and both are malloc's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
