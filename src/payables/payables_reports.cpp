/*
 * Sorts what is owed to vendors into age or due-date groups and prepares the figures as JSON. The
 * AP aging functions hand PAYABLES_AGING to the shared aging code, so the rules of that report
 * live there. The cash report runs in two steps: compute_cash_requirements reads the open bills
 * and places each by cash_window, then cash_requirements_page_values takes that result and adds
 * printed texts without going back to the database.
 */
#include "payables/payables_reports.h"

#include <array>
#include <map>
#include <string_view>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "documents/document_balance.h"
#include "documents/printed_money.h"
#include "settings/display_dates.h"

namespace quilby {

namespace {

// Keys in display order, soonest first. CASH_LABELS pairs with them by index, so a change to one
// array needs the same change to the other.
constexpr std::array<std::string_view, 4> CASH_WINDOWS{"overdue", "week", "d30", "later"};
constexpr std::array<std::string_view, 4> CASH_LABELS{"Overdue", "Due this week", "Due in 30 days", "Later"};

}  // namespace

Aging compute_ap_aging(SQLite::Database& db, const std::string& as_of, AgingView view) {
  return compute_aging(db, PAYABLES_AGING, as_of, view);
}

Json ap_aging_json(const Aging& aging) { return aging_json(aging, PAYABLES_AGING); }

Json ap_aging_page_values(const Aging& aging, const std::string& date_format) {
  return aging_page_values(aging, PAYABLES_AGING, date_format);
}

std::string cash_window(const std::string& due_date, const std::string& as_of) {
  // Days past due are the negative of days until due.
  const std::optional<long long> past = days_past_due(due_date, as_of);
  if (!past) return "later";
  // With as_of 2024-03-05, a bill due 2024-03-04 gives -1 (overdue), one due 2024-03-12 gives 7
  // (week) and one due 2024-03-13 gives 8 (d30). A bill due on the day itself gives 0, so it is
  // not yet overdue.
  const long long until = -*past;
  if (until < 0) return "overdue";
  if (until <= 7) return "week";
  if (until <= 30) return "d30";
  return "later";
}

Json compute_cash_requirements(SQLite::Database& db, const std::string& as_of) {
  const std::string balance = balance_sql(BILL_KIND, "b");
  // The LEFT JOIN keeps bills whose vendor row is absent. The sort also orders each section by due
  // date, since items are appended in row order.
  SQLite::Statement query(db, "SELECT b.id, b.bill_number, p.name, b.due_date, " + balance +
                                  " FROM bills b LEFT JOIN payees p ON p.id = b.vendor_id "
                                  "WHERE b.status = 'open' AND " + balance + " > 0 ORDER BY b.due_date, b.id");
  std::map<std::string, std::pair<Cents, Json>, std::less<>> sections;
  // Each window gets its entry up front, so one without bills still reports a zero total and an
  // empty list.
  for (std::string_view key : CASH_WINDOWS) sections[std::string(key)] = {0, Json::array()};
  Cents grand_total = 0;
  while (query.executeStep()) {
    const std::string number = column_text(query.getColumn(1));
    const std::string vendor = column_text(query.getColumn(2));
    const std::string due = column_text(query.getColumn(3));
    const Cents owed = query.getColumn(4).getInt64();
    auto& [total, items] = sections[cash_window(due, as_of)];
    total = add_cents(total, owed);
    grand_total = add_cents(grand_total, owed);
    items.push_back({{"bill_id", query.getColumn(0).getInt64()},
                     {"bill_number", number.empty() ? "(no number)" : number},
                     {"vendor_name", vendor.empty() ? "(no vendor)" : vendor},
                     {"due_date", due},
                     {"balance", from_cents(owed)},
                     {"balance_cents", owed}});
  }
  Json keys = Json::array(), labels = Json::object(), shown = Json::object();
  for (std::size_t i = 0; i < CASH_WINDOWS.size(); ++i) {
    const std::string key(CASH_WINDOWS[i]);
    keys.push_back(key);
    labels[key] = CASH_LABELS[i];
    shown[key] = {{"total", from_cents(sections[key].first)}, {"items", std::move(sections[key].second)}};
  }
  return {{"as_of", as_of},        {"buckets", keys}, {"labels", labels}, {"sections", shown},
          {"grand_total", from_cents(grand_total)}};
}

Json cash_requirements_page_values(const Json& report, const std::string& date_format) {
  Json values = report;
  values["as_of_shown"] = format_iso(report["as_of"].get<std::string>(), date_format);
  Json ordered = Json::array();
  Cents grand = 0;
  // The walk follows buckets because the sections are looked up by key and carry no display order
  // of their own.
  for (const Json& key : report["buckets"]) {
    Json section = report["sections"][key.get<std::string>()];
    section["key"] = key;
    section["label"] = report["labels"][key.get<std::string>()];
    // Totals are summed again from the whole cents of the items, since the report's own totals
    // have already gone through from_cents: 12500 and 7550 give 20050.
    Cents total = 0;
    for (Json& item : section["items"]) {
      const Cents owed = item["balance_cents"].get<Cents>();
      total = add_cents(total, owed);
      put_printed_money(item, "balance", owed);
      item["due_date_shown"] = format_iso(item["due_date"].get<std::string>(), date_format);
    }
    put_printed_money(section, "total", total);
    grand = add_cents(grand, total);
    ordered.push_back(std::move(section));
  }
  values["ordered_sections"] = std::move(ordered);
  put_printed_money(values, "grand_total", grand);
  return values;
}

}  // namespace quilby
