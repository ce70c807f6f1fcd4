// Reading an uploaded import file: its kind from the name, a temporary copy
// that never outlives the request, and the choice of parser for a CSV file.
// Pure apart from the temporary file; touches no database.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io/column_layout.h"
#include "io/import_row.h"

namespace quilby {

enum class ImportKind { qif, ofx, csv, spreadsheet };

// By the lower-cased name's ending; anything unknown is a spreadsheet.
ImportKind import_kind(std::string_view filename);

// Where uploads are copied for reading: "uploads" in the data directory,
// the user's alone (0700), created when missing. A system temporary folder
// would keep the books' plaintext for good when the process is killed.
std::filesystem::path upload_folder();
// At start, before serving: removes what a killed copy left in the folder.
void remove_leftover_uploads();

// The upload's bytes in upload_folder() under the kind's ending, removed when
// this goes out of scope.
class TemporaryUpload {
 public:
  TemporaryUpload(std::string_view content, std::string_view filename);
  ~TemporaryUpload();
  TemporaryUpload(const TemporaryUpload&) = delete;
  TemporaryUpload& operator=(const TemporaryUpload&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// QIF (with the asked day-month order), OFX or a spreadsheet register.
ImportRows parse_fixed_kind(ImportKind kind, const std::filesystem::path& file, std::string_view date_format);

// The register or paired-row reading of a CSV whose first rows show one of
// those layouts; nothing when neither fits, fails or yields rows.
std::optional<ImportRows> parse_known_csv(const std::filesystem::path& file);

// Call in a catch block: a refusal passes on, any other failure becomes the
// 400 "Could not read file: {reason}".
[[noreturn]] void rethrow_as_read_failure(const std::exception& error);

// Runs a parser under that rule.
template <class Parse>
decltype(auto) reading_file(Parse&& parse) {
  try {
    return parse();
  } catch (const std::exception& error) {
    rethrow_as_read_failure(error);
  }
}

}  // namespace quilby
