// Start-up time: from starting the quilby binary to its first answer of
// /api/version, over several runs on fresh data directories.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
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

// The lowest port the kernel hands out as a client's own end: a server port
// below it can never be the port a client connects from, so the client cannot
// reach itself while the server is still starting.
int first_ephemeral_port() {
  std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
  int low = 0;
  return range >> low && low > 1024 ? low : 32768;
}

bool port_is_free(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<unsigned short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool bound = bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return bound;
}

// A free port outside the kernel's ephemeral range, searched downwards from it.
int free_server_port(int below) {
  for (int port = below - 1; port > 1024; --port) {
    if (port_is_free(port)) return port;
  }
  return -1;
}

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
    if (auto r = http.Get("/api/version"); r && r->status == 200 && r->body.find("\"app\"") != std::string::npos) {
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
  int below = first_ephemeral_port();
  for (int i = 0; i < runs; ++i) {
    const int port = free_server_port(below);
    if (port < 0) {
      std::fprintf(stderr, "no free port below %d\n", below);
      return 1;
    }
    below = port;
    double t = one_start(binary, port);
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
