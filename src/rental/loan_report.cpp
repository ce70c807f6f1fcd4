/*
 * Builds the printable loans page from the same listing the API answers with. It picks each loan's
 * events of the year, sums them in whole cents, and adds printed text beside the numbers. Balances
 * and escrow held come from the listing and cover payments of all years, not just the one shown.
 */
#include "rental/loan_report.h"

#include <cmath>
#include <string>

#include "books/money.h"
#include "documents/printed_money.h"
#include "rental/loans.h"

namespace quilby {

namespace {

// The answers hold cents / 100 as doubles, which give their cents back exactly.
Cents cents_of(const Json& units) { return static_cast<Cents>(std::llround(units.get<double>() * 100)); }

// Each key must already hold a number: 1234.5 under "total" adds "1,234.50" under "total_text".
void add_texts(Json& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) object[std::string(key) + "_text"] = money_text(cents_of(object[key]));
}

}  // namespace

Json loans_report(SQLite::Database& db, int year) {
  Json listing = list_loans(db, year);
  const std::string prefix = std::to_string(year) + "-";
  Cents interest_total = 0;
  Cents principal_total = 0;
  for (Json& loan : listing["loans"]) {
    Json events = Json::array();
    Cents interest = 0, principal = 0, escrow_in = 0, escrow_out = 0;
    // The event is copied, so the fields added below reach year_payments while the loan's full
    // payments list stays as it was.
    for (Json event : loan["payments"]) {
      if (!event["pay_date"].get<std::string>().starts_with(prefix)) continue;
      if (event["kind"] == "payment") {
        interest += cents_of(event["interest"]);
        principal += cents_of(event["principal"]);
        escrow_in += cents_of(event["escrow"]);
      } else if (event["kind"] == "escrow_out") {
        // A payout has no split, so its amount is taken from the total.
        escrow_out += cents_of(event["total"]);
      }
      event["is_escrow_out"] = event["kind"] == "escrow_out";
      add_texts(event, {"total", "interest", "principal", "escrow"});
      events.push_back(std::move(event));
    }
    loan["year_payments"] = std::move(events);
    put_printed_money(loan, "year_interest", interest);
    put_printed_money(loan, "year_principal", principal);
    put_printed_money(loan, "year_escrow_in", escrow_in);
    put_printed_money(loan, "year_escrow_out", escrow_out);
    add_texts(loan, {"opening", "balance", "escrow_balance", "payment", "escrow"});
    interest_total += interest;
    principal_total += principal;
  }
  add_texts(listing, {"total_balance", "total_escrow"});
  put_printed_money(listing, "total_interest", interest_total);
  put_printed_money(listing, "total_principal", principal_total);
  return listing;
}

}  // namespace quilby
