/*
 * Makes, names, lists, finds and prunes the dated copies of a company's encrypted container, kept
 * in a folder beside it. `backup_enc` takes a turn on a process-wide mutex, picks a free name,
 * copies through a temporary file and then prunes the folder. The file name carries the time and
 * reason, which `backup_meta` reads back for the list, while the order comes from the modification
 * time copied from the source. Creating, listing and pruning therefore depend on the same name
 * format.
 */
#include "vault/backups.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "books/dates.h"
#include "shell/log.h"
#include "vault/active_company.h"
#include "vault/container.h"
#include "vault/file_bytes.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// Keys are the tags that appear in file names, without a counter; the empty one stands for a name
// with no tag.
const std::map<std::string, std::string>& labels() {
  static const std::map<std::string, std::string> table = {
      {"", "Automatic snapshot"},
      {"unlock", "When you opened it"},
      {"pre-import", "Before an import"},
      {"pre-reset", "Before a reset"},
      {"pre-passwd", "Before a password change"},
      {"pre-restore", "Before a restore"},
      {"pre-cents-migration", "Before a data upgrade"},
      {"pre-schema-v2", "Before a data upgrade"},
      {"pre-schema-v3", "Before a data upgrade"},
      {"pre-schema-v4", "Before a data upgrade"},
  };
  return table;
}

// False for empty text, so an empty part between two dashes is never taken for a number.
bool all_digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Always gives at least one part, and keeps empty ones: "a--b" becomes "a", "", "b".
std::vector<std::string> split_dashes(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dash = text.find('-', start);
    parts.push_back(text.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
    if (dash == std::string::npos) return parts;
    start = dash + 1;
  }
}

// Callers pass only checked digits, since `std::stoi` throws on text that does not start with a
// number.
int number(const std::string& digits, std::size_t from, std::size_t length) {
  return std::stoi(digits.substr(from, length));
}

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// "Jul 17, 2026  11:33 AM", or nothing when the digits are no real date and time.
std::optional<std::string> display_time(const std::string& date, const std::string& time) {
  static constexpr std::array<const char*, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static constexpr std::array<int, 12> DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = number(date, 0, 4), month = number(date, 4, 2), day = number(date, 6, 2);
  const int hour = number(time, 0, 2), minute = number(time, 2, 2), second = number(time, 4, 2);
  // The month must be known to be 1 to 12 before it indexes DAYS below.
  if (year < 1 || month < 1 || month > 12 || day < 1) return std::nullopt;
  // 29 February passes for 2028 but not for 2026, where the limit stays 28.
  if (day > DAYS[month - 1] + (month == 2 && leap(year) ? 1 : 0)) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  char text[64];
  // On the 12-hour clock 0 becomes 12 AM, 12 stays 12 PM and 13 becomes 01 PM.
  std::snprintf(text, sizeof text, "%s %02d, %04d  %02d:%02d %s", MONTHS[month - 1], day, year,
                hour % 12 == 0 ? 12 : hour % 12, minute, hour < 12 ? "AM" : "PM");
  return std::string(text);
}

struct BackupFile {
  fs::path path;
  fs::file_time_type modified;
  std::uintmax_t size = 0;
};

// Regular ".enc" files of the folder (symbolic links are not ours); entries
// that cannot be examined are skipped, and an unreadable folder gives none.
std::vector<BackupFile> backup_files(const fs::path& folder) {
  std::vector<BackupFile> files;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return files;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path& path = it->path();
    if (!has_enc_suffix(path.filename().string())) continue;
    std::error_code entry_ec;
    // `symlink_status` looks at the entry itself; plain `status` would follow a link and accept
    // its target.
    if (!fs::is_regular_file(fs::symlink_status(path, entry_ec)) || entry_ec) continue;
    BackupFile file{path, fs::last_write_time(path, entry_ec), 0};
    // Size is read only if the time was. A file that vanishes between these calls sets the error
    // and is left out instead of failing the whole list.
    if (!entry_ec) file.size = fs::file_size(path, entry_ec);
    if (entry_ec) continue;
    files.push_back(std::move(file));
  }
  return files;
}

// A name as "<date>-<time>[-<tag>]" and the counter that a later copy of the
// same second gets ("-1", "-2", ...; none is 0).
std::pair<std::string, int> name_and_counter(const fs::path& path) {
  const std::string stem = path.stem().string();
  const std::vector<std::string> parts = split_dashes(stem);
  // More than two parts are required so that the time in "20260717-113300" is not taken for a
  // counter. Fewer than nine digits always fit an int. "20260717-113300-unlock-2" gives
  // "20260717-113300-unlock" and 2.
  if (parts.size() > 2 && all_digits(parts.back()) && parts.back().size() < 9) {
    return {stem.substr(0, stem.size() - parts.back().size() - 1), std::stoi(parts.back())};
  }
  return {stem, 0};
}

