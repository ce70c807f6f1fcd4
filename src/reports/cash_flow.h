#pragma once
// The cash-flow statement by the indirect method: net income over a period,
// adjusted by the changes in the other balance-sheet accounts sorted into
// operating, investing and financing activity by class and code range, and
// checked against the change in the bank and cash accounts. Call inside the
// caller's transaction.

#include <cstdint>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "books/money.h"
#include "base/json.h"

namespace quilby {

enum class CashFlowSection { operating, investing, financing, left_out };

// Where a non-bank balance-sheet account's change goes, by its class and its
// code read as a whole number (0 when it is not one).
CashFlowSection cash_flow_section(const std::string& type, const std::string& code);

struct CashFlowItem {
  std::int64_t id = 0;
  std::string code;
  std::string name;
  Cents net_change = 0;  // debits - credits over the period
  Cents cash_impact() const { return -net_change; }
};

struct BankAccount {
  std::int64_t id = 0;
  std::string code;
  std::string name;
};

struct CashFlow {
  std::string start;
  std::string end;
  Cents net_income = 0;
  std::vector<CashFlowItem> operating, investing, financing;  // in account id order
  Cents beg_cash = 0;
  Cents end_cash = 0;
  std::vector<BankAccount> bank_accounts;

  Cents operating_adj_total() const;
  Cents operating_cash() const;
  Cents investing_cash() const;
  Cents financing_cash() const;
  Cents net_change() const;
  Cents actual_cash_change() const { return subtract_cents(end_cash, beg_cash); }
  Cents residual() const { return subtract_cents(actual_cash_change(), net_change()); }
};

// The page's text when no active asset account is flagged as bank or cash.
extern const char* const NO_CASH_ACCOUNT;

// Dates are ISO texts used as given; nullopt-free: the caller supplies the defaults.
// Throws a 404 Refusal with NO_CASH_ACCOUNT when there is no bank account.
CashFlow cash_flow(SQLite::Database& db, const std::string& start, const std::string& end);

// The values of cash_flow.html, in currency units, with printed texts and links beside them.
Json cash_flow_json(const CashFlow& report);

}  // namespace quilby
