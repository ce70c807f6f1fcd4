// Shared pieces of the import-file tests: fixture paths, printing rows so a
// failing comparison shows them whole, and a ZIP builder for workbooks.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "io/import_row.h"

namespace quilby {

inline void PrintTo(const ImportRow& r, std::ostream* os) {
  *os << "{type=" << r.type << " date=" << r.date << " num=" << r.num << " name=" << r.name
      << " memo=" << r.memo << " account=" << r.account << " split=" << r.split << " property=" << r.property
      << " amount=" << r.amount << " cleared=" << r.cleared << " fitid=" << (r.fitid ? *r.fitid : "<none>")
      << "}";
}

inline void PrintTo(const BadRow& b, std::ostream* os) { *os << "{line " << b.line << ": " << b.reason << "}"; }

}  // namespace quilby

namespace quilby::test {

inline std::filesystem::path fixture(const std::string& name) {
  const char* root = std::getenv("QUILBY_TEST_FIXTURES");
  return std::filesystem::path(root ? root : "tests/fixtures") / "io" / name;
}

// A ZIP archive in memory holding the given (name, content) entries, deflated.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries);

// A minimal workbook whose only sheet has the given <sheetData> content.
std::string make_workbook(const std::string& sheet_data, const std::string& shared_strings = "",
                          const std::string& styles = "");

}  // namespace quilby::test
