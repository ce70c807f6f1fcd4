/*
 * Keeps the choice of active company in a small text file and resolves it against the registry to
 * an entry and a database path. Nothing is cached, so a change by `set_active` shows on the next
 * call.
 */
#include "vault/active_company.h"

#include <fstream>
#include <sstream>

#include "shell/base_dir.h"
#include "vault/registry.h"
#include "vault/synced_file.h"

namespace quilby {
namespace {

std::filesystem::path active_file() { return BASE_DIR() / "active_company.txt"; }

std::string first_id(const Json& companies) {
  return companies.empty() ? std::string("default") : companies.front().value("id", "");
}

// A file that is missing or cannot be opened gives "", the same as a blank one, so callers need a
// single fallback.
std::string stored_id() {
  std::ifstream in(active_file(), std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return trim_name(text.str());
}

}  // namespace

// A stored id is returned even when the registry has no such company; `get_active_company` falls
// back to the first entry in that case, so the two can disagree.
std::string get_active_id() {
  std::string id = stored_id();
  return id.empty() ? first_id(load_companies()) : id;
}

Json get_active_company() {
  const Json companies = load_companies();
  std::string id = stored_id();
  if (id.empty()) id = first_id(companies);
  for (const Json& company : companies) {
    if (company.value("id", "") == id) return company;
  }
  // An empty registry still opens the default company's books.
  return companies.empty() ? default_company() : companies.front();
}

std::filesystem::path get_db_path() { return db_path_for(get_active_company()); }

void set_active(const std::string& cid) { replace_file(active_file(), cid); }

}  // namespace quilby
