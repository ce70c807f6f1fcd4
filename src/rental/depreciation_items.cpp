/*
 * Reads a submitted body into a checked depreciable item, stores it, and lists the stored items
 * with their figures for a year. The reader settles kind, amounts, dates, life and convention
 * first, so the writing functions bind what they receive without checking it again. Create and
 * replace share one parameter binding, and each write adds its audit row on the same connection,
 * so both belong to the caller's transaction. Figures and schedules are worked out from the stored
 * columns on each listing and are not saved.
 */
#include "rental/depreciation_items.h"

#include <charconv>
#include <cmath>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"
#include "base/text.h"
#include "books/audit.h"
#include "books/dates.h"
#include "rental/depreciation.h"
#include "rental/record_fields.h"

namespace quilby {

namespace {

constexpr const char* GONE = "That item no longer exists.";

// A missing key counts as 0 cents; nullopt means a value was there but could not be read, which
// lets the caller answer with one sentence for both amounts.
std::optional<Cents> amount_of(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end()) return 0;
  try {
    return to_cents(*it);
  } catch (const AmountTooLarge&) {
    // Passed on unchanged so that the user sees the limit's own sentence and not the general one
    // about amounts.
    throw;
  } catch (const Refusal&) {
    return std::nullopt;
  }
}

// A number or numeric text; anything unreadable counts as 0.
double number_of(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (!it->is_string()) return 0;
  const std::string text = trimmed(it->get_ref<const std::string&>());
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be consumed: "30 years" stops after 30 and counts as 0. The finite check
  // is needed because from_chars also reads "inf" and "nan".
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
  return value;
}

std::string audit_summary(const DepreciationItemInput& item) { return item.property_tag + ": " + item.description; }

// Positions 1 to 10 follow the column order of both the INSERT and the UPDATE below, so a column
// added or moved in one statement has to change in the other and here too.
void bind_item(SQLite::Statement& statement, const DepreciationItemInput& item) {
  statement.bind(1, item.property_tag);
  statement.bind(2, item.description);
  statement.bind(3, item.kind);
  statement.bind(4, item.cost_cents);
  statement.bind(5, item.land_cents);
  statement.bind(6, item.placed_on);
  statement.bind(7, item.life_years);
  statement.bind(8, item.convention);
  if (item.disposed_on) {
    statement.bind(9, *item.disposed_on);
  } else {
    // Binding without a value stores NULL, the mark of an item not disposed of.
    statement.bind(9);
  }
  statement.bind(10, item.notes);
}

// Does double duty: nullopt tells replace and delete that the row does not exist, and the text
// gives delete its audit summary.
std::optional<std::string> stored_description(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, "SELECT description FROM depreciation_items WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  return column_text(query.getColumn(0));
}

}  // namespace

DepreciationItemInput read_depreciation_item(const Json& body) {
  DepreciationItemInput item;
  item.property_tag = record_text(body, "property_tag");
  if (item.property_tag.empty()) throw bad_request("Choose which property this belongs to.");
  item.description = record_text(body, "description");
  if (item.description.empty()) throw bad_request("Give it a description, e.g. \"Roof replaced 2024\".");

  item.kind = record_text(body, "kind");
  if (item.kind.empty()) item.kind = "improvement";
  // The table entry found here also supplies the life and convention further down, so an unknown
  // kind has to be refused before going on.
  const AssetKind* kind = kind_by_key(item.kind);
  if (!kind) throw bad_request("Unknown asset type: " + item.kind);

  const auto cost = amount_of(body, "cost");
  // Land left empty means no land. Cost gets no such allowance: a missing cost becomes 0 and is
  // refused by the check for more than zero.
  const auto land = record_value_empty(body, "land") ? std::optional<Cents>(0) : amount_of(body, "land");
  if (!cost || !land) throw bad_request("Cost and land value must be amounts.");
  item.cost_cents = *cost;
  item.land_cents = *land;
  if (item.cost_cents <= 0) throw bad_request("Cost must be more than zero.");
  if (item.land_cents < 0) throw bad_request("Land value cannot be negative.");
  // Equality is refused too. With a cost of 200,000.00, land of 200,000.00 fails, while 199,999.99
  // passes and leaves one cent to depreciate.
  if (item.land_cents >= item.cost_cents) {
    throw bad_request(
        "The land value has to be less than the total cost — there would be nothing left to depreciate.");
  }

  const auto placed = parse_iso_date(record_text(body, "placed_on"));
  if (!placed) throw bad_request("Placed in service needs a date.");
  item.placed_on = *placed;
  const std::string disposed = record_text(body, "disposed_on");
  if (!disposed.empty()) {
    item.disposed_on = parse_iso_date(disposed);
    if (!item.disposed_on) throw bad_request("Disposed needs a date, or leave it empty.");
    // Both dates are canonical ISO text, so comparing the strings compares the dates. Disposal on
    // the day of placing in service is allowed.
    if (*item.disposed_on < item.placed_on) throw bad_request("Disposed cannot be before it was placed in service.");
  }

  item.life_years = kind->life_years;
  // Only this kind takes its life from the body; for the others a life that was sent is ignored in
  // favour of the table's.
  if (kind->key == OTHER_KIND) {
    item.life_years = number_of(body, "life_years");
    // A missing or unreadable life arrives as 0 and is refused here as well. Fractions such as
    // 27.5 pass, and so does 50 itself.
    if (!(item.life_years > 0 && item.life_years <= 50)) throw bad_request("Give a life in years between 0 and 50.");
  }
  item.convention = std::string(kind->convention);
  item.notes = record_text(body, "notes");
  return item;
}

