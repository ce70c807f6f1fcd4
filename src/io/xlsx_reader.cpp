/*
 * Turns the bytes of an Excel workbook into rows of text, taken from the sheet that the workbook
 * opens on. Archive unpacks single parts, and the relationship files lead from the package to the
 * workbook and on to its strings, styles and sheet. Strings and styles are loaded before the
 * sheet, because its cells refer to them by index through SheetContext. read_sheet gathers only
 * filled cells, and padded_rows then lays them out as a table. Bounds on bytes, cells and rows are
 * checked along the way, and going over one throws a refusal.
 */
#include "io/xlsx_reader.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "base/refusal.h"
#include "io/date_text.h"
#include "io/file_text.h"
#include "io/import_row.h"

namespace quilby {
namespace {

[[noreturn]] void refuse_damaged() { throw bad_request("The spreadsheet is damaged and cannot be read."); }

struct ZipCloser {
  // zip_discard closes without writing anything back, which suits an archive opened read-only.
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The workbook's ZIP container, read part by part within the unpack bounds.
class Archive {
 public:
  explicit Archive(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The zero tells libzip not to free the buffer. It does not copy the bytes either, so they
    // must outlive the Archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) refuse_damaged();
    zip_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!zip_) {
      // A successful open takes over the source; after a failed one it still belongs to the caller
      // and has to be freed here.
      zip_source_free(source);
      throw bad_request("The file is not an Excel workbook (.xlsx or .xlsm) that can be read.");
    }
  }

  // The part's bytes, or nullopt when the archive has no such part.
  std::optional<std::string> read(const std::string& name) {
    const zip_int64_t index = zip_name_locate(zip_.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    const auto at = static_cast<zip_uint64_t>(index);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_.get(), at, 0, &st) != 0) refuse_damaged();
    // A stated size over the bound is refused before any unpacking starts.
    if ((st.valid & ZIP_STAT_SIZE) != 0) check_size(st.size);
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(zip_.get(), at, 0));
    if (!file) refuse_damaged();
    std::string data;
    char chunk[1 << 16];
    // The stated size is not trusted: reading stops at the bound whatever the header says.
    while (true) {
      const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
      if (n < 0) refuse_damaged();
      if (n == 0) break;
      data.append(chunk, static_cast<std::size_t>(n));
      // Checked after each chunk, so `data` runs past the bound by at most one chunk of 64 KiB
      // before the refusal.
      check_size(data.size());
    }
    // Added only once the part is complete, because check_size adds the size of the current part
    // itself. A part read twice counts twice.
    unpacked_ += data.size();
    return data;
  }

 private:
  void check_size(zip_uint64_t size) const {
    if (size > MAX_XLSX_PART_BYTES)
      throw bad_request("A part of the spreadsheet unpacks to more than 64 MiB; it is too large to import.");
    // `unpacked_` holds the parts read before this one: after 100 MiB, the next part may still
    // unpack to 28 MiB.
    if (unpacked_ + size > MAX_XLSX_TOTAL_BYTES)
      throw bad_request("The spreadsheet unpacks to more than 128 MiB; it is too large to import.");
  }

  std::unique_ptr<zip_t, ZipCloser> zip_;
  std::size_t unpacked_ = 0;
};

// Drops the namespace prefix, so "x:row" and "row" are treated alike. Writers are free to choose
// the prefix, so element names are compared through this function.
std::string_view local_name(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first direct child of that name, or a null node. pugixml answers queries on a null node with
// empty results, so calls can be nested without checking each step.
pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (local_name(c) == name) return c;
  return {};
}

// Parses in place; the document points into `data`, which must stay alive.
void load_xml(pugi::xml_document& doc, std::string& data) {
  // parse_ws_pcdata_single keeps text that is only white space when it is the sole content, as in
  // a <t> holding one space; by default it would be lost. parse_embed_pcdata stores text in the
  // element itself, where child_value still finds it.
  const auto result = doc.load_buffer_inplace(data.data(), data.size(),
                                              pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata);
  if (!result) refuse_damaged();
}

