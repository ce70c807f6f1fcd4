// What the payables suites share: one unlocked company with a vendor, the
// accounts by code, and readers of the ledger entries and balances that
// bills move.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {

// One posted line as the checks compare it: account code, debit, credit (dollars).
struct EntryLine {
  std::string code;
  double debit = 0;
  double credit = 0;
  bool operator==(const EntryLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const EntryLine& line) {
  return out << line.code << " D" << line.debit << " C" << line.credit;
}

template <class Suite>
class PayablesSuite : public OpenCompanySuite<Suite> {
 protected:
  using Base = OpenCompanySuite<Suite>;

  static void open_books(const std::string& name) {
    Base::open_company(name, "password-" + name);
    for (const Json& a : Base::client->get("/api/accounts").json()) accounts[a["code"]] = a["id"];
    const Reply vendor = Base::client->post("/api/payees", {{"name", "Acme Plumbing"}, {"role", "vendor"}});
    ASSERT_EQ(vendor.status, 200) << vendor.body;
    vendor_id = vendor.json()["id"];
  }

  static std::int64_t account(const std::string& code) { return accounts.at(code); }

  // A bill body on the given (expense account code, amount) lines.
  static Json bill(const std::string& date, const std::vector<std::pair<std::string, Json>>& lines,
                   const std::string& number = "") {
    Json body = {{"vendor_id", vendor_id}, {"bill_number", number}, {"bill_date", date}, {"lines", Json::array()}};
    for (const auto& [code, amount] : lines) {
      body["lines"].push_back({{"description", "Work " + code}, {"expense_account_id", account(code)},
                               {"amount", amount}});
    }
    return body;
  }

  static std::int64_t create(const Json& body) {
    const Reply reply = Base::client->post("/api/bills", body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("id", std::int64_t{0});
  }

  static std::int64_t approve(std::int64_t id) {
    const Reply reply = Base::client->post(path(id) + "/post");
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("txn_id", std::int64_t{0});
  }

  static std::string path(std::int64_t id) { return "/api/bills/" + std::to_string(id); }
  static Json detail(std::int64_t id) { return Base::client->get(path(id)).json(); }

  // The ledger entry with this id, as the journal lists it; null when gone.
  static Json entry(std::int64_t txn_id) {
    for (const Json& row : Base::client->get("/api/transactions?limit=1000").json()) {
      if (row["id"] == txn_id) return row;
    }
    return nullptr;
  }

  static std::vector<EntryLine> entry_lines(std::int64_t txn_id) {
    std::vector<EntryLine> lines;
    const Json found = entry(txn_id);
    if (found.is_null()) return lines;
    for (const Json& line : found["lines"]) {
      lines.push_back({line["account_code"], line["debit"].get<double>(), line["credit"].get<double>()});
    }
    return lines;
  }

  // An account's balance on the balance sheet of today.
  static double sheet_balance(const std::string& code) {
    const Json sheet = Base::client->get("/api/reports/balance-sheet").json();
    for (const char* side : {"assets", "liabilities", "equity"}) {
      for (const Json& row : sheet[side]) {
        if (row["code"] == code) return row["balance"].get<double>();
      }
    }
    return 0;
  }

  static std::size_t audit_rows() { return Base::client->get("/api/audit-log?limit=1000").json().size(); }

  static inline std::map<std::string, std::int64_t> accounts;
  static inline std::int64_t vendor_id = 0;
};

}  // namespace quilby::test
