// Recognising rows imported before, by their fingerprint, and what a
// reviewed row comes to before anything is written. The preview marks its
// rows and the import skips them through these same rules.
// Call inside the caller's get_db transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>

#include <SQLiteCpp/Database.h>

#include "books/money.h"
#include "io/import_execute.h"
#include "io/import_fingerprint.h"

namespace quilby {

// A row that reaches the fingerprint step, or why it does not.
struct PlannedRow {
  enum class Step { skip, refuse, post };
  Step step = Step::skip;  // skip: left out without an error
  std::string error;       // refuse: the error the import lists
  std::int64_t bank = 0;
  std::int64_t category = 0;
  std::string date;  // canonical
  std::string description;
  bool check = false;
  Cents amount = 0;  // magnitude
};

// The bank account is the resolved `split`; the category the row's chosen
// account when `active` says it may be booked to, else the resolved `account`.
PlannedRow plan_row(const ImportRow& row, std::optional<std::int64_t> category_account_id,
                    const std::optional<std::string>& amount_refused, const std::map<std::string, std::int64_t>& ids,
                    const std::function<bool(std::int64_t)>& active);
inline PlannedRow plan_row(const ReviewedRow& reviewed, const std::map<std::string, std::int64_t>& ids,
                           const std::function<bool(std::int64_t)>& active) {
  return plan_row(reviewed.row, reviewed.category_account_id, reviewed.amount_refused, ids, active);
}

enum class DuplicateKind { none, certain, possible };

struct DuplicateCheck {
  std::string fp;
  DuplicateKind kind = DuplicateKind::none;  // certain: the same statement line (OFX); possible: the same movement
};

class DuplicateFinder {
 public:
  // One read of the fingerprints stored instead of one look-up a row.
  explicit DuplicateFinder(SQLite::Database& db);
  // Call for every planned row that reaches the fingerprint step, in row order.
  DuplicateCheck check(const ImportRow& row, const PlannedRow& planned);

 private:
  std::unordered_set<std::string> taken_;
  FingerprintCounter counter_;
};

// "{date}  {description}  {-|+}{amount}", as the import lists a duplicate.
std::string duplicate_label(const PlannedRow& planned);

// "certain", "possible", or nothing.
const char* duplicate_kind_text(DuplicateKind kind);

}  // namespace quilby
