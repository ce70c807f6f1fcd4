#pragma once
// The health check of each new snapshot, run from `<db>.enc` itself on a
// thread of its own once writes have paused, so that books left without a
// lock (Ctrl+C, a crash, a closed laptop) still open at the next unlock
// without the full check. It reads only the container, never the working
// database and never under DB_LOCK, and records a pass for exactly the
// container it checked. Safe from any thread.

#include <chrono>
#include <filesystem>
#include <optional>

#include "vault/key.h"

namespace quilby {

// After a snapshot of the books at `db_path` was written under `key`. A newer
// call replaces a check still waiting.
void check_snapshot_later(const std::filesystem::path& db_path, const Key& key);

// Before the key goes or another check of the books runs (lock, a failed
// unlock): drops a waiting check and interrupts a running one; returns once
// none runs. Never throws.
void stop_background_checks() noexcept;

// Runs a waiting check now and returns once none waits or runs.
void finish_background_checks();

// How long writes must pause before a check starts; nothing: only when
// finished by hand (tests that watch the lock's own check).
void set_background_check_pause(std::optional<std::chrono::milliseconds> pause);

}  // namespace quilby
