#pragma once
// What the database benchmarks share: the clock, milliseconds, a note on
// sanitizer builds, a fresh folder for their tables and a line of figures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sanitizers slow the database layer several times over; such figures say
// little about the goal.
inline void NoteSanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  std::printf("note: a sanitizer build; build without sanitizers for figures to hold against the goal\n");
#endif
}

// A folder of its own under the temporary folder, named after the benchmark.
inline std::filesystem::path TempFolder(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         (name + "_" + std::to_string(Clock::now().time_since_epoch().count()));
}

// One line of figures: the median, best and worst of the runs.
inline void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("  %s: median %.2f ms, best %.2f ms, worst %.2f ms\n", what, ms[ms.size() / 2], ms.front(), ms.back());
}

}  // namespace bench
