/*
 * Holds the data directory in one unguarded global, empty until set_base_dir runs.
 */
#include "shell/base_dir.h"

namespace quilby {

namespace {
std::filesystem::path base_dir;
}

void set_base_dir(const std::filesystem::path& dir) { base_dir = dir; }

const std::filesystem::path& BASE_DIR() { return base_dir; }

}  // namespace quilby
