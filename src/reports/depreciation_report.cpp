/*
 * Builds one year's depreciation report in a pass over the depreciable items: figures are computed
 * per item, added to grand sums and to a running total keyed by property tag, then written onto
 * the item as money values. Posting markers are keyed by the same tag, so the last loop can join
 * items, total and marker into one group per property. A tag that is not text becomes the empty
 * string in both passes, which lets untagged items meet an untagged marker.
 */
#include "reports/depreciation_report.h"

#include <map>
#include <string>

#include "rental/depreciation.h"
#include "rental/depreciation_items.h"
#include "reports/page_money.h"

namespace quilby {

namespace {

struct Sums {
  Cents year = 0, basis = 0, accumulated = 0, remaining = 0;

  void add(const YearFigures& figures) {
    year = add_cents(year, figures.year_cents);
    basis = add_cents(basis, figures.basis_cents);
    accumulated = add_cents(accumulated, figures.accumulated_cents);
    remaining = add_cents(remaining, figures.remaining_cents);
  }
};

}  // namespace

Json depreciation_report(SQLite::Database& db, int year) {
  Json by_property = Json::object();
  std::map<std::string, Cents> property_cents;
  Sums all;
  for (Json& item : list_depreciation_items(db, year)) {
    const YearFigures figures = for_year(depreciable_item(item), year);
    const std::string tag = item["property_tag"].is_string() ? item["property_tag"].get<std::string>() : "";
    all.add(figures);
    property_cents[tag] = add_cents(property_cents[tag], figures.year_cents);
    // Dropped only after the figures have been computed from the item; the page gets the money
    // values below instead.
    item.erase("schedule");
    item.erase("this_year");
    put_money(item, "year_amount", figures.year_cents);
    put_money(item, "basis", figures.basis_cents);
    put_money(item, "prior", figures.prior_cents);
    put_money(item, "accumulated", figures.accumulated_cents);
    put_money(item, "remaining", figures.remaining_cents);
    if (!by_property.contains(tag)) by_property[tag] = Json::array();
    by_property[tag].push_back(std::move(item));
  }

  Json postings = Json::object();
  for (Json& marker : list_depreciation_postings(db, year)) {
    const std::string tag = marker["property_tag"].is_string() ? marker["property_tag"].get<std::string>() : "";
    // A later marker with the same tag replaces an earlier one. A marker whose property has no
    // items stays in postings but gets no group.
    postings[tag] = std::move(marker);
  }

  Json prop_totals = Json::object();
  Json properties = Json::array();
  for (const auto& [tag, items] : by_property.items()) {
    prop_totals[tag] = from_cents(property_cents[tag]);
    const bool posted = postings.contains(tag);
    // The items are copied, since by_property itself still goes into the result.
    Json group = {{"property_tag", tag}, {"items", items}, {"posting", posted ? postings[tag] : Json(nullptr)},
                  {"posted", posted}};
    put_money(group, "total", property_cents[tag]);
    properties.push_back(std::move(group));
  }

  Json totals = Json::object();
  put_money(totals, "year", all.year);
  put_money(totals, "basis", all.basis);
  put_money(totals, "accumulated", all.accumulated);
  put_money(totals, "remaining", all.remaining);
  return {{"year", year},          {"by_property", std::move(by_property)}, {"prop_totals", std::move(prop_totals)},
          {"postings", std::move(postings)}, {"totals", std::move(totals)},  {"properties", std::move(properties)}};
}

}  // namespace quilby
