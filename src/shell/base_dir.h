// BASE_DIR: the data directory that holds every writable file (companies,
// backups, log, locks). Set once at start-up (or by a test) before serving.
#pragma once

#include <filesystem>

namespace quilby {

void set_base_dir(const std::filesystem::path& dir);
const std::filesystem::path& BASE_DIR();

}  // namespace quilby