// Keeps the trailing slash so that a name can be appended directly: "xl/workbook.xml" gives "xl/",
// and a name without a folder gives "".
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A relationship target against the folder of the part that names it.
std::string resolve(const std::string& base_dir, std::string_view target) {
  // A leading slash means the package root, otherwise the target is relative: "styles.xml" in
  // "xl/" gives "xl/styles.xml", and "/xl/styles.xml" gives the same.
  std::string joined = !target.empty() && target[0] == '/' ? std::string(target.substr(1))
                                                            : base_dir + std::string(target);
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= joined.size()) {
    const std::size_t end = std::min(joined.find('/', start), joined.size());
    const std::string part = joined.substr(start, end - start);
    if (part == "..") {
      // A ".." above the root is ignored, so the result never climbs out of the package.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : "/") + part;
  return out;
}

struct Relationships {
  std::map<std::string, std::string> by_id;    // id to resolved part name
  std::map<std::string, std::string> by_type;  // last segment of the type to the first such part
};

Relationships read_relationships(Archive& archive, const std::string& part) {
  Relationships rels;
  const std::string folder = directory_of(part);
  // "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels"; the empty part name
  // gives "_rels/.rels", those of the package itself.
  const std::string rels_name = folder + "_rels/" + part.substr(folder.size()) + ".rels";
  auto data = archive.read(rels_name);
  // Without a relationships part both maps stay empty, and the callers fall back on the usual part
  // names.
  if (!data) return rels;
  pugi::xml_document doc;
  load_xml(doc, *data);
  for (pugi::xml_node rel = child(doc, "Relationships").first_child(); rel; rel = rel.next_sibling()) {
    if (local_name(rel) != "Relationship") continue;
    // An external target is not a part of the archive, so it must not be resolved as one.
    if (std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
    const std::string target = resolve(folder, rel.attribute("Target").value());
    rels.by_id.emplace(rel.attribute("Id").value(), target);
    const std::string_view type = rel.attribute("Type").value();
    // Only the last segment is kept, since the transitional and strict forms of the format differ
    // in what precedes it. Without a slash, rfind gives npos, and adding 1 wraps to 0, which keeps
    // the whole type. emplace leaves an earlier part of the same type in place.
    rels.by_type.emplace(std::string(type.substr(type.rfind('/') + 1)), target);
  }
  return rels;
}

// Looks for a day, month, year, hour or second letter outside quoted and bracketed text.
// "yyyy-mm-dd" is a date, while "[Red]0.00" is not, because the d of the colour name is skipped.
// An unclosed quote or bracket makes the code no date.
bool is_date_code(std::string_view code) {
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const std::size_t end = code.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (c == '[') {
      const std::size_t end = code.find(']', i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // the next character is shown literally or as padding
    } else if (std::string_view("dmyhsDMYHS").find(c) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// Built-in formats are identified by id alone, without a format code in the workbook to examine.
// read_date_styles asks here only when the workbook defines no format of its own under that id.
bool is_builtin_date_format(long long id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

// For each cell style, whether it shows a date.
std::vector<bool> read_date_styles(Archive& archive, const std::string& part) {
  std::vector<bool> date_style;
  auto data = archive.read(part);
  if (!data) return date_style;
  pugi::xml_document doc;
  load_xml(doc, *data);
  const pugi::xml_node sheet = child(doc, "styleSheet");
  std::map<long long, bool> custom;
  // A format without an id is filed under -1, away from 0, which is what a cell style without an
  // id looks up below.
  for (pugi::xml_node f = child(sheet, "numFmts").first_child(); f; f = f.next_sibling())
    custom[f.attribute("numFmtId").as_llong(-1)] = is_date_code(f.attribute("formatCode").value());
  for (pugi::xml_node xf = child(sheet, "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
    // Only xf elements may add an entry: a cell names its style by position, so an extra entry
    // would shift all the later ones.
    if (local_name(xf) != "xf") continue;
    const long long id = xf.attribute("numFmtId").as_llong(0);
    const auto found = custom.find(id);
    date_style.push_back(found != custom.end() ? found->second : is_builtin_date_format(id));
  }
  return date_style;
}

// The text of a string item: its <t>, or the <t> of each rich-text run; the
// phonetic runs are left out.
void collect_text(const pugi::xml_node& node, std::string& out) {
  // Only <t> and the <t> inside <r> are taken. Phonetic text sits in an element of another name
  // and so never matches.
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const std::string_view name = local_name(c);
    if (name == "t") {
      out += c.child_value();
    } else if (name == "r") {
      for (pugi::xml_node t = c.first_child(); t; t = t.next_sibling())
        if (local_name(t) == "t") out += t.child_value();
    }
  }
}

std::vector<std::string> read_shared_strings(Archive& archive, const std::string& part) {
  std::vector<std::string> strings;
  auto data = archive.read(part);
  if (!data) return strings;
  pugi::xml_document doc;
  load_xml(doc, *data);
  for (pugi::xml_node si = child(doc, "sst").first_child(); si; si = si.next_sibling()) {
    if (local_name(si) != "si") continue;
    // The string is added even when the item has no text, because cells refer to shared strings by
    // position.
    collect_text(si, strings.emplace_back());
  }
  return strings;
}

// The cell's column from its reference (B7 is 1), or nullopt.
std::optional<std::size_t> column_of(std::string_view ref) {
  std::size_t col = 0;
  std::size_t i = 0;
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) {
    // The letters are digits in base 26 with A as 1: "AB12" gives 1, then 1 * 26 + 2 = 28, and so
    // index 27. The check inside the loop also keeps a long run of letters from overflowing.
    col = col * 26 + static_cast<std::size_t>(ref[i] - 'A' + 1);
    if (col > 16384) return std::nullopt;  // past Excel's last column
  }
  if (i == 0) return std::nullopt;
  return col - 1;
}

std::string serial_date(std::string_view value, bool date1904) {
  double serial = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), serial);
  // Text that is not wholly a finite number is passed on unchanged rather than refused.
  if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(serial))
    return std::string(value);
  // The fraction is the time of day and is dropped: 45000.75 counts as day 45000. A bare time such
  // as 0.5 has no day and is returned as it stands.
  const double whole = std::floor(serial);
  if (whole < 1 || whole > 2958465) return std::string(value);  // no day, or past 9999-12-31
  const auto days = static_cast<long long>(whole);
  // In the 1904 system day 0 is 1 January 1904, so serial 1 is 1904-01-02.
  if (date1904) return detail::iso_from_days(detail::days_from_civil(1904, 1, 1) + days);
  // Serial 60 is the 29 February 1900 that the 1900 system counts but never was.
  if (days < 60) return detail::iso_from_days(detail::days_from_civil(1899, 12, 31) + days);
  // Gives the same day as serial 59, the last real day of that February.
  if (days == 60) return "1900-02-28";
  // The base is one day earlier than for serials below 60, to make up for the day that never was:
  // 61 gives 1900-03-01, and 45000 gives 2023-03-15.
  return detail::iso_from_days(detail::days_from_civil(1899, 12, 30) + days);
}

// Holds references only, so both vectors must outlive the context.
struct SheetContext {
  const std::vector<std::string>& shared;
  const std::vector<bool>& date_style;
  bool date1904 = false;
};

// The cell's type attribute decides how its value is read. An empty result means that read_sheet
// leaves the cell out.
std::string cell_value(const pugi::xml_node& c, const SheetContext& ctx) {
  const std::string_view type = c.attribute("t").value();
  if (type == "inlineStr") {
    std::string text;
    collect_text(child(c, "is"), text);
    return text;
  }
  const std::string_view value = child(c, "v").child_value();
  if (type == "s") {
    const auto index = detail::small_number(value);
    // An index that cannot be read or lies past the table gives an empty value instead of a
    // refusal.
    return index && static_cast<std::size_t>(*index) < ctx.shared.size() ? ctx.shared[*index] : "";
  }
  if (type == "b") return value == "1" ? "TRUE" : "FALSE";
  // An ISO date and time is cut to its date: "2024-03-15T08:30:00" gives "2024-03-15". Other text
  // is kept whole.
  if (type == "d") return std::string(value.substr(0, value.size() >= 10 && value[4] == '-' ? 10 : value.size()));
  if (type == "str" || type == "e") return std::string(value);
  // What remains is a number. A cell without a style uses style 0, and the value becomes a date
  // only if its style is known to show one; otherwise the digits stay as written.
  const auto style = static_cast<std::size_t>(c.attribute("s").as_ullong(0));
  if (!value.empty() && style < ctx.date_style.size() && ctx.date_style[style])
    return serial_date(value, ctx.date1904);
  return std::string(value);
}

using SparseRow = std::vector<std::pair<std::size_t, std::string>>;  // column, value

[[noreturn]] void refuse_too_many_cells() { throw bad_request("The spreadsheet has too many cells to import."); }

// The filled columns past XLSX_KEPT_COLUMNS closed up, in order, so that a
// stray far cell costs one column, not the sheet's width on every row.
std::vector<std::vector<std::string>> padded_rows(std::vector<SparseRow> sparse) {
  std::map<std::size_t, std::size_t> far;  // sheet column -> table column
  for (const SparseRow& row : sparse) {
    for (const auto& [col, value] : row) {
      if (col >= XLSX_KEPT_COLUMNS) far.emplace(col, 0);
    }
  }
  std::size_t next = XLSX_KEPT_COLUMNS;
  // The map runs in column order, so numbers can be given only after all the far columns are
  // collected. If sheet columns 5000 and 9000 are the only far ones, they become the first two
  // after the kept columns.
  for (auto& [col, at] : far) at = next++;
  const auto table_column = [&](std::size_t col) { return col < XLSX_KEPT_COLUMNS ? col : far.at(col); };

  std::vector<std::size_t> widths;
  widths.reserve(sparse.size());
  std::size_t cells = 0;
  for (const SparseRow& row : sparse) {
    std::size_t width = 0;
    for (const auto& cell : row) width = std::max(width, table_column(cell.first) + 1);
    // Gaps count as well: a row whose only value is in table column 9 adds 10 cells.
    if ((cells += width) > MAX_XLSX_CELLS) refuse_too_many_cells();  // before any of it is allocated
    widths.push_back(width);
  }
  std::vector<std::vector<std::string>> rows;
  rows.reserve(sparse.size());
  for (std::size_t r = 0; r < sparse.size(); ++r) {
    // Each row is as wide as its own last value, with empty strings in the gaps, so rows can
    // differ in length.
    std::vector<std::string>& values = rows.emplace_back(widths[r]);
    for (auto& [col, value] : sparse[r]) values[table_column(col)] = std::move(value);
  }
  return rows;
}

// Parsing changes `data` in place, so it is of no use as XML afterwards. Values are copied into
// strings before the document goes away.
std::vector<std::vector<std::string>> read_sheet(std::string& data, const SheetContext& ctx) {
  pugi::xml_document doc;
  load_xml(doc, data);
  std::vector<SparseRow> rows;
  std::size_t cells = 0;
  const pugi::xml_node sheet_data = child(child(doc, "worksheet"), "sheetData");
  for (pugi::xml_node row = sheet_data.first_child(); row; row = row.next_sibling()) {
    if (local_name(row) != "row") continue;
    SparseRow values;
    std::size_t next_col = 0;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (local_name(c) != "c") continue;
      const pugi::xml_attribute ref = c.attribute("r");
      // A cell without a reference stands right after the one before it. One whose reference
      // cannot be read is skipped.
      const std::optional<std::size_t> col = ref ? column_of(ref.value()) : std::optional(next_col);
      if (!col || *col >= 16384) continue;
      // Moved on before the test for an empty value, so that an empty cell still holds its place
      // for those after it.
      next_col = *col + 1;
      std::string value = cell_value(c, ctx);
      if (value.empty()) continue;
      // Counts filled cells while they are gathered; padded_rows applies the same bound again with
      // the gaps included.
      if (++cells > MAX_XLSX_CELLS) refuse_too_many_cells();
      values.emplace_back(*col, std::move(value));  // a repeated column: the last value wins
    }
    // Rows without a value are dropped and do not count towards the row limit, so an index in the
    // result is not a row number of the sheet.
    if (values.empty()) continue;
    if (rows.size() >= MAX_IMPORT_ROWS) detail::refuse_too_many_rows();
    rows.push_back(std::move(values));
  }
  return padded_rows(std::move(rows));
}

// The part of the sheet the workbook shows first.
std::string active_sheet_part(const pugi::xml_node& workbook, const Relationships& rels) {
  std::vector<std::string> sheets;
  for (pugi::xml_node s = child(workbook, "sheets").first_child(); s; s = s.next_sibling()) {
    if (local_name(s) != "sheet") continue;
    std::string target;
    for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view name = a.name();
      // The relationship id is found by its ending, whatever its prefix. The plain sheetId
      // attribute has no colon and does not match.
      if (name.size() > 3 && name.ends_with(":id")) {
        const auto found = rels.by_id.find(a.value());
        if (found != rels.by_id.end()) target = found->second;
      }
    }
    // A sheet without a known target is still added, as an empty name, because activeTab counts
    // positions in this list.
    sheets.push_back(target);
  }
  // Without a stated tab this is 0, the first sheet. If that one has no part, the first sheet with
  // one is taken.
  const auto active = child(child(workbook, "bookViews"), "workbookView").attribute("activeTab").as_ullong(0);
  if (active < sheets.size() && !sheets[active].empty()) return sheets[active];
  for (const auto& s : sheets)
    if (!s.empty()) return s;
  return "xl/worksheets/sheet1.xml";
}

}  // namespace

