#include "io/import_execute.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <set>

#include "books/dates.h"
#include "books/money.h"
#include "io/account_chain.h"
#include "io/import_fingerprint.h"
#include "io/text_tools.h"
#include "ledger/posting.h"
#include "settings/segment_rule.h"
#include "shell/pipeline.h"
#include "shell/refusal.h"

namespace quilby {
namespace {

constexpr std::size_t MAX_DUPLICATE_DETAILS = 20;
constexpr std::size_t MAX_REVIEW_ROWS = 100;
constexpr std::size_t MAX_ERRORS = 20;

std::map<std::string, std::int64_t> resolve_names(SQLite::Database& db,
                                                  const std::map<std::string, NameDecision>& decisions,
                                                  std::vector<std::string>& errors) {
  std::map<std::string, std::int64_t> ids;
  for (const auto& [name, decision] : decisions) {
    if (decision.account_id) {
      ids[name] = *decision.account_id;
    } else if (decision.create) {
      if (const auto id = ensure_account_chain(db, name, decision.acct_type)) {
        ids[name] = *id;
      } else {
        errors.push_back("Could not create account for \"" + name + "\"");
      }
    }
  }
  return ids;
}

std::optional<std::int64_t> resolved(const std::map<std::string, std::int64_t>& ids, const std::string& name) {
  const auto it = ids.find(name);
  if (it == ids.end()) return std::nullopt;
  return it->second;
}

// The closed period gets the sentence the journal screens show for it.
std::string failure_reason(const std::exception& error) {
  const bool closed = dynamic_cast<const SQLite::Exception*>(&error) &&
                      std::string(error.what()).find("CLOSED_BOOKS") != std::string::npos;
  return closed ? closed_books_message() : error.what();
}

// The statements every row reuses.
class RowWriter {
 public:
  explicit RowWriter(SQLite::Database& db)
      : db_(db),
        poster_(db),
        active_(db, "SELECT 1 FROM accounts WHERE id = ? AND is_active = 1"),
        taken_(db, "SELECT 1 FROM transactions WHERE import_fp = ?"),
        payee_(db, "INSERT OR IGNORE INTO payees (name) VALUES (?)"),
        payee_account_(db, "UPDATE payees SET default_account_id = ? WHERE name = ? AND default_account_id IS NULL") {}

  bool account_active(std::int64_t id) {
    active_.reset();
    active_.bind(1, id);
    return active_.executeStep();
  }

  std::int64_t post(const Posting& posting) { return poster_.post(posting); }

  bool fingerprint_taken(const std::string& fp) {
    taken_.reset();
    taken_.bind(1, fp);
    return taken_.executeStep();
  }

  // Creates the payee when new and gives it the category when it has no
  // default account; a failure here never stops the row. Once a name has
  // been learned it has a default account, so its later rows change nothing.
  void learn_payee(const std::string& name, std::int64_t category) {
    if (learned_.contains(name)) return;
    bool learned = true;
    db_.exec("SAVEPOINT import_payee");
    try {
      payee_.reset();
      payee_.bind(1, name);
      payee_.exec();
      payee_account_.reset();
      payee_account_.bind(1, category);
      payee_account_.bind(2, name);
      payee_account_.exec();
    } catch (const std::exception&) {
      db_.exec("ROLLBACK TO import_payee");
      learned = false;
    }
    db_.exec("RELEASE import_payee");
    if (learned) learned_.insert(name);
  }

