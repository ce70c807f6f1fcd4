#pragma once
// Loans on the rental properties: the loan object with its derived figures
// (balance, escrow balance, a year's interest, months remaining), and
// creating, changing and deleting loans. Functions run inside the caller's
// transaction (get_db), under the database lock.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"
#include "ledger/posting.h"
#include "rental/loan_body.h"

namespace quilby {

inline constexpr const char* LOAN_NOT_FOUND = "Loan not found.";

// What postings and splits need of a stored loan, with its current balances.
struct LoanState {
  std::int64_t id = 0;
  std::string lender{};
  std::string property_tag{};
  std::int64_t loan_account_id = 0;
  std::int64_t interest_account_id = 0;
  std::optional<std::int64_t> escrow_account_id{};
  double rate_pct = 0;
  Cents payment_cents = 0;
  Cents escrow_cents = 0;
  Cents balance_cents = 0;         // opening less the principal paid
  Cents escrow_balance_cents = 0;  // escrow paid in less escrow paid out
};

// 404 LOAN_NOT_FOUND when no loan has that id.
LoanState load_loan(SQLite::Database& db, std::int64_t id);

// The loan object of the API, with the interest of `year`. 404 as above.
Json loan_object(SQLite::Database& db, std::int64_t id, int year);

// Every loan, ordered by property and id, with the sums of balance and escrow.
Json list_loans(SQLite::Database& db, int year);

// Posts an entry for a loan: the lines as given, empty ones dropped, with
// the loan's Segment and no audit row of its own. Answers the entry's id.
std::int64_t post_loan_entry(SQLite::Database& db, const std::string& date, const std::string& description,
                             const std::string& notes, const std::string& property_tag,
                             const std::vector<PostingLine>& lines);

// The segment rule, the accounts given or resolved by role and, when asked,
// the opening entry (debit equity, credit the loan account). Answers the id.
std::int64_t create_loan(SQLite::Database& db, const LoanInput& input);

// 404 for no loan. The opening balance and date change only while the loan
// has no events; accounts and the opening entry never change here.
void update_loan(SQLite::Database& db, std::int64_t id, const LoanInput& input);

// 404 for no loan; 409 while it has events or its opening entry is reconciled.
void delete_loan(SQLite::Database& db, std::int64_t id);

// Deletes an entry and its lines; the closing-date guard may refuse.
void delete_entry(SQLite::Database& db, std::int64_t transaction_id);

}  // namespace quilby
