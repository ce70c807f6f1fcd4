#pragma once
// Forcing a freshly written working file to storage on a thread of its own,
// so that the first commit after an unlock does not wait for the whole file's
// pages: the thread holds only the file, never DB_LOCK. Safe from any thread.

#include <filesystem>

namespace quilby {

// Returns at once; a file that cannot be opened is left to the next commit.
void flush_in_background(const std::filesystem::path& path);

}  // namespace quilby
