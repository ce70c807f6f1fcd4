/*
 * Keeps one progress record for the whole process, with each access under one mutex. Starting
 * replaces the old record, while ending clears only the running flag, so the lines can still be
 * read.
 */
#include "sample/sample_progress.h"

#include <mutex>

namespace quilby {

namespace {

std::mutex& progress_mutex() {
  static std::mutex mutex;
  return mutex;
}

SampleProgressState& state() {
  static SampleProgressState current;
  return current;
}

}  // namespace

void sample_progress_start() {
  std::lock_guard guard(progress_mutex());
  state() = {true, {}};
}

void sample_progress_add(const std::string& line) {
  std::lock_guard guard(progress_mutex());
  state().lines.push_back(line);
}

void sample_progress_end() {
  std::lock_guard guard(progress_mutex());
  state().running = false;
}

SampleProgressState sample_progress() {
  std::lock_guard guard(progress_mutex());
  // The copy is made before the guard unlocks.
  return state();
}

}  // namespace quilby
