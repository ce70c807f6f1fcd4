/*
 * Lets one process at a time hold a company through a lock file containing "pid time". Exclusive
 * creation decides who gets it; the loser reads the owner back, asks the kernel whether that pid
 * still runs, and either gives up or removes a stale file and tries once more. Taking, releasing
 * and scanning a folder all go through read_owner, so a malformed file reads as a dead owner
 * everywhere.
 */
#include "vault/db_lock_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include "shell/log.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

struct LockOwner {
  long long pid = -1;
  long long created = 0;
};

// An unreadable or malformed file is owned by -1, created at 0.
LockOwner read_owner(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::istringstream fields(text.str());
  std::string pid_field;
  std::string time_field;
  fields >> pid_field >> time_field;
  LockOwner owner;
  try {
    std::size_t used = 0;
    // stoll stops at the first character that is no digit, so `used` must reach the end of the
    // field: "12x" would otherwise pass as pid 12. An empty field, as from a missing or empty
    // file, throws and ends in the catch below.
    owner.pid = std::stoll(pid_field, &used);
    if (used != pid_field.size()) return {};
    // A pid without a time is accepted with `created` left at 0, so its age counts from 1970 and
    // is far above LOCK_TTL_SECONDS.
    if (!time_field.empty()) {
      owner.created = std::stoll(time_field, &used);
      if (used != time_field.size()) return {};
    }
  } catch (const std::exception&) {
    return {};
  }
  return owner;
}

// False when the file exists already; any other failure is thrown, so that
// it is not mistaken for another running copy.
bool create_exclusively(const fs::path& path) {
  // O_EXCL makes the check and the creation one step: of two copies starting together, only one
  // gets the file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) return false;
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Could not create '" + path.string() + "'");
  const std::string content = std::to_string(::getpid()) + " " + std::to_string(std::time(nullptr));
  const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  // Saved at once, because close and unlink may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    throw std::system_error(error, std::generic_category(), "Could not write '" + path.string() + "'");
  }
  return true;
}

}  // namespace

Liveness pid_alive(long long pid) {
  // kill takes 0 and negative numbers as process groups, and a pid that does not fit pid_t would
  // test some other process: 4294967297 cut to 32 bits is 1.
  if (pid <= 0 || pid != static_cast<pid_t>(pid)) return Liveness::dead;
  // Signal 0 delivers nothing and only checks the target. EPERM below also proves that the process
  // exists, merely under another user.
  if (::kill(static_cast<pid_t>(pid), 0) == 0) return Liveness::alive;
  if (errno == ESRCH) return Liveness::dead;
  if (errno == EPERM) return Liveness::alive;
  return Liveness::unknown;
}

const char* to_string(Liveness liveness) {
  switch (liveness) {
    case Liveness::alive: return "true";
    case Liveness::dead: return "false";
    case Liveness::unknown: return "unknown";
  }
  return "unknown";
}

fs::path lock_path(const fs::path& db_path) {
  fs::path path = db_path;
  path += ".lock";
  return path;
}

namespace {

// An owner that is gone, or cannot be examined and held the lock for too long.
bool stale(Liveness alive, long long age) {
  // Age matters only for an unknown owner, and exactly 86,400 seconds is not yet stale.
  return alive == Liveness::dead || (alive == Liveness::unknown && age > LOCK_TTL_SECONDS);
}

long long age_of(const LockOwner& owner) { return static_cast<long long>(std::time(nullptr)) - owner.created; }

}  // namespace

bool acquire_db_lock(const fs::path& db_path) {
  const fs::path path = lock_path(db_path);
  // The second round is for the retry after a stale file was removed. It goes through exclusive
  // creation again, since another copy may have taken the name in between.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (create_exclusively(path)) return true;
    std::error_code ec;
    const LockOwner owner = read_owner(path);
    // Acquiring again succeeds but is not counted: a single release_db_lock deletes the file
    // however often it was acquired.
    if (owner.pid == ::getpid()) return true;
    const Liveness alive = pid_alive(owner.pid);
    const long long age = age_of(owner);
    if (stale(alive, age)) {
      log()->warn("Reclaiming stale DB lock on '{}' (previous owner pid={}, alive={}, age={}s)",
                  db_path.filename().string(), owner.pid, to_string(alive), age);
      fs::remove(path, ec);
      continue;
    }
    return false;
  }
  return false;
}

void release_db_lock(const fs::path& db_path) {
  const fs::path path = lock_path(db_path);
  std::error_code ec;
  if (fs::exists(path, ec) && read_owner(path).pid == ::getpid()) fs::remove(path, ec);
}

bool folder_held_elsewhere(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".lock" || !it->is_regular_file(ec)) continue;
    const LockOwner owner = read_owner(it->path());
    // Own locks and stale ones, malformed files included, do not count as held. Unlike
    // acquire_db_lock, the scan removes nothing.
    if (owner.pid != ::getpid() && !stale(pid_alive(owner.pid), age_of(owner))) return true;
  }
  return ec.value() != 0;  // a folder that cannot be read is not known to be free
}

}  // namespace quilby
