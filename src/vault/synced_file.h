#pragma once
// Small files written so that a crash leaves either the old or the new content
// whole: write, flush to stable storage, then rename over the target.
// Callers serialise writes to one target.

#include <filesystem>
#include <string_view>

namespace quilby {

// Writes `target` + ".tmp", forces it to storage and renames it over `target`.
// Throws std::system_error; the temporary file is removed on failure.
void replace_file(const std::filesystem::path& target, std::string_view content);

// Creates or truncates `target`, writes `content` and forces it to storage.
void write_synced(const std::filesystem::path& target, std::string_view content);

}  // namespace quilby
