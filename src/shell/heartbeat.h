// The heartbeat of the browser's pages and the watchdog that ends the process
// when they go away, and the shutdown itself, which ends the process only
// after the lock sequence succeeded. The times are single values read and
// written without a lock; a stale read only delays a decision by one pass.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace quilby {

struct HeartbeatSettings {
  double autoshutdown_grace = 90;  // seconds of silence after which the browser counts as gone
  double close_grace = 3;          // wait after a closing notice for another page to ping
  double suspend_jump = 5;         // a one-second pass longer than this was a suspend
  double cancel_backoff = 30;      // wait after a called-off shutdown
  double lock_retry_wait = 1;      // wait before the second try of the lock sequence
  // The wall clock in seconds (not monotonic: suspends must show as a jump).
  std::function<double()> now;
  std::function<void(double seconds)> sleep;
  // Ends the process at once, without further clean-up.
  std::function<void(int code)> exit_process;
};

HeartbeatSettings default_heartbeat_settings();

class Heartbeat {
 public:
  explicit Heartbeat(HeartbeatSettings settings);

  void ping();
  void closing();

  // Returns only when the shutdown was called off; otherwise the process ends.
  void do_shutdown(const std::string& reason);

  // One watchdog pass after its one-second sleep; previous is the time the
  // previous pass ended and is updated to the end of this one.
  void watchdog_pass(double& previous);
  // The watchdog on a detached thread that does not keep the process alive.
  void start_watchdog();

  bool shutting_down() const { return shutting_down_; }

 private:
  HeartbeatSettings settings_;
  std::atomic<double> last_ping_;
  std::atomic<double> close_signal_{0};
  std::atomic<bool> shutting_down_{false};
};

// The process's heartbeat, made on first use with the product's constants.
Heartbeat& heartbeat();

}  // namespace quilby
