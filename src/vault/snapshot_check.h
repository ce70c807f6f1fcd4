#pragma once
// The health check of the snapshot the books are about to be left in, run at
// lock rather than at the next unlock: the image in memory (or the working
// file) is exactly what `<db>.enc` holds, so a pass is recorded for that
// container and the next unlock need not check it. Call under DB_LOCK.

#include <filesystem>

namespace quilby {

// Does nothing unless `<db>.enc` holds the working database as it is, or when
// its container passed the check before. A failing check is logged and left
// unrecorded: the next unlock checks again and refuses the damage. Never throws.
void check_snapshot_before_lock(const std::filesystem::path& db_path) noexcept;

}  // namespace quilby