// Null or missing text becomes empty and a life that is no number becomes 0, so an item still in
// service carries an empty disposed_on into the calculations.
DepreciableItem depreciable_item(const Json& row) {
  const auto text = [&](const char* key) { return row.contains(key) && row[key].is_string() ? row[key].get<std::string>() : ""; };
  return {.cost_cents = row.value("cost_cents", Cents{0}),
          .land_cents = row.value("land_cents", Cents{0}),
          .placed_on = text("placed_on"),
          .life_years = row.contains("life_years") && row["life_years"].is_number() ? row["life_years"].get<double>() : 0.0,
          .convention = text("convention"),
          .disposed_on = text("disposed_on")};
}

Json list_depreciation_items(SQLite::Database& db, int year) {
  SQLite::Statement query(db, "SELECT * FROM depreciation_items ORDER BY property_tag, placed_on, id");
  Json items = rows_json(query);
  for (Json& row : items) {
    // One conversion feeds both calculations: for_year depends on the requested year, while
    // item_schedule takes the item alone and gives the same rows whichever year is listed.
    const DepreciableItem item = depreciable_item(row);
    const YearFigures figures = for_year(item, year);
    const std::string kind = row["kind"].is_string() ? row["kind"].get<std::string>() : "";
    const AssetKind* known = kind_by_key(kind);
    row["cost"] = from_cents(item.cost_cents);
    row["land"] = from_cents(item.land_cents);
    row["basis"] = from_cents(figures.basis_cents);
    row["prior"] = from_cents(figures.prior_cents);
    row["this_year"] = from_cents(figures.year_cents);
    row["accumulated"] = from_cents(figures.accumulated_cents);
    row["remaining"] = from_cents(figures.remaining_cents);
    row["fully_depreciated"] = figures.fully_depreciated;
    // A stored kind that the table does not know is shown by its key, so the row still lists.
    row["kind_label"] = known ? std::string(known->label) : kind;
    Json schedule = Json::array();
    for (const auto& [schedule_year, cents] : item_schedule(item)) {
      schedule.push_back({{"year", schedule_year}, {"amount", from_cents(cents)}});
    }
    row["schedule"] = std::move(schedule);  // for the screen's chart
  }
  return items;
}

Json list_depreciation_postings(SQLite::Database& db, int year) {
  SQLite::Statement query(db, "SELECT * FROM depreciation_postings WHERE year = ? ORDER BY property_tag");
  query.bind(1, year);
  return rows_json(query);
}

Json asset_kinds_json() {
  Json kinds = Json::array();
  for (const AssetKind& kind : ASSET_KINDS) {
    kinds.push_back({{"key", kind.key}, {"label", kind.label}, {"life_years", kind.life_years}, {"convention", kind.convention}});
  }
  return kinds;
}

std::int64_t create_depreciation_item(SQLite::Database& db, const DepreciationItemInput& item) {
  SQLite::Statement insert(db,
                           "INSERT INTO depreciation_items (property_tag, description, kind, cost_cents, land_cents, "
                           "placed_on, life_years, convention, disposed_on, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  bind_item(insert, item);
  insert.exec();
  // SQLite reports the connection's latest insert, so the id must be taken before audit adds a row
  // of its own.
  const std::int64_t id = db.getLastInsertRowid();
  audit(db, "create", "depreciation_item", id, audit_summary(item));
  return id;
}

void replace_depreciation_item(SQLite::Database& db, std::int64_t id, const DepreciationItemInput& item) {
  // An UPDATE that matches no row succeeds silently; without this check the audit would record a
  // change that never happened.
  if (!stored_description(db, id)) throw not_found(GONE);
  SQLite::Statement update(db,
                           "UPDATE depreciation_items SET property_tag = ?, description = ?, kind = ?, cost_cents = ?, "
                           "land_cents = ?, placed_on = ?, life_years = ?, convention = ?, disposed_on = ?, notes = ? "
                           "WHERE id = ?");
  bind_item(update, item);
  // The id follows the ten shared parameters.
  update.bind(11, id);
  update.exec();
  audit(db, "update", "depreciation_item", id, audit_summary(item));
}

void delete_depreciation_item(SQLite::Database& db, std::int64_t id) {
  // Read before the DELETE, because afterwards there is no row left to describe in the audit.
  const auto description = stored_description(db, id);
  if (!description) throw not_found(GONE);
  SQLite::Statement remove(db, "DELETE FROM depreciation_items WHERE id = ?");
  remove.bind(1, id);
  remove.exec();
  audit(db, "delete", "depreciation_item", id, *description);
}

}  // namespace quilby
