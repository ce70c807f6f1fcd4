/*
 * Runs the checks of one year, gathers their findings into a single list and turns that list into
 * the page's values. The ledger is read once and handed to the checks that work on income and
 * expense lines, while the two checks defined here ask the database about depreciation and
 * property days. The order of the calls in year_end_findings is the order on the page.
 */
#include "reports/year_end_review.h"

#include <map>

#include <SQLiteCpp/Statement.h>

#include "ledger/properties.h"
#include "ledger/property_days.h"
#include "reports/review_text.h"
#include "rental/depreciation_posting.h"

namespace quilby {

namespace {

// Accepts both result shapes of the checks, an optional or a vector. The requires expression tests
// for has_value at compile time, so only the matching branch is instantiated. The findings are
// moved out, which leaves the passed result spent.
template <class Check>
void add(std::vector<Finding>& findings, Check&& found) {
  if constexpr (requires { found.has_value(); }) {
    if (found) findings.push_back(std::move(*found));
  } else {
    for (Finding& finding : found) findings.push_back(std::move(finding));
  }
}

// The suggested action is sent as "do", a name C++ reserves and the struct therefore cannot use.
// An unset post_year becomes null, with offers_posting false.
Json finding_json(const Finding& finding) {
  Json links = Json::array();
  for (const FindingLink& link : finding.links) links.push_back({{"label", link.label}, {"href", link.href}});
  return {{"kind", finding.kind},
          {"what", finding.what},
          {"why", finding.why},
          {"do", finding.todo},
          {"links", std::move(links)},
          {"post_year", finding.post_year ? Json(*finding.post_year) : Json(nullptr)},
          {"offers_posting", finding.post_year.has_value()},
          {"date", finding.date}};
}

}  // namespace

namespace review_checks {

// Names and totals only the properties whose depreciation is not posted for the year, so posting
// one of two leaves the other with its own amount. Setting post_year in the finding is what makes
// finding_json offer the posting.
std::optional<Finding> depreciation_not_posted(SQLite::Database& db, int year) {
  if (db.execAndGet("SELECT COUNT(*) FROM depreciation_items").getInt64() == 0) return std::nullopt;
  std::vector<std::string> tags;
  Cents total = 0;
  for (const auto& [tag, amount] : depreciation_by_property(db, year, std::nullopt)) {
    if (depreciation_posted(db, tag, year)) continue;
    tags.push_back(tag);
    total = add_cents(total, amount);
  }
  if (tags.empty()) return std::nullopt;
  const std::string y = std::to_string(year);
  return Finding{"Depreciation not posted",
                 money_text(total) + " of depreciation is calculated for " + joined(tags, ", ") +
                     " but has not been posted to the books for " + y,
                 "The schedule knows the figure; until it is posted it is not in your books, so it will not appear "
                 "on Schedule E line 18.",
                 "Open the Depreciation Schedule report and press \"Post " + y + " to the books\".",
                 {{"Open Depreciation", screen_href("/depreciation", {{"year", y}})}},
                 year};
}

std::optional<Finding> days_not_recorded(SQLite::Database& db, int year) {
  std::map<std::string, bool> recorded;
  // Zero fair days is a recorded value; only an absent one counts as missing.
  for (const PropertyDays& days : list_property_days(db, year)) recorded[days.property_tag] = days.fair_days.has_value();
  std::vector<std::string> missing;
  std::vector<FindingLink> links;
  for (const std::string& name : list_property_names(db)) {
    // Looking up a property without a row for the year inserts false, so no row and a row without
    // fair days are treated alike.
    if (recorded[name]) continue;
    missing.push_back(name);
    links.push_back({"Enter the days of " + name,
                     screen_href("/properties", {{"year", std::to_string(year)}, {"property", name}})});
  }
  if (missing.empty()) return std::nullopt;
  const std::string y = std::to_string(year);
  links.push_back({"Open the Schedule E report", "/reports/schedule-e?start=" + y + "-01-01&end=" + y + "-12-31"});
  return Finding{"Days not recorded", "No fair-rental / personal-use days for: " + joined(missing, ", "),
                 "Schedule E asks for both per property. Quilby cannot work them out from the books.",
                 "Enter them at the bottom of the Schedule E report.", std::move(links)};
}

}  // namespace review_checks

std::vector<Finding> year_end_findings(SQLite::Database& db, int year) {
  std::vector<Finding> findings;
  // Needed for the checks that do not depend on entries: days_not_recorded would otherwise report
  // every property without days even in an empty year.
  if (!review_checks::has_entries(db, year)) return findings;
  const YearLedger ledger = read_year_ledger(db, year);
  add(findings, review_checks::missing_rent(ledger));
  add(findings, review_checks::no_property(ledger));
  add(findings, review_checks::repair_or_improvement(db, ledger));
  add(findings, review_checks::no_depreciation(db, ledger));
  add(findings, review_checks::depreciation_not_posted(db, year));
  add(findings, review_checks::line_not_set(ledger));
  add(findings, review_checks::days_not_recorded(db, year));
  return findings;
}

Json year_end_review_report(SQLite::Database& db, int year) {
  Json findings = Json::array();
  for (const Finding& finding : year_end_findings(db, year)) findings.push_back(finding_json(finding));
  // Taken before the list is moved into the result, since the moved-from array can no longer be
  // asked.
  const bool has_findings = !findings.empty();
  return {{"year", year},
          {"findings", std::move(findings)},
          {"empty_year", !review_checks::has_entries(db, year)},
          {"has_findings", has_findings},
          {"threshold", DE_MINIMIS_THRESHOLD}};
}

}  // namespace quilby
