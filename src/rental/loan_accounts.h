#pragma once
// The accounts a loan posts to: the default account of each role (loan,
// interest, escrow) and the check of an account the user chose. Call inside
// the caller's transaction (get_db), under the database lock.

#include <cstdint>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "documents/control_accounts.h"

namespace quilby {

struct LoanRole {
  ControlAccountRule rule;
  const char* schedule_e_line;  // stored on a created account; "" for none
};

inline constexpr LoanRole LOAN_ROLE{
    {"liability", "mortgage", "2600", "Mortgages Payable", "What you still owe on property loans."}, ""};
inline constexpr LoanRole INTEREST_ROLE{{"expense", "mortgage interest", "6150", "Mortgage Interest",
                                         "Interest on property loans — Schedule E line 12."},
                                        "mortgage"};
inline constexpr LoanRole ESCROW_ROLE{
    {"asset", "escrow", "1350", "Escrow Held by Lender",
     "Tax and insurance money your lender is holding. Still yours until the lender pays the bill."},
    ""};

// The role's account, created when the company has none.
std::int64_t loan_role_account(SQLite::Database& db, const LoanRole& role);

// The id of an active account of `type` that the user gave; 400 "Choose
// {what}." for a value that is no whole number, "Unknown or inactive account."
// and the wrong-type sentence naming the account.
std::int64_t chosen_account(SQLite::Database& db, const Json& value, const char* type, const char* what);

}  // namespace quilby
