/*
 * Checks what a deposit still holds after its movements, and the status and tenant label that
 * follow from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rental/deposits.h"

namespace quilby {
namespace {

// Builds a deposit whose movements are kept in the order given; only the fields the tests need are
// set.
Deposit deposit(const std::string& name, const std::string& unit, Cents amount,
                const std::vector<std::pair<std::string, Cents>>& movements) {
  Deposit d;
  d.tenant_name = name;
  d.unit = unit;
  d.amount = amount;
  for (const auto& [kind, cents] : movements) {
    DepositEvent event;
    event.kind = kind;
    event.amount = cents;
    d.events.push_back(event);
  }
  return d;
}

TEST(Deposits, HeldStatusAndTenantLabel) {
  struct Case {
    std::string what;
    Deposit deposit;
    Cents held;
    std::string status;
    std::string who;
  };
  // Interest and additions raise the sum held, while refunds and kept amounts lower it: 150000 +
  // 1500 - 151500 leaves 0, which is closed. A blank unit drops the brackets, and an empty name
  // reads "Tenant".
  const std::vector<Case> cases = {
      {"received only", deposit("Ann Lee", "2B", 150000, {}), 150000, "held", "Ann Lee (2B)"},
      {"interest then full refund", deposit("Ann Lee", "", 150000, {{"interest", 1500}, {"refund", 151500}}), 0,
       "closed", "Ann Lee"},
      {"kept part, refunded rest", deposit("Bo", " ", 150000, {{"keep", 20000}, {"refund", 130000}}), 0, "closed", "Bo"},
      {"below zero stays closed", deposit("Cy", "1", 100, {{"refund", 100}, {"keep", 1}}), -1, "closed", "Cy (1)"},
      {"an addition reopens", deposit("", "", 100, {{"refund", 100}, {"addition", 50}}), 50, "held", "Tenant"},
      {"an unknown kind counts nothing", deposit("", "4", 100, {{"bonus", 70}}), 100, "held", "Tenant (4)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.deposit.held(), c.held) << c.what;
    EXPECT_EQ(c.deposit.status(), c.status) << c.what;
    EXPECT_EQ(c.deposit.who(), c.who) << c.what;
  }
  // Adds up one kind only: 5 + 7, without the 2 kept and without the deposit itself.
  EXPECT_EQ(deposit("A", "", 1, {{"refund", 5}, {"refund", 7}, {"keep", 2}}).sum_of("refund"), 12);
}

}  // namespace
}  // namespace quilby
