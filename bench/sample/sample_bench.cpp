// Times building the sample company, key derivations and every encrypted
// save included, each build in a fresh data folder. Exits non-zero when the
// median is over the target.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "application.h"
#include "bench_timing.h"
#include "sample/sample_builder.h"
#include "shell/base_dir.h"
#include "shell/session_cookie.h"

namespace fs = std::filesystem;

int main() {
  constexpr double TARGET_MS = 3000;
  quilby::Router router;
  quilby::register_all_routes(router);
  quilby::install_all_hooks();
  quilby::init_session_key();
  int entries = 0;
  const double ms = quilby::bench::median_ms(3, [&] {
    std::string pattern = (fs::temp_directory_path() / "quilby-bench-sample-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    quilby::set_base_dir(pattern);
    entries = 0;
    quilby::build_sample(router, "bench-sample-pass", "2026-12-20", [&](const std::string&) { ++entries; });
    fs::remove_all(pattern);
  });
  const bool over = ms > TARGET_MS;
  std::printf("sample company build, two years of books (%d stages): %.0f ms (target %.0f ms)%s\n", entries, ms,
              TARGET_MS, over ? "  OVER TARGET" : "");
  return over ? 1 : 0;
}
