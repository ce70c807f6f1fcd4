#pragma once
// Slows password guessing on the unlock page: per company, a failure count
// and a locked-until time, in memory only. Thread-safe.

#include <chrono>
#include <string>

namespace quilby {

inline constexpr int UNLOCK_LOCK_AFTER = 5;

using ThrottleClock = std::chrono::steady_clock;

// Seconds still to wait, rounded up; 0 when an attempt may be made.
int throttle_check(const std::string& cid, ThrottleClock::time_point now = ThrottleClock::now());
// From the fifth failure on: locked for min(300, 5 * 2^(count - 5)) seconds.
void throttle_fail(const std::string& cid, ThrottleClock::time_point now = ThrottleClock::now());
void throttle_reset(const std::string& cid);

}  // namespace quilby
