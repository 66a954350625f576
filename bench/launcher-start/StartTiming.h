#pragma once
// What the start benchmarks share: milliseconds since a point, the median of a round's times, and
// the names of the 22 skin packs the skin units read (the user skin's first).
#include <algorithm>
#include <chrono>
#include <vector>

#include "ui/skins/SkinPainters.h"

using StartClock = std::chrono::steady_clock;

inline double Millis(StartClock::time_point start) {
    return std::chrono::duration<double, std::milli>(StartClock::now() - start).count();
}

inline double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

inline std::vector<const char*> SkinPackNames() {
    std::vector<const char*> names{"DefaultUserSkinData"};
    for (int i = 0; i < dxBuiltInSkinCount; ++i)
        names.push_back(BuiltInSkin(i).Name);
    return names;
}
