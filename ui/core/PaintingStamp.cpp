/*
 * A process-wide painting stamp. Each read first runs the installed hook, so a listener made only
 * on demand starts before any comparison.
 */
#include "ui/core/PaintingStamp.h"

#include <atomic>

namespace {
std::atomic<uint64_t> stamp{0};
std::atomic<TPaintingStampReadHook> readHook{nullptr};
} // namespace

// The hook runs before the load, so anything it advances is already in the value returned.
uint64_t PaintingStamp() {
    if (TPaintingStampReadHook hook = readHook.load()) hook();
    return stamp.load();
}

uint64_t AdvancePaintingStamp() {
    return ++stamp;
}

void SetPaintingStampReadHook(TPaintingStampReadHook hook) {
    readHook.store(hook);
}
