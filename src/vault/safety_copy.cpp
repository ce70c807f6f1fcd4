/*
 * Saves the books, then copies their container, turning a failure of either step into a refusal
 * before the caller changes anything.
 */
#include "vault/safety_copy.h"

#include <string>
#include <system_error>

#include "base/refusal.h"
#include "vault/backups.h"
#include "vault/container.h"
#include "vault/persist.h"

namespace quilby {

namespace fs = std::filesystem;

std::optional<fs::path> save_then_copy(const fs::path& db_path, const SafetyCopyWords& words, SaveFirst save) {
  try {
    if (save == SaveFirst::always || !snapshot_current()) persist_active();
  } catch (const std::exception& error) {
    std::string sentence = words.not_saved;
    const std::size_t at = sentence.find("{error}");
    // 7 is the length of "{error}".
    if (at != std::string::npos) sentence.replace(at, 7, error.what());
    throw Refusal(500, sentence);
  }
  std::error_code ec;
  std::optional<fs::path> copy = backup_enc(db_path, words.tag);
  // A missing copy is acceptable only when there was no container to copy.
  if (!copy && fs::exists(enc_path(db_path), ec)) throw Refusal(500, words.no_copy);
  return copy;
}

}  // namespace quilby
