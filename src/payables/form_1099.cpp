/*
 * Adds up what each flagged payee was paid in a calendar year and shapes the figures for JSON, a
 * page or one recipient's statement. compute_1099 merges two per-vendor sums, from bill payments
 * and from payments_1099, into one list that the report functions take as input. The statement
 * runs the same computation and picks one vendor from it, so its figures agree with the report.
 * Amounts stay in cents until they are written out.
 */
#include "payables/form_1099.h"

#include <algorithm>
#include <cctype>
#include <map>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/text.h"
#include "documents/printed_money.h"
#include "ledger/payee_address.h"
#include "ledger/payees.h"
#include "settings/letterhead.h"

namespace quilby {

namespace {

// Sums of `amount_cents` per vendor over `from` in the year's dates.
std::map<std::int64_t, Cents> paid_per_vendor(SQLite::Database& db, const std::string& select, int year) {
  // The select must take the first and last day as its two parameters and return the vendor id and
  // the sum. Both days are inclusive and compared as text: 2024 gives 2024-01-01 to 2024-12-31.
  SQLite::Statement query(db, select);
  query.bind(1, std::to_string(year) + "-01-01");
  query.bind(2, std::to_string(year) + "-12-31");
  std::map<std::int64_t, Cents> paid;
  while (query.executeStep()) paid[query.getColumn(0).getInt64()] = query.getColumn(1).getInt64();
  return paid;
}

Json vendor_json(const Vendor1099& vendor) {
  // The threshold applies to both sources together: 45000 cents through bills and 15000 outside
  // them make 60000, which is reportable because the test is "at least".
  return {{"vendor_id", vendor.vendor_id},
          {"vendor_name", vendor.vendor_name},
          {"tax_id", vendor.tax_id},
          {"bill_paid", from_cents(vendor.bill_paid)},
          {"other_paid", from_cents(vendor.other_paid)},
          {"paid", from_cents(vendor.paid())},
          {"paid_cents", vendor.paid()},
          {"reportable", vendor.reportable()},
          {"missing_tax_id", vendor.tax_id.empty()}};
}

}  // namespace

std::vector<Vendor1099> compute_1099(SQLite::Database& db, int year) {
  // Bills without a vendor are left out here, as their payments belong to no payee.
  const auto bills = paid_per_vendor(db,
                                     "SELECT b.vendor_id, SUM(p.amount_cents) FROM bill_payments p "
                                     "JOIN bills b ON b.id = p.bill_id WHERE b.vendor_id IS NOT NULL "
                                     "AND p.paid_date >= ? AND p.paid_date <= ? GROUP BY b.vendor_id",
                                     year);
  const auto others = paid_per_vendor(db,
                                      "SELECT vendor_id, SUM(amount_cents) FROM payments_1099 "
                                      "WHERE paid_date >= ? AND paid_date <= ? GROUP BY vendor_id",
                                      year);
  // The flagged payees drive the result, not the sums. Money paid to a payee without the flag is
  // therefore dropped, and a flagged one with no payments keeps the zero defaults.
  SQLite::Statement flagged(db, "SELECT id, name, COALESCE(tax_id, '') FROM payees WHERE is_1099 = 1");
  std::vector<Vendor1099> vendors;
  while (flagged.executeStep()) {
    Vendor1099 vendor;
    vendor.vendor_id = flagged.getColumn(0).getInt64();
    vendor.vendor_name = column_text(flagged.getColumn(1));
    // Trimming makes a tax id of blanks count as missing in the report.
    vendor.tax_id = trimmed(column_text(flagged.getColumn(2)));
    if (auto it = bills.find(vendor.vendor_id); it != bills.end()) vendor.bill_paid = it->second;
    if (auto it = others.find(vendor.vendor_id); it != others.end()) vendor.other_paid = it->second;
    vendors.push_back(std::move(vendor));
  }
  std::stable_sort(vendors.begin(), vendors.end(), [](const Vendor1099& a, const Vendor1099& b) {
    return ascii_lower(a.vendor_name) < ascii_lower(b.vendor_name);
  });
  return vendors;
}

Json report_1099_json(int year, const std::vector<Vendor1099>& vendors) {
  Json rows = Json::array();
  Cents total = 0;
  for (const Vendor1099& vendor : vendors) {
    rows.push_back(vendor_json(vendor));
    // The total covers each vendor listed, including those below the threshold.
    total = add_cents(total, vendor.paid());
  }
  return {{"year", year},
          {"threshold", from_cents(THRESHOLD_1099_CENTS)},
          {"vendors", std::move(rows)},
          {"total", from_cents(total)}};
}

Json report_1099_page_values(int year, const std::vector<Vendor1099>& vendors) {
  Json values = report_1099_json(year, vendors);
  // The total is summed again in cents, since the JSON built above holds it already converted by
  // from_cents.
  Cents total = 0;
  for (std::size_t i = 0; i < vendors.size(); ++i) {
    // Rows are matched by index, which works because report_1099_json pushes one row per vendor in
    // the same order.
    Json& row = values["vendors"][i];
    put_printed_money(row, "bill_paid", vendors[i].bill_paid);
    put_printed_money(row, "other_paid", vendors[i].other_paid);
    put_printed_money(row, "paid", vendors[i].paid());
    total = add_cents(total, vendors[i].paid());
  }
  put_printed_money(values, "total", total);
  put_printed_money(values, "threshold", THRESHOLD_1099_CENTS);
  return values;
}

std::optional<Json> recipient_statement_values(SQLite::Database& db, std::int64_t vendor_id, int year) {
  const std::optional<Payee> payee = find_payee(db, vendor_id);
  if (!payee || !payee->is_1099) return std::nullopt;
  // Stays at zero if the loop finds no match. The whole year is computed for one vendor, so that
  // the merging of both sources exists only once.
  Vendor1099 figures;
  for (const Vendor1099& vendor : compute_1099(db, year)) {
    if (vendor.vendor_id == vendor_id) figures = vendor;
  }
  const Json head = letterhead(db);
  const Json& profile = head["company"];
  // A profile entry that is missing or not a string becomes empty text, so the statement has a
  // value for each key.
  const auto profile_text = [&](const char* key) {
    return profile.contains(key) && profile[key].is_string() ? trimmed(profile[key].get<std::string>()) : std::string();
  };
  const std::string recipient_tin = trimmed(payee_field(*payee, "tax_id"));
  Json values = {{"year", year},
                 {"payer_name", head["company_name"]},
                 {"payer_addr", head["company_addr"]},
                 {"payer_phone", profile_text("phone")},
                 {"payer_tin", profile_text("tax_id")},
                 {"recipient_name", payee->name},
                 {"recipient_addr", payee_address_block(*payee)},
                 {"recipient_tin", mask_tin(recipient_tin)},
                 {"recipient_tin_full", recipient_tin},
                 {"reportable", figures.reportable()},
                 {"threshold", from_cents(THRESHOLD_1099_CENTS)}};
  put_printed_money(values, "box1", figures.paid());
  values["threshold_text"] = money_text(THRESHOLD_1099_CENTS);
  put_printed_money(values, "bill_paid", figures.bill_paid);
  put_printed_money(values, "other_paid", figures.other_paid);
  return values;
}

std::string mask_tin(const std::string& tin) {
  const std::string text = trimmed(tin);
  // The cast to unsigned char matters: isdigit is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  const auto digits = std::count_if(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
  if (digits <= 4) return text;
  std::string masked = text;
  // Digits are hidden from the left until four remain. "12-3456789" has nine, so five are replaced
  // and the result is "**-***6789"; the hyphen is not counted.
  long long to_hide = digits - 4;
  for (char& c : masked) {
    if (to_hide == 0) break;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      c = '*';
      --to_hide;
    }
  }
  return masked;
}

}  // namespace quilby
