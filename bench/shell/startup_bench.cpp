// Start-up time: from starting the quilby binary to its first answer of
// /api/version, over several runs on fresh data directories.
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double one_start(const std::string& binary, int port) {
  char pattern[] = "/tmp/quilby-bench-start-XXXXXX";
  fs::path dir = mkdtemp(pattern);
  std::ofstream(dir / "config.txt") << "port=" << port << "\n";
  auto started = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    setenv("QUILBY_DATA_DIR", dir.c_str(), 1);
    setenv("QUILBY_APP_WINDOW", "0", 1);
    setenv("PATH", "/nonexistent", 1);  // no browser is opened
    freopen("/dev/null", "w", stdout);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  double seconds = -1;
  while (Clock::now() - started < std::chrono::seconds(30)) {
    httplib::Client http("127.0.0.1", port);
    http.set_connection_timeout(0, 100000);
    if (auto r = http.Get("/api/version"); r && r->status == 200) {
      seconds = std::chrono::duration<double>(Clock::now() - started).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  fs::remove_all(dir);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = argc > 1 ? argv[1] : QUILBY_BINARY;
  const int runs = 10;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    double t = one_start(binary, 47000 + i);
    if (t < 0) {
      std::fprintf(stderr, "run %d: no answer within 30 s\n", i);
      return 1;
    }
    times.push_back(t * 1000);
  }
  std::sort(times.begin(), times.end());
  std::printf("start-up to first /api/version answer over %d runs: min %.1f ms, median %.1f ms, max %.1f ms\n", runs,
              times.front(), times[runs / 2], times.back());
  return 0;
}
