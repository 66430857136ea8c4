#pragma once

// What the benchmarks that set the mount beside its counterparts share: the
// clock, the lines of the summary printed after the table, and their targets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace orvel::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// printf into a string, for one summary line.
inline std::string formatted(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// The summary's lines, in the order the benchmarks ran.
inline std::vector<std::string>& outcomes() {
    static std::vector<std::string> lines;
    return lines;
}

// Adds `line` to the summary with whether its target is met; the counter
// `target_met` says the same in the table.
inline void conclude(benchmark::State& state, bool met, const std::string& line) {
    state.counters["target_met"] = met ? 1 : 0;
    outcomes().push_back(line + ": " + (met ? "met" : "MISSED"));
}

inline void printOutcomes(const char* title) {
    std::printf("\n%s:\n", title);
    for (const std::string& line : outcomes()) std::printf("  %s\n", line.c_str());
}

}  // namespace orvel::bench
