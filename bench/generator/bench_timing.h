// Timing helpers the benchmarks share: wall-clock medians and whether the
// ledger command they compare against is installed.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace quilby::bench {

inline double elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The median wall-clock time of `runs` calls of `run`.
inline double median_ms(int runs, const std::function<void()>& run) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    ms.push_back(elapsed_ms(start));
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

inline bool ledger_installed() { return std::system("command -v ledger > /dev/null 2>&1") == 0; }

}  // namespace quilby::bench
