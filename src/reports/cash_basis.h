#pragma once
// Income and expense figures per account and property for a date range, on
// the accrual basis (the ledger as posted) or the cash basis (invoice and bill
// postings replaced by their payments, spread over the documents' lines).
// Reads only; call inside the caller's transaction (get_db).

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "books/money.h"

namespace quilby {

inline constexpr std::string_view ACCRUAL = "accrual";
inline constexpr std::string_view CASH = "cash";

struct IncomeExpenseRow {
  std::int64_t aid = 0;
  std::string code;
  std::string account_name;
  std::string type;         // "income" or "expense"
  std::string stored_line;  // the account's schedule_e_line, "" when none
  std::string prop_tag;     // "" for untagged figures
  Cents dr = 0;
  Cents cr = 0;
};

// `start` and `end` are inclusive ISO dates compared as text. Any basis other
// than "cash" is the accrual basis. Rows come in no defined order.
std::vector<IncomeExpenseRow> income_expense_rows(SQLite::Database& db, const std::string& start,
                                                  const std::string& end, std::string_view basis = ACCRUAL);

namespace detail {

// The entries invoices and bills post and void with: every txn_id and void_txn_id
// they store. A table or column an older database lacks is skipped.
std::set<std::int64_t> excluded_txn_ids(SQLite::Database& db);

enum class SettledDocuments { invoices, bills };

// One line of a settled document and its part of one settlement.
struct SettledLine {
  std::int64_t account = 0;
  Cents amount = 0;     // the line's own amount
  Cents share = 0;      // its part of the settlement (spread_payment)
  std::string segment;  // the line's own Segment, else the document's
};

// Each payment dated from `start` to `end` (and, for bills, each vendor
// credit applied in that span), with its document and its spread over the
// document's lines in line order: what the cash basis counts as settled.
void for_each_settlement(
    SQLite::Database& db, SettledDocuments documents, const std::string& start, const std::string& end,
    const std::function<void(std::int64_t document, Cents paid, const std::vector<SettledLine>&)>& visit);

// Spreads `paid` over lines in proportion to their amounts: every line but the
// last takes its share rounded half to even, the last takes what is left, so
// the shares add up to `paid`. Lines totalling zero take nothing (all zeros).
std::vector<Cents> spread_payment(Cents paid, const std::vector<Cents>& line_amounts);

}  // namespace detail

}  // namespace quilby
