// The rules of the payables reports that need no books: the cash window of a
// due date and the masking of a recipient's TIN.

#include <gtest/gtest.h>

#include <string>

#include "payables/form_1099.h"
#include "payables/payables_reports.h"

namespace quilby {
namespace {

TEST(CashWindow, DaysFromTheAsOfDateToTheDueDate) {
  const struct {
    std::string due, window;
  } cases[] = {
      {"2026-03-09", "overdue"}, {"2026-03-10", "week"}, {"2026-03-17", "week"}, {"2026-03-18", "d30"},
      {"2026-04-09", "d30"},     {"2026-04-10", "later"}, {"someday", "later"},  {"", "later"},
  };
  for (const auto& c : cases) EXPECT_EQ(cash_window(c.due, "2026-03-10"), c.window) << c.due;
}

TEST(MaskTin, KeepsTheLastFourDigitsAndEveryOtherCharacter) {
  const struct {
    std::string tin, masked;
  } cases[] = {
      {"987654321", "*****4321"}, {"987-65-4321", "***-**-4321"}, {"98-7654321", "**-***4321"},
      {" 4321 ", "4321"},         {"12-34", "12-34"},              {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(mask_tin(c.tin), c.masked) << c.tin;
}

}  // namespace
}  // namespace quilby
