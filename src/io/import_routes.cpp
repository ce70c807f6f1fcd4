#include "io/import_routes.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "io/csv_mappings.h"
#include "io/csv_proposals.h"
#include "io/import_execute.h"
#include "io/import_file.h"
#include "io/import_preview.h"
#include "io/import_request.h"
#include "io/mapped_csv.h"
#include "io/text_tools.h"
#include "shell/body_json.h"
#include "shell/pipeline.h"
#include "vault/container.h"
#include "vault/get_db.h"
#include "vault/safety_copy.h"
#include "vault/session_binding.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t MAX_BAD_LINES_SHOWN = 5;

std::optional<Json> column_map_field(const Request& request) {
  const std::optional<std::string> text = request.form_value("column_map");
  if (!text || detail::trim(*text).empty()) return std::nullopt;
  // Depth-bounded like a request body: a form field is no less outside input.
  std::optional<Json> parsed = parse_body_json(*text);
  if (!parsed || !parsed->is_object()) throw bad_request("Invalid column map.");
  Json map = std::move(*parsed);
  column_layout_from_json(map);  // a member of the wrong type is refused here, before any reading
  return map;
}

// The accounts chosen so far for the file's statements: an object from each
// `split` to an account id, or null for a new account.
std::map<std::string, std::optional<std::int64_t>> chosen_accounts_field(const Request& request) {
  std::map<std::string, std::optional<std::int64_t>> chosen;
  const std::optional<std::string> text = request.form_value("statement_accounts");
  if (!text || detail::trim(*text).empty()) return chosen;
  const std::optional<Json> map = parse_body_json(*text);
  if (!map || !map->is_object()) throw bad_request("Invalid statement accounts.");
  for (const auto& [split, id] : map->items()) {
    const std::optional<std::int64_t> account = whole_number(id);
    if (!account && !id.is_null()) throw bad_request("Invalid statement accounts.");
    chosen[split] = account;
  }
  return chosen;
}

std::string no_mapped_rows_message(const ImportRows& parsed) {
  std::string message = "No rows could be read with these columns. ";
  for (std::size_t i = 0; i < parsed.bad.size() && i < MAX_BAD_LINES_SHOWN; ++i) {
    if (i > 0) message += "; ";
    message += "line " + std::to_string(parsed.bad[i].line) + ": " + parsed.bad[i].reason;
  }
  // With seven bad lines the first five are spelled out and " (+2 more)" follows.
  if (parsed.bad.size() > MAX_BAD_LINES_SHOWN) {
    message += " (+" + std::to_string(parsed.bad.size() - MAX_BAD_LINES_SHOWN) + " more)";
  }
  return message;
}

Json date_format_choices() {
  Json out = Json::array();
  for (const auto& [value, label] : CSV_DATE_FORMATS) out.push_back({{"value", value}, {"label", label}});
  return out;
}

Json preview_rows_json(const std::vector<std::vector<std::string>>& rows) {
  Json out = Json::array();
  for (const auto& row : rows) out.push_back(row);
  return out;
}

// What the parse request settled on before it builds the preview.
struct ParsedUpload {
  ImportRows rows;
  PreviewSource source;
  std::optional<std::string> save_key;  // the header key to store the layout under
};

// A CSV file read through a column layout: the one asked for, else the one
// saved for its header row; nothing when the user has to choose one first,
// and then `needs_mapping` holds the answer that asks.
std::optional<ParsedUpload> parse_with_layout(const fs::path& file, std::optional<Json> column_map, bool ask,
                                              Answer& needs_mapping) {
  const CsvPreview preview = reading_file([&] { return read_csv_preview(file); });
  const std::string key = csv_header_key(preview.headers);
  const auto [saved, choices] = get_db([&](SQLite::Database& db) {
    return std::pair{find_layout(db, key), column_choices(db)};
  });
  ParsedUpload parsed;
  if (!column_map && saved && !ask) {
    column_map = saved->map;
    parsed.source.mapping_name = saved->name;
  }
  if (!column_map) {
    const CsvProposal proposal = propose_csv_choices(preview);
    needs_mapping = Answer::json({{"needs_mapping", true},
                                  {"headers", preview.headers},
                                  {"sample", preview_rows_json(preview.rows)},
                                  {"saved", saved ? Json{{"id", saved->id}, {"name", saved->name}, {"map", saved->map}}
                                                  : Json(nullptr)},
                                  {"accounts", choices},
                                  {"proposed", {{"decimal_separator", std::string(1, proposal.decimal_separator)},
                                                {"date_format", proposal.date_format}}},
                                  {"date_formats", date_format_choices()}});
    return std::nullopt;
  }
  const ColumnLayout layout = column_layout_from_json(*column_map);
  parsed.rows = reading_file([&] { return parse_mapped_csv(file, layout); });
  if (parsed.rows.rows.empty()) throw bad_request(no_mapped_rows_message(parsed.rows));
  const auto save_as = column_map->find("save_as");
  if (save_as != column_map->end() && save_as->is_string() && !detail::trim(save_as->get<std::string>()).empty()) {
    parsed.source.mapping_name = std::string(detail::trim(save_as->get<std::string>()));
    parsed.save_key = key;
  }
  parsed.source.format = "mapped";
  parsed.source.column_map = std::move(column_map);
  parsed.source.header_key = key;
  return parsed;
}

