#pragma once
// The update check's state file, "update.json" in the data directory: read
// as an empty object when missing or unreadable, replaced whole by writing
// "update.json.tmp" and renaming it. Safe from any thread (each write
// replaces the file; the last one wins).

#include <filesystem>

#include "base/json.h"

namespace quilby {

std::filesystem::path update_state_path();

// Always an object.
Json read_update_state();

// A failed write is dropped: the check only reports, and retries later.
void write_update_state(const Json& state);

}  // namespace quilby
