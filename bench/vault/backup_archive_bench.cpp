// The backup archive download of books of 100,000 and 1,000,000 entries:
// the time to build it and read it out as the server sends it, and the peak
// memory above the baseline, beside the time of reading the container once.
// Exits non-zero when a step fails.
// Usage: bench_backup_archive [entries...]   (default: 100000 1000000)

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/dates.h"
#include "books/schema.h"
#include "bench_memory.h"
#include "bench_timing.h"
#include "company_generator.h"
#include "shell/base_dir.h"
#include "shell/pages.h"
#include "vault/backup_archive.h"
#include "vault/container.h"
#include "vault/durable_file.h"
#include "vault/file_bytes.h"
#include "vault/key_derivation.h"
#include "vault/lock.h"
#include "vault/open_company.h"
#include "vault/registry.h"
#include "vault/vault_setup.h"

namespace {

namespace fs = std::filesystem;
using namespace quilby;
using bench::elapsed_ms;
using bench::reset_peak;
using bench::status_kib;

constexpr const char* PASSWORD = "archive bench";

// Generated books under PASSWORD as the only company's `<db>.enc`, unlocked.
Json make_unlocked_books(const fs::path& dir, std::int64_t entries) {
  const std::string id = "archive" + std::to_string(entries);
  const Json company = {{"id", id}, {"name", "Archive " + std::to_string(entries)}, {"db", id + ".db"},
                        {"properties", Json::array()}};
  write_companies(Json::array({company}));
  const fs::path plain = dir / "generated.db";
  {
    SQLite::Database db(plain.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    init_db(db);
    generate_company(db, entries, today_iso(), 10);
  }
  const Bytes image = read_file_bytes(plain);
  fs::remove(plain);
  const Salt salt = new_salt();
  write_enc(db_path_for(company), encrypt_bytes(image, derive_key(PASSWORD, salt), salt));
  const OpenOutcome outcome = unlock_company(company, PASSWORD, "");
  if (!outcome.ok()) throw std::runtime_error("unlock failed: " + outcome.error);
  return company;
}

void measure(const fs::path& dir, std::int64_t entries) {
  const Json company = make_unlocked_books(dir, entries);
  const fs::path enc = enc_path(db_path_for(company));
  const double container_mib = static_cast<double>(fs::file_size(enc)) / 1048576.0;
  auto start = std::chrono::steady_clock::now();
  read_file_bytes(enc);
  const double read_once = elapsed_ms(start);

  const long rss_before = status_kib("VmRSS:");
  const bool peak_known = reset_peak();
  std::uint64_t sent = 0;
  start = std::chrono::steady_clock::now();
  {
    const BackupDownload archive = build_backup_download(company);
    std::vector<std::uint8_t> piece(256 * 1024);
    for (std::size_t n; (n = archive.file->read_at(sent, piece)) > 0;) sent += n;
  }
  const double download = elapsed_ms(start);
  const long peak_kib = peak_known ? status_kib("VmHWM:") - rss_before : -1;

  std::printf("\n%lld entries: container %.1f MiB, archive %.1f MiB\n", static_cast<long long>(entries),
              container_mib, static_cast<double>(sent) / 1048576.0);
  std::printf("  %-46s %9.0f ms\n", "read the container once", read_once);
  std::printf("  %-46s %9.0f ms   (%.1fx the read)\n", "download: build the archive and send it", download,
              download / read_once);
  if (peak_kib >= 0) {
    std::printf("  %-46s %9.1f MiB  (%.2fx the container)\n", "peak memory above the baseline", peak_kib / 1024.0,
                peak_kib / 1024.0 / container_mib);
  }
  if (!lock_all()) throw std::runtime_error("lock failed");
}

}  // namespace

int main(int argc, char** argv) {
  // Entry counts on the command line replace the two standard sizes.
  std::vector<std::int64_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::stoll(argv[i]));
  if (sizes.empty()) sizes = {100'000, 1'000'000};
  try {
    // Books and archive both go to TMPDIR (a RAM disk keeps a small disk out of the way).
    std::string pattern = (fs::temp_directory_path() / "quilby-archive-bench-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    set_base_dir(dir);
    // The recovery page of this build, so that the archive is the whole one.
    set_share_dir(fs::canonical("/proc/self/exe").parent_path().parent_path().parent_path() / "share");
    if (!fs::is_regular_file(recovery_page_path())) throw std::runtime_error("no recovery page in this build");
    install_vault_hooks();
    std::printf("Backup archive download (built in the system's temporary folder, then streamed)\n");
    for (std::int64_t entries : sizes) measure(dir, entries);
    fs::remove_all(dir);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_backup_archive: %s\n", error.what());
    return 1;
  }
  return 0;
}