// Newest first. Copies of an unchanged file share its time: the name, then
// the counter of the same second, break ties, so the order never depends on
// the folder's.
void sort_newest_first(std::vector<BackupFile>& files) {
  std::sort(files.begin(), files.end(), [](const BackupFile& a, const BackupFile& b) {
    if (a.modified != b.modified) return a.modified > b.modified;
    const auto [a_name, a_counter] = name_and_counter(a.path);
    const auto [b_name, b_counter] = name_and_counter(b.path);
    if (a_name != b_name) return a_name > b_name;
    // Compared as numbers, so copy 10 counts as newer than copy 9, which text order would reverse.
    if (a_counter != b_counter) return a_counter > b_counter;
    // Separates names that are still equal here, such as counters "1" and "01", so that two
    // different files never tie.
    return a.path.filename() > b.path.filename();
  });
}

// The unlock's copy runs beside the opening of the books, which may make one
// of its own and clears what interrupted copies left: they take turns.
std::mutex& copy_under_way() {
  static std::mutex turn;
  return turn;
}

// A later destructive step relies on the copy, so its folder entry must be durable too.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Could not open '" + folder.string() + "'");
  const int result = ::fsync(fd);
  // Saved before `close`, which may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (result != 0) throw std::system_error(error, std::generic_category(), "Could not flush '" + folder.string() + "'");
}

}  // namespace

// Only builds the path, so listing and searching create no folder; `backup_dir` is the one that
// does.
fs::path backup_folder(const fs::path& db_path) {
  fs::path folder = enc_path(db_path);
  folder += ".backups";
  return folder;
}

// Letter case is ignored, so "X.ENC" counts too. The cast to unsigned char is needed because
// `tolower` is undefined for negative values.
bool has_enc_suffix(const std::string& name) {
  if (name.size() < 4) return false;
  std::string suffix = name.substr(name.size() - 4);
  std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
  return suffix == ".enc";
}

fs::path backup_dir(const fs::path& db_path) {
  const fs::path folder = backup_folder(db_path);
  fs::create_directories(folder);
  return folder;
}

// Gives a name that is free at the moment but does not reserve it, so the caller must hold the
// backup turn until the file exists. If "20260717-113300-unlock.enc" is taken, the next is
// "20260717-113300-unlock-1.enc".
std::string backup_file_name(const fs::path& folder, std::time_t when, const std::string& tag) {
  const std::string base = local_time_text(when, "%Y%m%d-%H%M%S") + (tag.empty() ? "" : "-" + tag);
  std::string name = base + ".enc";
  std::error_code ec;
  for (int counter = 1; fs::exists(folder / name, ec); ++counter) {
    name = base + "-" + std::to_string(counter) + ".enc";
  }
  return name;
}

// The target appears under its final name only once its content and time are complete. The
// temporary name does not end in ".enc", so a half-written copy is never listed or pruned as a
// backup.
void copy_with_times(const ReadOnlyFile& from, const fs::path& to) {
  const std::int64_t modified_ns = from.identity().modified_ns;
  fs::path tmp = to;
  tmp += ".tmp";
  std::error_code left_over;
  // An interrupted copy may have left this name behind; a missing file is no error here.
  fs::remove(tmp, left_over);
  try {
    copy_file_synced(from, tmp);
    // Set after the copy, because writing changes the modification time. The access time is left
    // alone, and the nanoseconds are split into seconds and a remainder: 1,500,000,000 gives 1 and
    // 500,000,000.
    const timespec times[2] = {{0, UTIME_OMIT}, {modified_ns / 1'000'000'000, modified_ns % 1'000'000'000}};
    if (::utimensat(AT_FDCWD, tmp.c_str(), times, 0) != 0) {
      throw std::system_error(errno, std::generic_category(), "Could not set the time of '" + tmp.string() + "'");
    }
    fs::rename(tmp, to);
  } catch (...) {
    std::error_code ec;
    fs::remove(tmp, ec);
    throw;
  }
  sync_folder(to.parent_path());
}

// Gives nothing both when there is no container yet and when it cannot be opened; only the second
// is logged. A caller that needs the difference must look for the container itself.
std::optional<fs::path> backup_enc(const fs::path& db_path, const std::string& tag) {
  const fs::path enc = enc_path(db_path);
  std::error_code ec;
  if (!fs::exists(enc, ec)) return std::nullopt;
  std::optional<ReadOnlyFile> source;
  try {
    source.emplace(enc);
  } catch (const std::exception& error) {
    log()->error("Backup FAILED for '{}' (tag={}): {}", db_path.filename().string(), tag, error.what());
    return std::nullopt;
  }
  return backup_enc(db_path, tag, *source);
}

