// Prints what one snapshot of the books costs at 1, 10 and 100 MiB: serialise,
// encrypt, durable write with fsync, read back and decrypt, the whole verified
// write, and one key derivation with each parameter set.
// Usage: bench_vault [folder on the disk to measure, default: the temp folder]

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "vault/container.h"
#include "vault/durable_file.h"
#include "vault/key_derivation.h"
#include "vault/sqlite_image.h"

namespace {

namespace fs = std::filesystem;
using quilby::Bytes;

// Kept odd so that the sorted times have a single middle one, at index RUNS / 2 = 1.
constexpr int RUNS = 3;

// Median wall time of RUNS calls, in milliseconds.
double median_ms(const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < RUNS; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  // The middle element is the median only after sorting; with three runs, one slow outlier cannot
  // move the figure past the next slowest.
  std::sort(times.begin(), times.end());
  return times[RUNS / 2];
}

// MB here means 10^6 bytes, not MiB: 1 MiB in 10 ms is 1.048576 / 0.01, printed as 104.9 MB/s.
void report(const char* step, double ms, std::size_t bytes) {
  std::printf("  %-28s %9.1f ms %9.1f MB/s\n", step, ms, static_cast<double>(bytes) / 1e6 / (ms / 1e3));
}

// An in-memory database of at least `target` bytes of incompressible rows.
void fill(SQLite::Database& db, std::size_t target) {
  db.exec("CREATE TABLE rows(id INTEGER PRIMARY KEY, payload BLOB)");
  // One execution adds 256 rows of 3000 random bytes, 768,000 bytes of payload, so the loop below
  // overshoots its target by no more than one such batch.
  SQLite::Statement insert(db,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 256) "
                           "INSERT INTO rows(payload) SELECT randomblob(3000) FROM n");
  // Pages times page size gives the size of the whole database, b-tree overhead included, not just
  // the payload.
  auto size = [&] {
    return static_cast<std::size_t>(db.execAndGet("PRAGMA page_count").getInt64()) *
           static_cast<std::size_t>(db.execAndGet("PRAGMA page_size").getInt64());
  };
  while (size() < target) {
    insert.exec();
    // A finished statement has to be reset before it can be executed again.
    insert.reset();
  }
}

Bytes read_file(const fs::path& path) {
  // The buffer is sized up front, so a file that yields fewer bytes than that fails the read and
  // throws instead of returning a partly filled image.
  Bytes out(fs::file_size(path));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()))) {
    throw std::runtime_error("could not read " + path.string());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quilby;
  // The template sits in a mutable string because mkdtemp overwrites the six X's in place;
  // afterwards it holds the real folder name.
  std::string pattern = ((argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) / "quilby-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path folder = pattern;
  const fs::path db_path = folder / "bench.db";

  // A random key keeps the slow password derivation out of the encryption figures; derivation is
  // timed by itself at the end.
  Key key;
  fill_random(key.writable_bytes());
  const Salt salt = new_salt();

  std::printf("vault container, median of %d runs, folder %s\n", RUNS, folder.c_str());
  for (std::size_t mib : {1, 10, 100}) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    // The shift turns MiB into bytes: 10 << 20 is 10,485,760.
    fill(db, mib << 20);
    Bytes image;
    Bytes blob;
    // The order of these steps matters: each leaves its last run's result for the next, the image
    // for encryption, the blob for writing, and the file for reading back.
    const double serialise = median_ms([&] { image = serialize_conn(db); });
    const double encrypt = median_ms([&] { blob = encrypt_bytes(image, key, salt); });
    const double write = median_ms([&] { write_enc(db_path, blob); });
    // The file has just been written, so the system may serve it from its cache. A failed
    // decryption throws, so it never shows up as a fast time.
    const double read = median_ms([&] {
      if (!decrypt_bytes(read_file(enc_path(db_path)), key)) throw std::runtime_error("read-back did not decrypt");
    });
    const double verified = median_ms([&] { write_enc(db_path, blob, key, image); });

    std::printf("image %zu MiB (%zu bytes)\n", mib, image.size());
    report("serialise", serialise, image.size());
    report("encrypt", encrypt, image.size());
    report("write with fsync", write, blob.size());
    report("read back and decrypt", read, blob.size());
    report("verified write (persist)", verified, blob.size());
    // The separate write and read figures are left out of this sum, since the verified write
    // stands for the whole trip to disk.
    report("whole snapshot", serialise + encrypt + verified, image.size());
  }

  // The labels are fixed text, not taken from the parameter sets, so a change to a set needs its
  // label changed too.
  for (const auto& [name, params] : {std::pair{"current (N=2^17)", SCRYPT}, std::pair{"legacy (N=2^14)", SCRYPT_LEGACY}}) {
    const double ms = median_ms([&] { derive_key("bench password", salt, params); });
    std::printf("key derivation %-18s %9.1f ms\n", name, ms);
  }

  fs::remove_all(folder);
  return 0;
}
