#pragma once
// The step before a wholesale change of the unlocked company (restore, reset,
// password change, import): the books saved to `<db>.enc` first, then a copy
// of that file kept in the backup folder. A caller whose change must follow the copy untouched holds DB_LOCK.

#include <filesystem>
#include <optional>

namespace quilby {

// The tag and the refusals of one wholesale change.
struct SafetyCopyWords {
  const char* tag;        // "pre-reset", the end of the copy's file name
  const char* not_saved;  // 500 when the save failed; "{error}" stands for its reason
  const char* no_copy;    // 500 when `<db>.enc` exists but could not be copied
};

// Whether the books are saved when `<db>.enc` already holds them as they are.
enum class SaveFirst { always, when_changed };

// persist_active, then backup_enc; answers the copy, nothing when there was
// no `<db>.enc` to copy. Refuses (500) with the words' sentences.
std::optional<std::filesystem::path> save_then_copy(const std::filesystem::path& db_path,
                                                    const SafetyCopyWords& words,
                                                    SaveFirst save = SaveFirst::always);

}  // namespace quilby