 private:
  SQLite::Database& db_;
  EntryPoster poster_;
  SQLite::Statement active_;
  SQLite::Statement taken_;
  SQLite::Statement payee_;
  SQLite::Statement payee_account_;
  std::set<std::string> learned_;
};

template <class T>
Json first(const std::vector<T>& items, std::size_t n) {
  Json out = Json::array();
  for (std::size_t i = 0; i < items.size() && i < n; ++i) out.push_back(items[i]);
  return out;
}

}  // namespace

ImportOutcome execute_import(SQLite::Database& db, const std::vector<ReviewedRow>& rows,
                             const std::map<std::string, NameDecision>& decisions) {
  ImportOutcome out;
  const std::map<std::string, std::int64_t> ids = resolve_names(db, decisions, out.errors);
  RowWriter writer(db);
  FingerprintCounter counter;
  int untagged = 0;

  for (const ReviewedRow& reviewed : rows) {
    const ImportRow& row = reviewed.row;
    const std::optional<std::int64_t> bank = resolved(ids, row.split);
    std::optional<std::int64_t> category = resolved(ids, row.account);
    if (reviewed.category_account_id && writer.account_active(*reviewed.category_account_id)) {
      category = reviewed.category_account_id;
    }
    if (!bank || !category) {
      ++out.skipped;
      continue;
    }
    const std::optional<std::string> date = parse_iso_date(row.date);
    if (!date) {
      out.errors.push_back("Row skipped — invalid date '" + row.date + "'");
      ++out.skipped;
      continue;
    }
    const bool check = row.type == "Check";
    if (!check && row.type != "Deposit") {
      ++out.skipped;
      continue;
    }
    const Cents amount = row.amount < 0 ? -row.amount : row.amount;
    const std::string description = !row.name.empty() ? row.name : !row.memo.empty() ? row.memo : row.type;

    std::optional<std::string> fp = counter.next(fingerprint_basis(row, *date, *bank));
    if (writer.fingerprint_taken(*fp)) {
      const std::string label = *date + "  " + description + "  " + (check ? "-" : "+") + money_text(amount);
      if (row.fitid && !row.fitid->empty()) {
        ++out.skipped_duplicates;
        out.duplicate_details.push_back(label);
        continue;
      }
      if (reviewed.approved_fp != fp) {
        Json copy = reviewed.sent;
        copy["_approved_fp"] = *fp;
        out.heuristic_duplicates.push_back(std::move(copy));
        out.heuristic_labels.push_back(label);
        continue;
      }
      fp.reset();  // the user confirmed it: a second movement of the same kind
    }

    const PostingLine bank_line{.account_id = *bank, .debit = check ? 0 : amount, .credit = check ? amount : 0,
                                .cleared = row.cleared};
    const PostingLine category_line{.account_id = *category, .debit = check ? amount : 0,
                                    .credit = check ? 0 : amount};
    Posting posting{.date = *date, .description = description, .reference = row.num, .property_tag = row.property,
                    .import_fp = fp, .audit = std::nullopt};
    posting.lines = check ? std::vector{category_line, bank_line} : std::vector{bank_line, category_line};

    db.exec("SAVEPOINT import_row");
    try {
      writer.post(posting);
      if (const std::string payee(detail::trim(row.name)); !payee.empty()) writer.learn_payee(payee, *category);
      db.exec("RELEASE import_row");
    } catch (const std::exception& error) {
      db.exec("ROLLBACK TO import_row");
      db.exec("RELEASE import_row");
      out.errors.push_back("Row " + *date + " " + description + ": " + failure_reason(error));
      ++out.skipped;
      continue;
    }
    ++out.imported;
    untagged += row.property.empty();
  }

  if (untagged > 0 && segment_required(db)) {
    out.warnings.push_back(std::to_string(untagged) + " imported " + (untagged == 1 ? "entry" : "entries") +
                           " had no Segment. This company requires one, so please tag them on the Transactions "
                           "page.");
  }
  return out;
}

Json import_outcome_json(const ImportOutcome& outcome) {
  return {{"imported", outcome.imported},
          {"skipped", outcome.skipped},
          {"skipped_duplicates", outcome.skipped_duplicates},
          {"duplicate_details", first(outcome.duplicate_details, MAX_DUPLICATE_DETAILS)},
          {"heuristic_duplicates", first(outcome.heuristic_duplicates, MAX_REVIEW_ROWS)},
          {"heuristic_labels", first(outcome.heuristic_labels, MAX_REVIEW_ROWS)},
          {"warnings", outcome.warnings},
          {"errors", first(outcome.errors, MAX_ERRORS)}};
}

}  // namespace quilby
