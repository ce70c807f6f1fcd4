#include "vault/background_check.h"

#include <sqlite3.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "books/schema.h"
#include "shell/log.h"
#include "vault/check_record.h"
#include "vault/container.h"
#include "vault/container_file.h"
#include "vault/file_bytes.h"
#include "vault/health_check.h"
#include "vault/sealed_reader.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Long enough that a burst of writes is checked once, at its end.
constexpr std::chrono::milliseconds DEFAULT_PAUSE{3000};

// Holds its own copy of the path and key, so the check does not depend on the caller's objects.
struct Job {
  fs::path db_path;
  Key key;
  std::optional<Clock::time_point> due;  // nothing: when finished by hand
};

class BackgroundChecks {
 public:
  // The order matters: the running check is ended first, then the loop is told to quit and woken,
  // and only then is the thread joined. A joinable std::thread that is destroyed ends the program.
  ~BackgroundChecks() {
    stop();
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void schedule(const fs::path& db_path, const Key& key) {
    std::lock_guard lock(mutex_);
    // A check under way is of a container just replaced: it could record
    // nothing.
    interrupt_running();
    // Overwriting the slot restarts the pause. With three seconds, writes at 0, 1 and 2 seconds
    // lead to one check at 5 seconds.
    waiting_ = Job{db_path, key, pause_ ? std::optional(Clock::now() + *pause_) : std::nullopt};
    // The thread starts with the first job, so a process that schedules nothing has none.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_all();
  }

  // Waits for the worker to leave `check`, so it must not be called from that thread.
  void stop() noexcept {
    std::unique_lock lock(mutex_);
    waiting_.reset();
    interrupt_running();
    idle_.wait(lock, [this] { return !running_; });
  }

  void finish() {
    std::unique_lock lock(mutex_);
    // Setting the due time also releases a job that had none and would otherwise wait forever.
    if (waiting_) waiting_->due = Clock::now();
    wake_.notify_all();
    idle_.wait(lock, [this] { return !waiting_ && !running_; });
  }

  // Applies to jobs scheduled from now on; one already waiting keeps its due time.
  void set_pause(std::optional<std::chrono::milliseconds> pause) {
    std::lock_guard lock(mutex_);
    pause_ = pause;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
      // Each wait is followed by a fresh look at the whole state, because a wake-up may be
      // spurious, and the job may meanwhile have been dropped, replaced or given a new time.
      if (!waiting_ || !waiting_->due) {
        wake_.wait(lock);
        continue;
      }
      if (const Clock::time_point due = *waiting_->due; Clock::now() < due) {
        wake_.wait_until(lock, due);
        continue;
      }
      const Job job = std::move(*waiting_);
      // Moving from the optional's value leaves it engaged, so it must be emptied or the same job
      // would run again.
      waiting_.reset();
      running_ = true;
      // Cleared under the same lock that sets `running_`, so a stop aimed at an earlier check
      // cannot cancel this one, and one arriving from here on is kept.
      cancelled_ = false;
      lock.unlock();
      check(job);
      lock.lock();
      running_ = false;
      idle_.notify_all();
    }
  }

  // Under mutex_.
  void interrupt_running() {
    if (!running_) return;
    // The flag covers the time before a connection is watched, when there is nothing to interrupt;
    // `watch` then refuses to start.
    cancelled_ = true;
    if (running_db_) sqlite3_interrupt(running_db_);
  }

  // Lets the check on `db` be interrupted; false (and not watched) when it
  // was stopped already.
  bool watch(sqlite3* db) {
    std::lock_guard lock(mutex_);
    if (cancelled_) return false;
    running_db_ = db;
    return true;
  }
  // True when the check was stopped.
  bool unwatch() {
    std::lock_guard lock(mutex_);
    running_db_ = nullptr;
    return cancelled_;
  }

  void check(const Job& job) noexcept {
    const std::string name = job.db_path.filename().string();
    try {
      const fs::path enc = enc_path(job.db_path);
      const ReadOnlyFile file(enc);
      const std::optional<ContainerId> id = container_id_of(file);
      if (!id || check_on_record(job.db_path, *id, job.key)) return;
      // Not under this key any more (a new password): its own check follows.
      const std::unique_ptr<SealedDatabase> sealed = SealedDatabase::open(file, job.key);
      if (!sealed) return;
      if (!watch(sealed->connection().getHandle())) return;
      const std::string health = sqlite_integrity(sealed->connection(), CheckThreads::one);
      // The running totals the statements read, month by month against the lines.
      const bool totals = health == "ok" && account_month_totals_in_step(sealed->connection());
      if (unwatch()) return;
      if (health != "ok") {
        log()->error("Integrity check of '{}' failed after it was written: {} — the next unlock checks it again", name,
                     health);
        return;
      }
      if (!totals) {
        log()->error("The running totals of '{}' differ from its lines in some month — the next unlock rebuilds them",
                     name);
        mark_totals_out_of_step(job.db_path);
        return;
      }
      // A newer snapshot since is checked on its own.
      if (identity_of(enc) != file.identity()) return;
      record_check(job.db_path, *id, job.key);
      log()->info("Integrity check OK for '{}' after it was written — recorded for the next unlock", name);
    } catch (const std::exception& error) {
      log()->warn("Could not check '{}' after it was written: {} — the next unlock checks it", name, error.what());
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;  // a job or quitting
  std::condition_variable idle_;  // a check ended
  std::optional<Job> waiting_;
  std::optional<std::chrono::milliseconds> pause_ = DEFAULT_PAUSE;
  bool running_ = false;
  bool cancelled_ = false;
  bool quit_ = false;
  sqlite3* running_db_ = nullptr;
  std::thread thread_;
};

// One instance for the process, built on first use; its destructor ends the worker at exit.
BackgroundChecks& checks() {
  static BackgroundChecks instance;
  return instance;
}

}  // namespace

void check_snapshot_later(const fs::path& db_path, const Key& key) { checks().schedule(db_path, key); }
void stop_background_checks() noexcept { checks().stop(); }
void finish_background_checks() { checks().finish(); }
void set_background_check_pause(std::optional<std::chrono::milliseconds> pause) { checks().set_pause(pause); }

}  // namespace quilby
