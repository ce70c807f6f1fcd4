/*
 * Decides what a reviewed row comes to and whether it was imported before. plan_row settles
 * accounts, date, direction and amount; a row it marks as post then goes to
 * DuplicateFinder::check, which compares its fingerprint with those stored when the finder was
 * built. Nothing is written here.
 */
#include "io/import_duplicates.h"

#include <SQLiteCpp/Statement.h>

#include "books/dates.h"
#include "io/text_tools.h"

namespace quilby {
namespace {

std::optional<std::int64_t> resolved(const std::map<std::string, std::int64_t>& ids, const std::string& name) {
  const auto it = ids.find(name);
  if (it == ids.end()) return std::nullopt;
  return it->second;
}

}  // namespace

PlannedRow plan_row(const ImportRow& row, std::optional<std::int64_t> category_account_id,
                    const std::optional<std::string>& amount_refused, const std::map<std::string, std::int64_t>& ids,
                    const std::function<bool(std::int64_t)>& active) {
  // The step starts as skip, so a bare return below leaves the row out without an error.
  PlannedRow out;
  const std::optional<std::int64_t> bank = resolved(ids, row.split);
  std::optional<std::int64_t> category = resolved(ids, row.account);
  if (category_account_id && active(*category_account_id)) category = category_account_id;
  if (!bank || !category) return out;
  const std::optional<std::string> date = parse_iso_date(row.date);
  if (!date) {
    out.step = PlannedRow::Step::refuse;
    out.error = "Row skipped — invalid date '" + row.date + "'";
    return out;
  }
  out.check = row.type == "Check";
  if (!out.check && row.type != "Deposit") return out;
  // Never empty, since the type is "Check" or "Deposit" by this point.
  out.description = !row.name.empty() ? row.name : !row.memo.empty() ? row.memo : row.type;
  if (amount_refused) {
    out.step = PlannedRow::Step::refuse;
    out.error = "Row " + *date + " " + out.description + ": " + *amount_refused;
    return out;
  }
  out.step = PlannedRow::Step::post;
  out.bank = *bank;
  out.category = *category;
  out.date = *date;
  // The sign is dropped because the check flag carries the direction: -500 on a check is planned
  // as 500.
  out.amount = row.amount < 0 ? -row.amount : row.amount;
  return out;
}

DuplicateFinder::DuplicateFinder(SQLite::Database& db) {
  SQLite::Statement stored(db, "SELECT import_fp FROM transactions WHERE import_fp IS NOT NULL");
  while (stored.executeStep()) taken_.insert(stored.getColumn(0).getString());
}

DuplicateCheck DuplicateFinder::check(const ImportRow& row, const PlannedRow& planned) {
  DuplicateCheck out;
  // Advances the counter even when the row proves a duplicate, so skipping a call or changing the
  // row order can change later fingerprints.
  out.fp = counter_.next(fingerprint_basis(row, planned.date, planned.bank));
  if (taken_.contains(out.fp)) {
    // A row with a fitid is certain and execute_import skips it; without one it is handed back for
    // the user to confirm, unless already approved.
    out.kind = row.fitid && !row.fitid->empty() ? DuplicateKind::certain : DuplicateKind::possible;
  }
  return out;
}

std::string duplicate_label(const PlannedRow& planned) {
  return planned.date + "  " + planned.description + "  " + (planned.check ? "-" : "+") + money_text(planned.amount);
}

const char* duplicate_kind_text(DuplicateKind kind) {
  switch (kind) {
    case DuplicateKind::certain:
      return "certain";
    case DuplicateKind::possible:
      return "possible";
    case DuplicateKind::none:
      break;
  }
  // A null pointer, not an empty string, stands for none, so callers must test for it.
  return nullptr;
}

}  // namespace quilby
