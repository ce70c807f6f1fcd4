/*
 * Keeps the list of companies as one JSON array on disk and derives ids, file paths and name
 * comparisons from it. Nothing is cached: add_company and rename_company load the whole array,
 * alter it and write all of it back. The text helpers walk names as UTF-8 characters, and ids,
 * comparison keys and length counts all rest on decode_at. rename_company does not repeat the name
 * rules, so rename_company_precheck has to come first.
 */
#include "vault/registry.h"

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <locale.h>
#include <sstream>
#include <stdexcept>
#include <wctype.h>

#include "base/text.h"
#include "shell/base_dir.h"
#include "vault/container.h"
#include "vault/synced_file.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// Unicode classification without touching the process locale.
locale_t unicode_locale() {
  // Built once, on first use, and kept for the life of the process. Under the "C" fallback only
  // ASCII letters are recognised, so "é" in a name would become "_" in its id.
  static const locale_t locale = [] {
    locale_t loc = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!loc) loc = ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    return loc;
  }();
  return locale;
}

// One decoded character; `valid` is false for a byte that starts no UTF-8 sequence.
struct Decoded {
  char32_t code = 0;
  std::size_t length = 1;
  bool valid = false;
};

// Precondition: `at` is inside `text`. A failed decode returns the defaults, length 1 and not
// valid, so callers step over one byte and never stall. Example: C3 A9 has length 2, the lead
// gives 0xC3 & 0x1F = 3, and (3 << 6) | 0x29 is 0xE9, "é".
Decoded decode_at(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  // Checked before the loop, so a sequence cut off by the end of the text is not read past it.
  if (length == 0 || at + length > text.size()) return {};
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  return {code, length, true};
}

// Applies `map` to every character; bytes that are not UTF-8 go to `invalid`.
template <class Map, class Invalid>
std::string map_chars(const std::string& text, Map map, Invalid invalid) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const Decoded c = decode_at(text, at);
    if (c.valid) {
      map(out, c.code);
    } else {
      invalid(out, text[at]);
    }
    at += c.length;
  }
  return out;
}

char32_t to_lower(char32_t code) {
  return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(code), unicode_locale()));
}

bool is_alnum(char32_t code) { return ::iswalnum_l(static_cast<wint_t>(code), unicode_locale()) != 0; }

// Bytes that do not decode are copied unchanged, so two names differing only in such bytes keep
// different keys.
std::string lower(const std::string& text) {
  return map_chars(
      text, [](std::string& out, char32_t c) { append_utf8(out, to_lower(c)); },
      [](std::string& out, char byte) { out += byte; });
}

bool id_taken(const Json& companies, const std::string& id) {
  for (const Json& company : companies) {
    if (company.value("id", "") == id) return true;
  }
  // Files left by an unregistered company would otherwise be opened as its books.
  const fs::path db = BASE_DIR() / (id + ".db");
  // With an error code, a failing lookup counts as "not there" instead of throwing.
  std::error_code ec;
  return fs::exists(db, ec) || fs::exists(enc_path(db), ec);
}

}  // namespace

fs::path registry_path() { return BASE_DIR() / "companies.json"; }

Json default_company() {
  return Json{{"id", "default"}, {"name", "Quilby"}, {"db", "accounting.db"}, {"properties", Json::array()}};
}

Json load_companies() {
  std::ifstream in(registry_path(), std::ios::binary);
  if (!in) return Json::array({default_company()});
  std::ostringstream text;
  text << in.rdbuf();
  // Text that is not JSON throws here, so a damaged registry is not mistaken for a missing one.
  Json companies = Json::parse(text.str());
  if (!companies.is_array()) throw std::runtime_error("companies.json does not hold a list of companies");
  return companies;
}

std::optional<Json> company_by_id(const std::string& cid) {
  for (Json& company : load_companies()) {
    // Entries that are not objects are skipped, because value() throws on them. Moving out is
    // fine: the array is a temporary of this call.
    if (company.is_object() && company.value("id", "") == cid) return std::move(company);
  }
  return std::nullopt;
}

fs::path db_path_for(const Json& company) {
  const fs::path db = company.value("db", "");
  return db.is_absolute() ? db : BASE_DIR() / db;
}

