// Prints the latency of one small writing request through the real server
// (p50 and p95) for books of 1, 10 and 100 MiB, beside the snapshot alone and
// the floor of a bare write + fsync + rename of the same size, measured
// alternately with the requests; fails when a 100 MiB request takes more than
// 1.3 times the floor.
// Usage: bench_companies [folder on the disk to measure, default: the temp folder]

#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bare_write.h"
#include "base/refusal.h"
#include "shell/base_dir.h"
#include "shell/server.h"
#include "shell/session_cookie.h"
#include "vault/active_company.h"
#include "vault/get_db.h"
#include "vault/lock.h"
#include "vault/persist.h"
#include "vault/registry.h"
#include "vault/session_binding.h"
#include "vault/unlock.h"
#include "vault/vault_setup.h"
#include "vault/working_db.h"

namespace {

namespace fs = std::filesystem;
using namespace quilby;

// Runs a real server on a thread of this process and posts notes to it over one loopback
// connection, once per book size. For each size main sets up a one-company registry, a random key
// and a padded database, then runs ROUNDS rounds of request, snapshot and bare write. Each figure
// goes through elapsed_ms into a vector, and percentiles reduces that vector. Only the ratio of
// the last size decides the exit status. A failed step throws out of main.
constexpr int ROUNDS = 60;

struct Percentiles {
  double p50;
  double p95;
};

double elapsed_ms(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes the vector by value, so sorting leaves the caller's order alone. It must not be empty.
Percentiles percentiles(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  // Nearest rank without interpolation: with 60 times, q = 0.50 gives index 30 and q = 0.95 gives
  // index 57, which leaves two slower samples above it. The min keeps a q near 1 inside the
  // vector.
  const auto at = [&](double q) { return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))]; };
  return {at(0.50), at(0.95)};
}

// Grows the open company's database by incompressible rows to about `bytes`.
void grow_to(std::size_t bytes) {
  get_db([&](SQLite::Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS ballast (id INTEGER PRIMARY KEY, payload BLOB)");
    // Each row adds a 64 KiB blob, so 1 MiB takes at most about 16 rows and the target is overshot
    // by roughly one row.
    SQLite::Statement insert(db, "INSERT INTO ballast (payload) VALUES (randomblob(65536))");
    while (static_cast<std::size_t>(db.execAndGet("PRAGMA page_count").getInt64() *
                                    db.execAndGet("PRAGMA page_size").getInt64()) < bytes) {
      insert.exec();
      // A finished statement has to be reset before it can be executed again.
      insert.reset();
    }
  });
}

Answer add_note(Request& request) {
  const Json body = request.json();
  get_db([&](SQLite::Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT)");
    SQLite::Statement insert(db, "INSERT INTO notes (text) VALUES (?)");
    insert.bind(1, body.value("text", ""));
    insert.exec();
  });
  return Answer::success();
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  std::string pattern = (root / "quilby-bench-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the string's own buffer, so the path is copied into dir only
  // after this call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  const fs::path dir = pattern;
  set_base_dir(dir);
  init_session_key();

  Router router;
  register_vault_routes(router);
  router.post("/api/bench/notes", "bench_note", add_note);
  install_vault_hooks();
  Server server(router);
  std::string error;
  if (!server.bind(0, error)) throw std::runtime_error(error);
  std::thread serving([&] { server.serve(); });
  while (!server.running()) std::this_thread::yield();

  std::printf("Small writing request (insert one row, then the verified snapshot) in %s\n", dir.c_str());
  std::printf("  %-8s %12s %12s %12s %12s %12s %9s\n", "books", "request p50", "request p95", "persist p50",
              "persist p95", "bare p50", "ratio");
  double ratio = 0;
  for (const std::size_t mib : {1, 10, 100}) {
    write_companies(Json::array({{{"id", "bench"}, {"name", "Bench"}, {"db", "bench.db"}, {"properties", Json::array()}}}));
    set_active("bench");
    Key key;
    // The key is random, so no password is derived anywhere in this setup.
    fill_random(key.writable_bytes());
    set_db_key(std::move(key), new_salt());
    unlock_active();
    grow_to(mib << 20);
    persist_active();

    Session session;
    // The cookie built below carries this company id and the generation returned here, so it is
    // made anew for each size.
    session.bind("bench", rotate_unlock_gen());
    httplib::Client http("127.0.0.1", server.port());
    http.set_read_timeout(300, 0);
    // As a browser: one kept-alive connection, without Nagle delays.
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);
    const httplib::Headers headers = {{"Cookie", std::string(SESSION_COOKIE) + "=" + encode_session(session)}};
    // Alternated, so that both see the same state of the disk.
    std::vector<double> requests;
    std::vector<double> persists;
    std::vector<double> bare;
    // Read once before the rounds, so each bare write of this size moves the same number of bytes.
    const std::size_t size = fs::file_size(dir / "bench.db.enc");
    for (int i = 0; i < ROUNDS; ++i) {
      requests.push_back(elapsed_ms([&] {
        auto reply = http.Post("/api/bench/notes", headers, R"({"text":"rent received"})", "application/json");
        if (!reply || reply->status != 200) throw std::runtime_error("the writing request failed");
      }));
      persists.push_back(elapsed_ms([] { persist_active(); }));
      bare.push_back(bench::bare_write_ms(dir, size));
    }
    const Percentiles request = percentiles(requests);
    // Holds the snapshot-only figures. The ratio below divides by the bare write instead.
    const Percentiles floor = percentiles(persists);
    const Percentiles bare_write = percentiles(bare);
    // Overwritten on each pass, so after the loop it holds the 100 MiB value, the last size in the
    // list.
    ratio = request.p50 / bare_write.p50;
    std::printf("  %4zu MiB %9.1f ms %9.1f ms %9.1f ms %9.1f ms %9.1f ms %8.2fx\n", mib, request.p50, request.p95,
                floor.p50, floor.p95, bare_write.p50, ratio);
    // The books are locked before their file is removed, because the next size reuses the same id
    // and file name.
    if (!lock_all()) throw std::runtime_error("lock failed");
    fs::remove(dir / "bench.db.enc");
  }
  // serve() has to return before join can, and the thread uses server by reference, so both calls
  // come before main ends.
  server.stop();
  serving.join();
  fs::remove_all(dir);
  std::printf("  %-40s %.2fx   target <= 1.3x  %s\n", "100 MiB request / bare write", ratio,
              ratio <= 1.3 ? "ok" : "OVER TARGET");
  return ratio <= 1.3 ? 0 : 1;
}
