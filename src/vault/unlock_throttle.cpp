#include "vault/unlock_throttle.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace quilby {
namespace {

struct Failures {
  int count = 0;
  ThrottleClock::time_point locked_until{};
};

std::mutex throttle_mutex;
std::map<std::string, Failures> records;

// Call under throttle_mutex.
int seconds_left(const std::string& cid, ThrottleClock::time_point now) {
  auto it = records.find(cid);
  if (it == records.end() || it->second.locked_until <= now) return 0;
  // Whole seconds plus one, except that a whole number of seconds is not rounded up further.
  const std::chrono::duration<double> left = it->second.locked_until - now;
  return static_cast<int>(std::ceil(left.count()));
}

// Call under throttle_mutex.
void count_failure(const std::string& cid, ThrottleClock::time_point now) {
  Failures& record = records[cid];
  ++record.count;
  if (record.count < UNLOCK_LOCK_AFTER) return;
  // 5 * 2^(count - 5) passes 300 at the eleventh failure; the cap keeps the shift small.
  const int doublings = std::min(record.count - UNLOCK_LOCK_AFTER, 6);
  const int wait = std::min(300, 5 << doublings);
  record.locked_until = now + std::chrono::seconds(wait);
}

std::atomic<ThrottleNow> clock_override{nullptr};

}  // namespace

void set_throttle_clock(ThrottleNow now) { clock_override = now; }

ThrottleClock::time_point throttle_now() {
  const ThrottleNow now = clock_override;
  return now ? now() : ThrottleClock::now();
}

int throttle_check(const std::string& cid, ThrottleClock::time_point now) {
  std::lock_guard lock(throttle_mutex);
  return seconds_left(cid, now);
}

int throttle_claim(const std::string& cid, ThrottleClock::time_point now) {
  std::lock_guard lock(throttle_mutex);
  if (const int wait = seconds_left(cid, now)) return wait;
  count_failure(cid, now);
  return 0;
}

void throttle_reset(const std::string& cid) {
  std::lock_guard lock(throttle_mutex);
  records.erase(cid);
}

}  // namespace quilby