// The container is looked for first, so a company with both files, as when a working file lies
// beside it, counts as encrypted.
std::string db_state(const Json& company) {
  const fs::path db = db_path_for(company);
  std::error_code ec;
  if (fs::exists(enc_path(db), ec)) return "encrypted";
  if (fs::exists(db, ec)) return "plaintext";
  return "empty";
}

void write_companies(const Json& companies) { replace_file(registry_path(), companies.dump(2) + "\n"); }

// Characters other than letters and digits, path separators and dots included, become "_", so the
// id can serve as a file name. "Müller & Co." gives "müller___co_", then "müller___co" once the
// ends are trimmed; inner runs stay.
std::string new_company_id(const std::string& name, const Json& companies) {
  std::string id = map_chars(
      lower(name), [](std::string& out, char32_t c) { is_alnum(c) ? append_utf8(out, c) : void(out += '_'); },
      [](std::string& out, char) { out += '_'; });
  const auto first = id.find_first_not_of('_');
  id = first == std::string::npos ? std::string() : id.substr(first, id.find_last_not_of('_') - first + 1);
  // A name without a letter or digit, such as "!!!", has nothing left after trimming.
  if (id.empty()) id = "company";
  if (!id_taken(companies, id)) return id;
  // Numbering starts at 2: if "acme" is taken, "acme_2" is tried, then "acme_3".
  for (int n = 2;; ++n) {
    std::string candidate = id + "_" + std::to_string(n);
    if (!id_taken(companies, candidate)) return candidate;
  }
}

// Stores the name as given, neither trimmed nor compared with the others, and creates no database
// file.
Json add_company(const std::string& name) {
  Json companies = load_companies();
  const std::string id = new_company_id(name, companies);
  Json company = {{"id", id}, {"name", name}, {"db", id + ".db"}, {"properties", Json::array()}};
  companies.push_back(company);
  write_companies(companies);
  return company;
}

std::string trim_name(const std::string& name) {
  return std::string(trimmed(name));
}

std::size_t name_length(const std::string& name) {
  std::size_t count = 0;
  // A byte that does not decode counts as one character.
  for (std::size_t at = 0; at < name.size(); at += decode_at(name, at).length) ++count;
  return count;
}

std::string name_key(const std::string& name) { return lower(trim_name(name)); }

bool has_control_character(const std::string& name) {
  // Without the cast, a signed char would make the bytes of "é" negative and thus below 0x20.
  return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::string name_too_long_message() {
  return "That name is too long (limit " + std::to_string(MAX_COMPANY_NAME) + " characters).";
}

std::string duplicate_name_message(const std::string& name) {
  return "Another database is already named \"" + name + "\".";
}

bool name_taken(const Json& companies, const std::string& name, const std::string& except_id) {
  const std::string key = name_key(name);
  for (const Json& company : companies) {
    if (company.value("id", "") != except_id && name_key(company.value("name", "")) == key) return true;
  }
  return false;
}

// The text check precedes the character count, and the registry is read only once the name itself
// is acceptable. Passing `cid` on lets a company change just the case of its own name.
std::optional<std::string> rename_company_precheck(const std::string& cid, const std::string& new_name) {
  if (!valid_utf8(new_name)) return NAME_NOT_TEXT_MESSAGE;
  const std::string name = trim_name(new_name);
  if (name.empty()) return "A company name cannot be blank.";
  if (has_control_character(name)) return NAME_CONTROL_MESSAGE;
  if (name_length(name) > MAX_COMPANY_NAME) return name_too_long_message();
  const Json companies = load_companies();
  const bool known = std::any_of(companies.begin(), companies.end(),
                                 [&](const Json& c) { return c.value("id", "") == cid; });
  if (!known) return "Unknown database.";
  if (name_taken(companies, name, cid)) return duplicate_name_message(name);
  return std::nullopt;
}

// An unknown id also gives nothing, and in both empty cases the file is not rewritten.
std::optional<std::string> rename_company(const std::string& cid, const std::string& new_name) {
  const std::string name = trim_name(new_name);
  Json companies = load_companies();
  for (Json& company : companies) {
    if (company.value("id", "") != cid) continue;
    std::string previous = company.value("name", "");
    if (previous == name) return std::nullopt;
    company["name"] = name;
    write_companies(companies);
    return previous;
  }
  return std::nullopt;
}

}  // namespace quilby
