#pragma once
// Puts the image that `<db>.enc` holds back into the file-mode working file
// `<db>`, when that image is what the file held before a failed request. The
// file is rewritten in place, so no room on the disk is needed beyond what it
// already has. Until the last step its header's first 16 bytes are zero: a
// crash part-way leaves a file that does not open as a database (the next
// unlock moves it aside and uses `<db>.enc`), never a mix of two states.
// Call under DB_LOCK with no connection open on the file.

#include <sys/stat.h>

#include <filesystem>

#include "vault/key.h"

namespace quilby {

// Authenticates `<db>.enc` under `key` before the file is touched, then
// writes its image over `<db>`, forces it to storage and gives it the
// modification time `modified`. Throws std::system_error for an I/O step and
// std::runtime_error when `<db>.enc` does not authenticate.
void restore_working_file(const std::filesystem::path& db_path, const Key& key, const timespec& modified);

}  // namespace quilby
