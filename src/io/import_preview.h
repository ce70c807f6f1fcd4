// The preview of a parsed import file: the account names it holds matched to
// the chart, a suggested category and Segment per row from the company's own
// history, and the summary of what the file held. Call inside get_db.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "io/import_row.h"

namespace quilby {

struct PreviewSource {
  std::string format;                   // 'qif', 'ofx', 'mapped' or 'csv'
  std::optional<std::string> mapping_name{};
  std::optional<Json> column_map{};     // the layout a mapped CSV was read with
  std::string header_key{};             // of a CSV read through a layout
  // The accounts the user has chosen so far for the file's statements (by
  // `split`; nothing: a new account), which then take the place of the proposals.
  std::map<std::string, std::optional<std::int64_t>> chosen{};
};

// The answer of the parse request for rows that are not empty, as JSON text.
// Each statement of the file (`statements`) proposes the account chosen for
// it before, and each row is marked when it was imported before with the
// accounts proposed (`duplicate` 'certain' or 'possible', with `duplicate_fp`).
std::string import_preview(SQLite::Database& db, const ImportRows& parsed, const PreviewSource& source);

// The 400 sentence for a file that gave no rows, by format.
std::string no_rows_message(const std::string& format);

}  // namespace quilby
