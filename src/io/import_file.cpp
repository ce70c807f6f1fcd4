/*
 * Puts an upload's bytes into a private file for the length of a request and picks the parser that
 * reads it. The name alone settles the kind, and the copy takes its ending from that kind. A CSV
 * is then judged by its first rows, where a failed or empty reading means "no known layout" and
 * not an error; for the other kinds a failure leaves as a refusal through rethrow_as_read_failure.
 * The file name prefix ties the copies to the sweep that deletes strays, so both places must use
 * the same one.
 */
#include "io/import_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/refusal.h"
#include "io/csv_reader.h"
#include "io/file_text.h"
#include "io/ofx_parser.h"
#include "io/paired_csv.h"
#include "io/qb_register.h"
#include "io/qif_parser.h"
#include "io/text_tools.h"
#include "base/refusal.h"
#include "shell/base_dir.h"
#include "vault/key.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Built from the kind and not copied from the name: "may.qbo" gives ".ofx", and an unknown ending
// gives ".xlsx".
std::string kind_ending(std::string_view lower_name) {
  switch (import_kind(lower_name)) {
    case ImportKind::qif: return ".qif";
    case ImportKind::ofx: return ".ofx";
    case ImportKind::csv: return ".csv";
    case ImportKind::spreadsheet: return ends_with(lower_name, ".xlsm") ? ".xlsm" : ".xlsx";
  }
  return "";
}

// The widest of the first four rows, and the first row's cells trimmed and lower-cased.
struct CsvShape {
  std::size_t widest = 0;
  std::vector<std::string> first;
};

CsvShape csv_shape(const fs::path& file) {
  const std::string text = detail::decode_text(detail::read_import_file(file));
  CsvReader reader(text);
  CsvShape shape;
  std::vector<std::string> cells;
  for (int row = 0; row < 4 && reader.next(cells); ++row) {
    const bool blank = std::all_of(cells.begin(), cells.end(),
                                   [](const std::string& c) { return detail::trim(c).empty(); });
    // A blank row adds nothing to the width but still uses up one of the four rows read.
    if (!blank) shape.widest = std::max(shape.widest, cells.size());
    if (row == 0) {
      for (const std::string& cell : cells) shape.first.push_back(detail::lower_text(detail::trim(cell)));
    }
  }
  return shape;
}

bool has_all(const std::vector<std::string>& cells, std::initializer_list<std::string_view> wanted) {
  return std::all_of(wanted.begin(), wanted.end(),
                     [&](std::string_view w) { return std::find(cells.begin(), cells.end(), w) != cells.end(); });
}

}  // namespace

ImportKind import_kind(std::string_view filename) {
  const std::string name = detail::lower_text(filename);
  if (ends_with(name, ".qif")) return ImportKind::qif;
  if (ends_with(name, ".ofx") || ends_with(name, ".qfx") || ends_with(name, ".qbo")) return ImportKind::ofx;
  if (ends_with(name, ".csv")) return ImportKind::csv;
  return ImportKind::spreadsheet;
}

fs::path upload_folder() {
  const fs::path folder = BASE_DIR() / "uploads";
  fs::create_directories(folder);
  // Set on each call, so a folder that already existed with wider rights is narrowed too.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  return folder;
}

void remove_leftover_uploads() {
  std::error_code ec;
  // With `ec` a missing folder gives an empty range instead of an exception.
  for (const auto& entry : fs::directory_iterator(BASE_DIR() / "uploads", ec)) {
    if (entry.path().filename().string().starts_with("quilby-import-")) fs::remove(entry.path(), ec);
  }
}

// The user's file name only selects the ending; it never becomes part of the path.
TemporaryUpload::TemporaryUpload(std::string_view content, std::string_view filename)
    : path_(upload_folder() / ("quilby-import-" + random_hex(12) + kind_ending(detail::lower_text(filename)))) {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing flushes the buffer, so a full disk may show only here; the stream is tested after it.
  out.close();
  if (!out) {
    std::error_code ec;
    // The destructor does not run for an object whose constructor throws, so the partial file is
    // removed here.
    fs::remove(path_, ec);
    throw Refusal(500, "Could not save the uploaded file for reading.");
  }
}

TemporaryUpload::~TemporaryUpload() {
  std::error_code ec;
  fs::remove(path_, ec);
}

void rethrow_as_read_failure(const std::exception& error) {
  // A bare `throw` passes on the exception being handled with its own type, which is why a catch
  // block must be active.
  if (dynamic_cast<const Refusal*>(&error)) throw;
  throw bad_request(std::string("Could not read file: ") + error.what());
}

ImportRows parse_fixed_kind(ImportKind kind, const fs::path& file, std::string_view date_format) {
  return reading_file([&] {
    switch (kind) {
      case ImportKind::qif: return parse_qif(file, date_format);
      case ImportKind::ofx: return parse_ofx(file);
      default: return parse_qb_register_excel(file);
    }
  });
}

std::optional<ImportRows> parse_known_csv(const fs::path& file) {
  try {
    const CsvShape shape = csv_shape(file);
    ImportRows rows;
    // Width is tested first: a file of 11 columns is read as a register even when its header also
    // holds the four names below.
    if (shape.widest > 10) {
      rows = parse_qb_register_csv(file);
    } else if (has_all(shape.first, {"date", "type", "amount", "account"})) {
      rows = parse_personal_csv(file);
    } else {
      return std::nullopt;
    }
    if (rows.rows.empty()) return std::nullopt;
    return rows;
  } catch (const std::exception&) {
    return std::nullopt;  // the layout screen reads it instead
  }
}

}  // namespace quilby