// The file is read completely before the books are opened, and without the
// database lock: other requests are served meanwhile.
Answer parse_import(Request& request) {
  const UploadedFile* file = request.file("file");
  if (!file) throw bad_request("No file uploaded");
  const ImportKind kind = import_kind(file->filename);
  std::optional<Json> column_map = column_map_field(request);
  const bool ask = request.form_value("columns") == "1";
  std::map<std::string, std::optional<std::int64_t>> chosen = chosen_accounts_field(request);
  const TemporaryUpload upload(file->content, file->filename);

  ParsedUpload parsed;
  if (kind == ImportKind::qif || kind == ImportKind::ofx || kind == ImportKind::spreadsheet) {
    parsed.rows = parse_fixed_kind(kind, upload.path(), request.form_value("date_format").value_or("auto"));
    parsed.source.format = kind == ImportKind::qif ? "qif" : kind == ImportKind::ofx ? "ofx" : "csv";
  } else if (auto known = column_map || ask ? std::nullopt : parse_known_csv(upload.path())) {
    parsed.rows = std::move(*known);
    parsed.source.format = "csv";
  } else {
    Answer needs_mapping;
    auto mapped = parse_with_layout(upload.path(), std::move(column_map), ask, needs_mapping);
    if (!mapped) return needs_mapping;
    parsed = std::move(*mapped);
  }
  if (parsed.rows.rows.empty()) throw bad_request(no_rows_message(parsed.source.format));
  parsed.source.chosen = std::move(chosen);

  if (parsed.save_key) begin_writing_part();  // the layout is saved with the company
  Answer preview;  // JSON by default
  preview.body = get_db([&](SQLite::Database& db) {
    if (parsed.save_key) save_layout(db, *parsed.save_key, *parsed.source.mapping_name, *parsed.source.column_map);
    return import_preview(db, parsed.rows, parsed.source);
  });
  return preview;
}

// Runs holding the database lock from the first step: the current data is
// saved and copied aside before anything is written.
Answer execute_import_request(Request& request) {
  // Read in place from the body the pipeline parsed: copying a large import costs as much as parsing it.
  const ImportRequest import = read_import_request(request.body_json());

  save_then_copy(working_db_path(),
                 {"pre-import", "Import aborted: current data could not be saved first ({error}).",
                  "Import aborted: the pre-import safety backup could not be created. Nothing was imported."},
                 SaveFirst::when_changed);
  return Answer::json(import_outcome_json(get_db(
      [&](SQLite::Database& db) { return execute_import(db, import.rows, import.decisions, import.statements); })));
}

Answer list_csv_mappings(Request&) {
  return Answer::json(get_db([](SQLite::Database& db) { return list_layouts(db); }));
}

Answer rename_csv_mapping(Request& request) {
  const Json body = request.json();
  const auto name = body.find("name");
  // A missing name, one that is not text and a blank one all become "" and meet the same refusal.
  const std::string text = name != body.end() && name->is_string() ? std::string(detail::trim(name->get<std::string>())) : "";
  if (text.empty()) throw bad_request("A name is required.");
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { rename_layout(db, id, text); });
  return Answer::success();
}

Answer delete_csv_mapping(Request& request) {
  const std::int64_t id = request.int_param("id");
  get_db([&](SQLite::Database& db) { delete_layout(db, id); });
  return Answer::success();
}

}  // namespace

void register_import_routes(Router& r) {
  r.post("/api/import/parse",                 "import_parse",       parse_import);
  // Only this handler is wrapped in with_db_binding. parse_import goes without, so that reading a
  // large file does not hold up other requests.
  r.post("/api/import/execute",               "import_execute",     with_db_binding(execute_import_request));
  r.get ("/api/import/csv-mappings",          "list_csv_mappings",  list_csv_mappings);
  // The name in <int:id> must stay the one the handlers pass to int_param.
  r.put ("/api/import/csv-mappings/<int:id>", "rename_csv_mapping", rename_csv_mapping);
  r.del ("/api/import/csv-mappings/<int:id>", "delete_csv_mapping", delete_csv_mapping);
}

}  // namespace quilby
