#pragma once
// The texts a backup archive carries beside the encrypted books: its
// manifest ("manifest.txt") and the recovery README ("RESTORE_README.txt").
// Pure functions.

#include <cstddef>
#include <string>

namespace quilby {

struct ManifestFacts {
  std::string created;       // local time, YYYY-MM-DDTHH:MM:SS
  std::string company_name;  // "?" when the company has none
  std::string company_id;
  std::string db_file;       // the container's file name
  std::string app_version;
  int schema_version = 0;
  std::string sha256_hex;    // of the container's bytes
  std::size_t receipts = 0;
};

std::string manifest_text(const ManifestFacts& facts);
const std::string& restore_readme_text();

}  // namespace quilby