std::vector<std::vector<std::string>> read_xlsx_active_sheet_data(std::string_view bytes) {
  Archive archive(bytes);
  // The empty name asks for the relationships of the package, which say where the workbook part
  // is.
  const Relationships package = read_relationships(archive, "");
  const auto office = package.by_type.find("officeDocument");
  const std::string workbook_part = office != package.by_type.end() ? office->second : "xl/workbook.xml";

  auto workbook_data = archive.read(workbook_part);
  if (!workbook_data) throw bad_request("The file is not an Excel workbook (.xlsx or .xlsm) that can be read.");
  pugi::xml_document workbook_doc;
  load_xml(workbook_doc, *workbook_data);
  // This node points into workbook_doc and workbook_data, so both must live until
  // active_sheet_part has run.
  const pugi::xml_node workbook = child(workbook_doc, "workbook");
  const std::string_view date1904 = child(workbook, "workbookPr").attribute("date1904").value();

  const Relationships rels = read_relationships(archive, workbook_part);
  const auto part_of = [&](const char* type, const char* fallback) {
    const auto found = rels.by_type.find(type);
    // The fallback name is looked for beside the workbook: "styles.xml" becomes "xl/styles.xml"
    // for "xl/workbook.xml".
    return found != rels.by_type.end() ? found->second : resolve(directory_of(workbook_part), fallback);
  };
  // A workbook may lack shared strings or styles; the vector is then empty and the sheet is still
  // read.
  const std::vector<std::string> shared = read_shared_strings(archive, part_of("sharedStrings", "sharedStrings.xml"));
  const std::vector<bool> date_style = read_date_styles(archive, part_of("styles", "styles.xml"));

  auto sheet = archive.read(active_sheet_part(workbook, rels));
  if (!sheet) throw bad_request("The spreadsheet has no worksheet to read.");
  const SheetContext ctx{shared, date_style, date1904 == "1" || date1904 == "true"};
  return read_sheet(*sheet, ctx);
}

std::vector<std::vector<std::string>> read_xlsx_active_sheet(const std::filesystem::path& file) {
  // The bytes are a temporary that lives until the call returns, which is long enough because the
  // rows hold their own strings.
  return read_xlsx_active_sheet_data(detail::read_import_file(file));
}

}  // namespace quilby
