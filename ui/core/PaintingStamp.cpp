#include "ui/core/PaintingStamp.h"

#include <atomic>

namespace {
std::atomic<uint64_t> stamp{0};
} // namespace

uint64_t PaintingStamp() {
    return stamp.load();
}

uint64_t AdvancePaintingStamp() {
    return ++stamp;
}
