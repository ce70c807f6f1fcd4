#include "vault/health_check.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <typeinfo>

#include "vault/split_integrity.h"
#include "vault/sqlite_image.h"

namespace quilby {
namespace {

// __cxa_demangle returns malloc'd memory, hence std::free as the deleter; when it fails, the
// mangled name is used.
std::string type_name(const std::exception& e) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? demangled.get() : typeid(e).name();
}

std::string integrity_text(SQLite::Database& db) {
  std::string text;
  SQLite::Statement rows(db, "PRAGMA integrity_check");
  while (rows.executeStep()) {
    if (!text.empty()) text += "; ";
    text += rows.getColumn(0).getString();
  }
  // A healthy database yields a row saying "ok", so no rows at all must not pass for health.
  return text.empty() ? "no result" : text;
}

// Violations found, or nothing when the check itself could not run.
std::optional<long> foreign_key_violations(SQLite::Database& db) {
  try {
    SQLite::Statement rows(db, "PRAGMA foreign_key_check");
    long count = 0;
    while (rows.executeStep()) ++count;
    return count;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Building the detailed text can itself throw, for instance when memory is short; the fixed text
// then stands in.
std::string could_not_run(const std::exception& e) noexcept {
  try {
    return "could not run integrity_check (" + type_name(e) + ": " + e.what() + ")";
  } catch (...) {
    return "could not run integrity_check";
  }
}

}  // namespace

std::string sqlite_integrity_bytes(ByteView data) noexcept {
  try {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    deserialize_view(db, data);
    return sqlite_integrity(db);
  } catch (const std::exception& e) {
    return could_not_run(e);
  } catch (...) {
    return "could not run integrity_check (unknown error)";
  }
}

std::string sqlite_integrity(SQLite::Database& db, CheckThreads threads) noexcept {
  try {
    std::optional<SplitIntegrityCheck> split;
    if (threads == CheckThreads::shared) split.emplace(db);
    const std::optional<long> violations = foreign_key_violations(db);
    std::string result = split && split->passed() ? "ok" : integrity_text(db);
    if (violations && *violations > 0) {
      // Three violations in an otherwise sound file give "ok | foreign_key_violations=3", which no
      // longer equals "ok".
      result += " | foreign_key_violations=" + std::to_string(*violations);
    }
    return result;
  } catch (const std::exception& e) {
    return could_not_run(e);
  } catch (...) {
    return "could not run integrity_check (unknown error)";
  }
}

}  // namespace quilby
