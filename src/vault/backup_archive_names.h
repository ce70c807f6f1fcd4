#pragma once
// The names and sizes a backup archive is shown under: its file name, made
// safe for any file system from the company's name, and its size as text.
// Pure functions (the file name also reads the clock and the random source).

#include <cstdint>
#include <ctime>
#include <string>

#include "base/json.h"

namespace quilby {

// The company name with every character that is not a Unicode letter or
// digit made "_", "_" trimmed from both ends; "database" when nothing is left.
std::string backup_safe_name(const std::string& name);

// "Quilby_Backup_<safe name>_<YYYYMMDD_HHMMSS>_<6 hex>.zip" at `when`, local time.
std::string backup_zip_filename(const Json& company, std::time_t when, const std::string& random_part);
std::string backup_zip_filename(const Json& company);

// Below 1 MiB in KB with one decimal, otherwise in MB: "1024.0 KB", "1.0 MB".
std::string fmt_size(std::uint64_t bytes);

}  // namespace quilby
