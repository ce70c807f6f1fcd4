// The printed-address and due-date rules bills follow, as tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/refusal.h"
#include "documents/document_header.h"
#include "settings/letterhead.h"

namespace quilby {
namespace {

// Parts are trimmed and blank ones dropped, so no empty line is printed. The third to fifth parts
// share one line: the comma appears only between city and state, and the postcode follows after a
// space, which gives "Springfield 62704" when the state is blank.
TEST(AddressBlock, SkipsBlanksAndJoinsTheCityLine) {
  const struct {
    AddressParts parts;
    std::vector<std::string> lines;
  } cases[] = {
      {{"1 Pipe Lane", " Suite 4 ", "Springfield", "IL", "62704", "USA"},
       {"1 Pipe Lane", "Suite 4", "Springfield, IL 62704", "USA"}},
      {{"", "", "", "", "62704", ""}, {"62704"}},
      {{"", "", "Springfield", "", "62704", ""}, {"Springfield 62704"}},
      {{"", "", "", "IL", "62704", ""}, {"IL 62704"}},
      {{"", "  ", "Springfield", "IL", "", ""}, {"Springfield, IL"}},
      {{" ", "", "", "", "", " "}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(address_block(c.parts), c.lines) << c.parts[0] << "|" << c.parts[2] << "|" << c.parts[4];
  }
}

// Terms count only when they begin with "net", in any case and after any blanks; otherwise the due
// date is the document's own date. The digits are joined into one number, so "Net 1/10" means 110
// days and 2026-01-01 becomes 2026-04-21.
TEST(TermsDueDate, NetTermsAddTheirDigitsAsDays) {
  const struct {
    const char* terms;
    const char* date;
    const char* due;
  } cases[] = {
      {"Net 30", "2026-01-31", "2026-03-02"}, {" net 15 days", "2026-01-01", "2026-01-16"},
      {"Net 1/10", "2026-01-01", "2026-04-21"}, {"Net", "2026-01-31", "2026-01-31"},
      {"COD", "2026-01-31", "2026-01-31"},     {"Due on receipt 30", "2026-01-31", "2026-01-31"},
      {"", "2026-01-31", "2026-01-31"},
  };
  for (const auto& c : cases) EXPECT_EQ(terms_due_date(c.terms, c.date), c.due) << c.terms;
  // Too many days must end in a refusal, not in a wrapped or cut-off date.
  EXPECT_THROW(terms_due_date("Net 99999999999", "2026-01-01"), Refusal) << "a due date beyond any calendar";
}

}  // namespace
}  // namespace quilby
