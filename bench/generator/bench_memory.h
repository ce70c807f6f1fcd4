// Memory readings the benchmarks share: a field of /proc/self/status in KiB,
// and a fresh start of the peak (VmHWM) reading.
#pragma once

#include <cstring>
#include <fstream>
#include <string>

namespace quilby::bench {

// -1 when the field is not there.
inline long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  }
  return -1;
}

// False where the kernel does not allow it.
inline bool reset_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  return static_cast<bool>(clear << "5" << std::flush);
}

}  // namespace quilby::bench
