/*
 * Tracks when the browser last made contact and ends the process once it is gone. ping and closing
 * record times; the watchdog thread compares them with the clock about once a second and calls
 * do_shutdown, which exits only after lock_all succeeds. A failed lock waits out a backoff and
 * leaves the server running, so a later pass can try again.
 */
#include "shell/heartbeat.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "shell/log.h"
#include "shell/pipeline_hooks.h"

namespace quilby {

HeartbeatSettings default_heartbeat_settings() {
  HeartbeatSettings s;
  s.now = [] {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
  };
  s.sleep = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
  s.exit_process = [](int code) {
    // _exit runs no destructors or exit handlers, so buffered log lines are flushed first.
    log()->flush();
    _exit(code);
  };
  return s;
}

Heartbeat::Heartbeat(HeartbeatSettings settings) : settings_(std::move(settings)), last_ping_(settings_.now()) {}

void Heartbeat::ping() {
  last_ping_ = settings_.now();
  close_signal_ = 0;
}

void Heartbeat::closing() { close_signal_ = settings_.now(); }

void Heartbeat::do_shutdown(const std::string& reason) {
  // The exchange lets one caller through; a concurrent one returns at once.
  if (shutting_down_.exchange(true)) return;
  log()->info("Shutting down ({}) - locking active database", reason);
  try {
    LockOutcome outcome = pipeline_hooks().lock_all();
    if (!outcome.ok) {
      settings_.sleep(settings_.lock_retry_wait);
      outcome = pipeline_hooks().lock_all();
    }
    if (!outcome.ok) {
      log()->critical(
          "SHUTDOWN CANCELLED ({}): the encrypted snapshot could not be written. Keeping the server alive so recent "
          "changes are not lost — free disk space / fix permissions, then lock or quit again.",
          reason);
      settings_.sleep(settings_.cancel_backoff);
      // Cleared only after the backoff, so shutdown attempts during the wait are turned away.
      shutting_down_ = false;
      return;
    }
  } catch (const std::exception& error) {
    log()->critical("Unexpected error while locking during shutdown ({}) — cancelling exit to avoid data loss.\n{}",
                    reason, error.what());
    settings_.sleep(settings_.cancel_backoff);
    shutting_down_ = false;
    return;
  }
  settings_.exit_process(0);
}

void Heartbeat::watchdog_pass(double& previous) {
  double now = settings_.now();
  double gap = now - previous;
  if (gap > settings_.suspend_jump) {
    log()->info(
        "Clock jumped {:.0f}s in a 1s tick — the machine was suspended; giving the browser a fresh {:.0f}s to check "
        "in rather than treating the gap as an idle browser.",
        gap, settings_.autoshutdown_grace);
    last_ping_ = now;
    close_signal_ = 0;
    previous = now;
    return;
  }
  if (!shutting_down_) {
    double silence = now - last_ping_;
    double notice = close_signal_;
    // With a notice at 100 and the last ping at 99, a pass at 104 shuts down; a ping at 101 would
    // have cleared the notice.
    if (notice != 0 && now - notice > settings_.close_grace && silence > settings_.close_grace) {
      do_shutdown("browser tab closed");
    } else if (silence > settings_.autoshutdown_grace) {
      do_shutdown("browser closed");
    }
  }
  // The clock is read again because a called-off shutdown may have slept 30 seconds, which the
  // next pass would otherwise take for a suspend.
  previous = settings_.now();
}

void Heartbeat::start_watchdog() {
  std::thread([this] {
    double previous = settings_.now();
    for (;;) {
      settings_.sleep(1);
      watchdog_pass(previous);
    }
  }).detach();
}

Heartbeat& heartbeat() {
  static Heartbeat instance(default_heartbeat_settings());
  return instance;
}

}  // namespace quilby
