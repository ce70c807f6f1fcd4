#pragma once
// 1099 reporting: the cash paid in a calendar year to each payee flagged as a
// 1099 contractor (bill payments by payment date, plus the payments recorded
// outside bills), against the 600.00 threshold; the values of the printed
// recipient statement; and the masking of a recipient's TIN. Call the
// database functions inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "books/money.h"

namespace quilby {

inline constexpr Cents THRESHOLD_1099_CENTS = 60000;

struct Vendor1099 {
  std::int64_t vendor_id = 0;
  std::string vendor_name;
  std::string tax_id;  // trimmed
  Cents bill_paid = 0;
  Cents other_paid = 0;
  Cents paid() const { return add_cents(bill_paid, other_paid); }
  bool reportable() const { return paid() >= THRESHOLD_1099_CENTS; }
};

// Every flagged payee, active or not, by name without regard to ASCII case,
// also when paid nothing in the year.
std::vector<Vendor1099> compute_1099(SQLite::Database& db, int year);

// {year, threshold, vendors: [...], total}.
Json report_1099_json(int year, const std::vector<Vendor1099>& vendors);

// The same with the printed amounts a page shows (each `*_text`).
Json report_1099_page_values(int year, const std::vector<Vendor1099>& vendors);

// The recipient statement's values, or nothing when the payee is missing or
// not flagged as a 1099 vendor.
std::optional<Json> recipient_statement_values(SQLite::Database& db, std::int64_t vendor_id, int year);

// Every digit but the last four shown as "*", anything else kept; four
// digits or fewer unchanged: "987-65-4321" -> "***-**-4321".
std::string mask_tin(const std::string& tin);

}  // namespace quilby
