// Moving books of the older layout (beside the executable) into the data
// directory of a packaged build. Copies only, never deletes; best effort.
// Call once at start-up, right after the data directory is known.
#pragma once

#include <filesystem>

namespace quilby {

// Copies the registry files, every *.db.enc and every *.db.enc.backups folder
// from legacy_dir unless it is the data directory, the data directory already
// has "companies.json" or legacy_dir has none. Files already in the data
// directory are kept; the first error ends the copy silently.
void migrate_legacy_data(const std::filesystem::path& base_dir, const std::filesystem::path& legacy_dir);

// The above from the program's folder, in a packaged build only.
void migrate_legacy_data(const std::filesystem::path& base_dir);

}  // namespace quilby
