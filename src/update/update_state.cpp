/*
 * Loads and replaces one small JSON file. A file that cannot be read counts as an empty object,
 * and a failed write leaves the previous file in place.
 */
#include "update/update_state.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "shell/base_dir.h"

namespace quilby {

std::filesystem::path update_state_path() { return BASE_DIR() / "update.json"; }

Json read_update_state() {
  std::ifstream in(update_state_path(), std::ios::binary);
  if (!in) return Json::object();
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed text parses to a discarded value, which is not an object and so
  // becomes the empty state.
  Json state = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  return state.is_object() ? state : Json::object();
}

void write_update_state(const Json& state) {
  const std::filesystem::path target = update_state_path();
  std::filesystem::path temporary = target;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out << state.dump(2);
    out.close();
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return;
    }
  }
  std::error_code failed;
  std::filesystem::rename(temporary, target, failed);
  if (failed) std::filesystem::remove(temporary, failed);
}

}  // namespace quilby
