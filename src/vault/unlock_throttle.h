#pragma once
// Slows password guessing on the unlock page: per company, a failure count
// and a locked-until time, in memory only. Thread-safe.

#include <atomic>
#include <chrono>
#include <string>

namespace quilby {

inline constexpr int UNLOCK_LOCK_AFTER = 5;

using ThrottleClock = std::chrono::steady_clock;
using ThrottleNow = ThrottleClock::time_point (*)();

// The clock the throttle reads when no time is given: the steady clock, or
// the one set here (nullptr puts the steady clock back). Set it while no
// unlock is running; tests move time with it instead of waiting.
void set_throttle_clock(ThrottleNow now);
ThrottleClock::time_point throttle_now();

// Seconds still to wait, rounded up; 0 when an attempt may be made.
int throttle_check(const std::string& cid, ThrottleClock::time_point now = throttle_now());
void throttle_reset(const std::string& cid);
// One step for an attempt about to be tried: the wait when the company is
// locked out (nothing counted), else 0 with the attempt already counted as a
// failure, so that guesses running side by side cannot all pass the check
// before any of them has failed. A correct password then resets the count.
// From the fifth failure on: locked for min(300, 5 * 2^(count - 5)) seconds.
int throttle_claim(const std::string& cid, ThrottleClock::time_point now = throttle_now());

}  // namespace quilby
