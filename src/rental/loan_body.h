#pragma once
// Reading loan and loan-event request bodies into native values: the checks
// that need no database, in the order the user meets their sentences. Values
// checked against the books (accounts, the split) stay as sent. Pure
// functions, safe from any thread.

#include <optional>
#include <string>

#include "base/json.h"
#include "books/money.h"

namespace quilby {

struct LoanTerms {
  double rate_pct = 0;
  Cents original_cents = 0;  // the body's `amount`
  Cents opening_cents = 0;
  Cents payment_cents = 0;
  Cents escrow_cents = 0;
};

struct LoanInput {
  std::string property_tag{};
  std::string lender{};
  std::string description{};
  std::string notes{};
  std::string opening_on{};  // canonical for a new loan; as sent (trimmed) for a change
  LoanTerms terms{};
  // Given accounts, as sent; nullopt when absent, null or ''.
  std::optional<Json> loan_account_id{};
  std::optional<Json> interest_account_id{};
  std::optional<Json> escrow_account_id{};
  std::optional<Json> opening_entry_account_id{};
  bool is_active = true;
};

// For a create: the balance date, the terms, a positive opening balance and
// a lender, in that order (400).
LoanInput read_new_loan(const Json& body);
// For a change: the terms only (400); the rest is decided against the stored loan.
LoanInput read_loan_change(const Json& body);

// The balance date in canonical form; 400 when empty or not a date.
std::string loan_balance_date(const std::string& text);

struct LoanEventInput {
  std::string kind{};      // "payment" or "escrow_out"
  std::string pay_date{};  // canonical
  std::string notes{};
  std::optional<Json> bank_account_id{};
  std::optional<Json> account_id{};
  std::optional<Json> total{};  // `total`, else `amount`
  std::optional<Json> amount{};
  std::optional<Json> interest{};
  std::optional<Json> principal{};
  std::optional<Json> escrow{};
};

// The kind and the date (400); the rest is checked against the loan.
LoanEventInput read_loan_event(const Json& body);

// A value given as an amount: nullopt when it is not one. An amount beyond the
// books' limit is refused (400) with the limit's own sentence.
std::optional<Cents> loan_amount(const Json& value);

}  // namespace quilby
