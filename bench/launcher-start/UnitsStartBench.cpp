// Where the launcher's unit start goes: every unit of the launcher's table started and ended in
// turn, several rounds, each unit's time printed with its median and range, the first (cold)
// round apart, since that is the one a program pays. The slowest units are printed first; then
// the ends, which every run of the launcher (a second copy too) pays on its way out.
// The painting units need a display: run it under xvfb-run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "launcher/LauncherUnits.h"
#include "StartTiming.h"
#include "platform/core/UnitTable.h"

namespace {
using Clock = StartClock;

struct UnitTimes {
    const char* Name;
    std::vector<double> Times;
    std::vector<double> EndTimes;
};
} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 7;
    // How many of the slowest starts and ends are listed (all by default).
    const size_t listed = argc > 2 ? static_cast<size_t>(std::max(std::atoi(argv[2]), 1)) : SIZE_MAX;
    const std::vector<UnitEntry> units = LauncherUnits();
    std::vector<UnitTimes> times;
    for (const UnitEntry& unit : units)
        times.push_back({unit.Name, {}, {}});
    std::vector<double> totals, endTotals;
    for (int round = 0; round < rounds; ++round) {
        const auto all = Clock::now();
        for (size_t i = 0; i < units.size(); ++i) {
            const auto start = Clock::now();
            if (units[i].Initialize) units[i].Initialize();
            times[i].Times.push_back(Millis(start));
        }
        totals.push_back(Millis(all));
        const auto ends = Clock::now();
        for (size_t i = units.size(); i-- > 0;) {
            const auto start = Clock::now();
            if (units[i].Finalize) units[i].Finalize();
            times[i].EndTimes.push_back(Millis(start));
        }
        endTotals.push_back(Millis(ends));
    }
    std::vector<UnitTimes> byEnd = times;
    std::stable_sort(times.begin(), times.end(),
                     [](const UnitTimes& a, const UnitTimes& b) { return a.Times.front() > b.Times.front(); });
    std::stable_sort(byEnd.begin(), byEnd.end(), [](const UnitTimes& a, const UnitTimes& b) {
        return a.EndTimes.front() > b.EndTimes.front();
    });
    std::printf("%zu units, %d rounds\n", units.size(), rounds);
    const auto report = [](const char* name, const std::vector<double>& t) {
        std::printf("%-28s first %8.3f ms  median %8.3f ms  range %8.3f .. %8.3f ms\n", name, t.front(), Median(t),
                    *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()));
    };
    report("all units", totals);
    for (size_t i = 0; i < times.size() && i < listed; ++i)
        report(times[i].Name, times[i].Times);
    std::printf("ends, the slowest first\n");
    report("all units", endTotals);
    for (size_t i = 0; i < byEnd.size() && i < listed; ++i)
        report(byEnd[i].Name, byEnd[i].EndTimes);
    return 0;
}