std::optional<fs::path> backup_enc(const fs::path& db_path, const std::string& tag, const ReadOnlyFile& source) {
  // Held through pruning as well. The mutex is not recursive, so a thread that already holds the
  // turn must not call this.
  std::lock_guard turn(copy_under_way());
  const std::string db_name = db_path.filename().string();
  fs::path folder;
  fs::path target;
  try {
    folder = backup_dir(db_path);
    target = folder / backup_file_name(folder, std::time(nullptr), tag);
    copy_with_times(source, target);
  } catch (const std::exception& error) {
    log()->error("Backup FAILED for '{}' (tag={}): {}", db_name, tag, error.what());
    return std::nullopt;
  }
  // Reached only after a successful copy, so a failed backup never costs an older one.
  prune_backups(folder);
  log()->info("Backup saved for '{}' (tag={}) -> {}", db_name, tag.empty() ? "none" : tag,
              target.filename().string());
  return target;
}

// Does not wait: when a copy is under way the returned lock owns nothing, so test it before
// relying on it. While it is held, `backup_enc` on other threads waits.
std::unique_lock<std::mutex> try_backup_turn() { return std::unique_lock(copy_under_way(), std::try_to_lock); }

void prune_backups(const fs::path& folder, std::size_t keep) {
  std::vector<BackupFile> files = backup_files(folder);
  sort_newest_first(files);
  // With `keep` at 5 and seven files, indices 5 and 6 go, which are the two oldest. With no more
  // files than `keep`, nothing is removed. A file that cannot be deleted stays and is tried again
  // at the next pruning.
  for (std::size_t i = keep; i < files.size(); ++i) {
    std::error_code ec;
    fs::remove(files[i].path, ec);
  }
}

void backup_enc_before_migration(const std::string& tag) {
  // While a company is unlocked its own path is used, because the active company is read afresh
  // from a file and may name another one.
  const fs::path db_path = company_unlocked() ? working_db_path() : get_db_path();
  std::error_code ec;
  // No backup is acceptable only when there is no container to copy. If one exists, the throw
  // stops the migration before it changes data that has no copy.
  if (!backup_enc(db_path, tag) && fs::exists(enc_path(db_path), ec)) {
    throw std::runtime_error("Pre-migration backup (" + tag + ") could not be created — migration aborted.");
  }
}

BackupMeta backup_meta(const std::string& name) {
  const std::string stem = has_enc_suffix(name) ? name.substr(0, name.size() - 4) : name;
  const std::vector<std::string> parts = split_dashes(stem);
  BackupMeta meta;
  std::string tag;
  const auto digits_of = [](const std::string& part, std::size_t length) {
    return part.size() == length && all_digits(part);
  };
  // The lengths are checked here because `display_time` cuts the digits at fixed positions. Any
  // other name is shown whole as its time.
  if (parts.size() >= 2 && digits_of(parts[0], 8) && digits_of(parts[1], 6)) {
    // Digits that form no real date, such as "20260231", are shown as they stand.
    meta.when = display_time(parts[0], parts[1]).value_or(parts[0] + " " + parts[1]);
    // Puts a tag that contains dashes back together: "pre" and "import" become "pre-import".
    for (std::size_t i = 2; i < parts.size(); ++i) tag += (i > 2 ? "-" : "") + parts[i];
  } else {
    meta.when = name;
  }
  // A counter added for a name taken in the same second does not change the label.
  std::string key = tag;
  // "pre-import-1" is looked up as "pre-import" and reads "Before an import". "pre-schema-v2"
  // stays whole, since "v2" is not all digits. A tag missing from the table is shown unchanged,
  // counter included.
  if (const auto dash = tag.rfind('-'); dash != std::string::npos && all_digits(tag.substr(dash + 1))) {
    key = tag.substr(0, dash);
  }
  const auto it = labels().find(key);
  meta.label = it == labels().end() ? tag : it->second;
  return meta;
}

Json list_backups(const fs::path& db_path) {
  std::vector<BackupFile> files = backup_files(backup_folder(db_path));
  sort_newest_first(files);
  Json list = Json::array();
  for (const BackupFile& file : files) {
    const std::string name = file.path.filename().string();
    const BackupMeta meta = backup_meta(name);
    // Sizes are rounded to one decimal: 1,536 bytes give 1.5, and 1,000 bytes give 1.0.
    list.push_back({{"file", name},
                    {"when", meta.when},
                    {"label", meta.label},
                    {"size_kb", std::round(static_cast<double>(file.size) / 1024.0 * 10.0) / 10.0}});
  }
  return list;
}

// The name is compared with the bare names found in the folder and never joined to a path, so one
// holding a slash matches nothing.
std::optional<fs::path> find_backup(const fs::path& db_path, const std::string& name) {
  for (const BackupFile& file : backup_files(backup_folder(db_path))) {
    if (file.path.filename().string() == name) return file.path;
  }
  return std::nullopt;
}

}  // namespace quilby
