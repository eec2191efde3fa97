#pragma once
// What the database benchmarks share: the clock, milliseconds, a note on
// sanitizer builds and a fresh folder for their tables.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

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

}  // namespace bench
