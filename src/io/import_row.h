// The common row list every bank and bookkeeping file parser returns: one row
// per money movement between the file's own account and a category account,
// with what each format reports beside its rows. Plain values, no shared state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/money.h"

namespace quilby {

struct ImportRow {
  std::string type;      // "Check" (money out of the file's account) or "Deposit"
  std::string date;      // ISO date, or the text found when it could not be read
  std::string num;
  std::string name;
  std::string memo;
  std::string account;   // the category: the other side of the movement
  std::string split;     // the file's own account (bank or card)
  std::string property;  // Segment, '' when none
  Cents amount = 0;      // signed as the format gives it; only its magnitude is booked
  bool cleared = false;
  std::optional<std::string> fitid;  // OFX rows only

  bool operator==(const ImportRow&) const = default;
};

struct BadRow {
  int line = 0;  // the header is line 1
  std::string reason;

  bool operator==(const BadRow&) const = default;
};

// One statement of an OFX download: the account it is for and its currency.
struct StatementAccount {
  std::string label;      // the rows' `split`
  std::string acct_id;    // ACCTID, '' when the file has none
  std::string bank_id;    // BANKID ('' for a card)
  std::string acct_type;  // ACCTTYPE
  std::string currency;   // CURDEF
};

struct ImportRows {
  std::vector<ImportRow> rows;
  std::string source;  // "qif", "ofx", "mapped"; '' for the register and paired-row CSVs
  std::string date_format;  // QIF: the day-month order used
  bool date_ambiguous = false;
  int skipped_other_type = 0;
  int skipped_uncleared = 0;
  int skipped_split = 0;
  std::vector<BadRow> bad;  // mapped CSV and OFX: rows left out, with the reason
  std::vector<std::string> possible_deposits;
  std::vector<std::string> headers;
  std::vector<StatementAccount> statements;  // OFX: one per distinct `split`, in file order
};

// Bounds on what one import file may hold, so a hostile file cannot exhaust memory.
inline constexpr std::size_t MAX_IMPORT_FILE_BYTES = 64u << 20;
inline constexpr std::size_t MAX_IMPORT_ROWS = 250000;
inline constexpr std::size_t MAX_CSV_COLUMNS = 4096;

// Appends a row as the import preview answers it, as JSON text (`fitid` only
// on OFX rows); `more_members` (",\"key\":value..." text) is added at its end.
void append_import_row_json(std::string& out, const ImportRow& row, std::string_view more_members = {});

}  // namespace quilby
