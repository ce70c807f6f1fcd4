#include "io/import_execute.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/refusal.h"
#include "books/dates.h"
#include "books/money.h"
#include "io/account_chain.h"
#include "io/import_duplicates.h"
#include "io/statement_accounts.h"
#include "io/text_tools.h"
#include "ledger/posting.h"
#include "settings/segment_rule.h"
#include "shell/pipeline.h"

namespace quilby {
namespace {

constexpr std::size_t MAX_DUPLICATE_DETAILS = 20;
constexpr std::size_t MAX_REVIEW_ROWS = 100;
constexpr std::size_t MAX_ERRORS = 20;

// Only the first few messages are shown, so only those are kept.
void keep_first(std::vector<std::string>& items, std::string item, std::size_t n) {
  if (items.size() < n) items.push_back(std::move(item));
}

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
        keep_first(errors, "Could not create account for \"" + name + "\"", MAX_ERRORS);
      }
    }
  }
  return ids;
}

// The closed period gets the sentence the journal screens show for it.
std::string failure_reason(const std::exception& error) {
  const bool closed = dynamic_cast<const SQLite::Exception*>(&error) &&
                      std::string(error.what()).find("CLOSED_BOOKS") != std::string::npos;
  return closed ? closed_books_message() : error.what();
}

// Rows are written this many at a time: a statement costs more than the rows it writes.
constexpr std::size_t ROWS_AT_ONCE = 64;

// The payee a row found fit to post teaches.
struct PayeeOfRow {
  std::string name;  // trimmed, '' for none
  std::int64_t category = 0;
};

// The statements every row reuses.
class RowWriter {
 public:
  explicit RowWriter(SQLite::Database& db)
      : poster_(db),
        active_(db, "SELECT 1 FROM accounts WHERE id = ? AND is_active = 1"),
        payee_(db, "INSERT OR IGNORE INTO payees (name) VALUES (?)"),
        payee_account_(db, "UPDATE payees SET default_account_id = ? WHERE name = ? AND default_account_id IS NULL"),
        group_begin_(db, "SAVEPOINT import_group"),
        group_release_(db, "RELEASE import_group"),
        group_undo_(db, "ROLLBACK TO import_group"),
        row_begin_(db, "SAVEPOINT import_row"),
        row_release_(db, "RELEASE import_row"),
        row_undo_(db, "ROLLBACK TO import_row"),
        payee_begin_(db, "SAVEPOINT import_payee"),
        payee_release_(db, "RELEASE import_payee"),
        payee_undo_(db, "ROLLBACK TO import_payee") {}

  // Asked once per account: no row of an import changes whether one is active.
  bool account_active(std::int64_t id) {
    if (const auto known = active_ids_.find(id); known != active_ids_.end()) return known->second;
    active_.reset();
    active_.bind(1, id);
    const bool active = active_.executeStep();
    active_.reset();
    active_ids_.emplace(id, active);
    return active;
  }

  // Posts the rows' entries and learns their payees; answers, per row, the
  // reason it failed ('' when it was imported). A full group is written in one
  // go inside a savepoint; when anything in it fails, the group is undone and
  // written row by row, so that each failed row is undone alone.
  std::vector<std::string> post_rows(const std::vector<Posting>& postings, const std::vector<PayeeOfRow>& payees) {
    if (postings.size() == ROWS_AT_ONCE) {
      run(group_begin_);
      try {
        poster_.post_all(postings);
        for (const PayeeOfRow& payee : payees) learn_payee(payee.name, payee.category);
        run(group_release_);
        return std::vector<std::string>(postings.size());
      } catch (const std::exception&) {
        run(group_undo_);
        run(group_release_);
      }
    }
    std::vector<std::string> failures;
    failures.reserve(postings.size());
    for (std::size_t i = 0; i < postings.size(); ++i) failures.push_back(post_row(postings[i], payees[i]));
    return failures;
  }

  // Creates the payee when new and gives it the category when it has no
  // default account; a failure here never stops the row. Once a name has
  // been learned it has a default account, so its later rows change nothing.
  void learn_payee(const std::string& name, std::int64_t category) {
    if (name.empty() || learned_.contains(name)) return;
    bool learned = true;
    run(payee_begin_);
    try {
      payee_.reset();
      payee_.bind(1, name);
      payee_.exec();
      payee_account_.reset();
      payee_account_.bind(1, category);
      payee_account_.bind(2, name);
      payee_account_.exec();
    } catch (const std::exception&) {
      payee_.tryReset();
      payee_account_.tryReset();
      run(payee_undo_);
      learned = false;
    }
    run(payee_release_);
    if (learned) learned_.insert(name);
  }

 private:
  // Posts one row and learns its payee inside the row's savepoint: on any
  // failure the row is undone alone and the reason answered.
  std::string post_row(const Posting& posting, const PayeeOfRow& payee) {
    run(row_begin_);
    try {
      poster_.post(posting);
      learn_payee(payee.name, payee.category);
      run(row_release_);
      return "";
    } catch (const std::exception& error) {
      run(row_undo_);
      run(row_release_);
      return failure_reason(error);
    }
  }

  // The savepoint statements are prepared once: a row's own costs little more.
  static void run(SQLite::Statement& statement) {
    statement.reset();
    statement.exec();
  }

  EntryPoster poster_;
  SQLite::Statement active_;
  SQLite::Statement payee_;
  SQLite::Statement payee_account_;
  SQLite::Statement group_begin_;
  SQLite::Statement group_release_;
  SQLite::Statement group_undo_;
  SQLite::Statement row_begin_;
  SQLite::Statement row_release_;
  SQLite::Statement row_undo_;
  SQLite::Statement payee_begin_;
  SQLite::Statement payee_release_;
  SQLite::Statement payee_undo_;
  std::unordered_set<std::string> learned_;
  std::unordered_map<std::int64_t, bool> active_ids_;
};

}  // namespace

ImportOutcome execute_import(SQLite::Database& db, const std::vector<ReviewedRow>& rows,
                             const std::map<std::string, NameDecision>& decisions,
                             const std::vector<StatementChoice>& statements) {
  ImportOutcome out;
  const std::map<std::string, std::int64_t> ids = resolve_names(db, decisions, out.errors);
  for (const StatementChoice& statement : statements) {
    if (const auto it = ids.find(statement.split); it != ids.end()) {
      remember_account(db, statement.key, statement.split, it->second);
    }
  }
  RowWriter writer(db);
  DuplicateFinder finder(db);
  int untagged = 0;

  std::vector<Posting> pending;
  std::vector<PayeeOfRow> pending_payees;
  // Writes the rows found fit so far; called before any other error is
  // recorded, so that the errors stay in row order.
  const auto flush = [&] {
    const std::vector<std::string> failures = writer.post_rows(pending, pending_payees);
    for (std::size_t i = 0; i < pending.size(); ++i) {
      const Posting& posting = pending[i];
      if (!failures[i].empty()) {
        keep_first(out.errors, "Row " + posting.date + " " + posting.description + ": " + failures[i], MAX_ERRORS);
        ++out.skipped;
        continue;
      }
      ++out.imported;
      untagged += posting.property_tag.empty();
    }
    pending.clear();
    pending_payees.clear();
  };

  const auto active = [&](std::int64_t id) { return writer.account_active(id); };
  for (const ReviewedRow& reviewed : rows) {
    const ImportRow& row = reviewed.row;
    const PlannedRow planned = plan_row(reviewed, ids, active);
    if (planned.step == PlannedRow::Step::refuse && !reviewed.left_out) {
      flush();
      keep_first(out.errors, planned.error, MAX_ERRORS);
    }
    if (planned.step != PlannedRow::Step::post) {
      ++out.skipped;
      out.left_out += reviewed.left_out;
      continue;
    }
    // A row the user left out is still counted, so the rows after it keep their fingerprints.
    const DuplicateCheck duplicate = finder.check(row, planned);
    if (reviewed.left_out) {
      ++out.skipped;
      ++out.left_out;
      continue;
    }
    std::optional<std::string> fp = duplicate.fp;
    if (duplicate.kind != DuplicateKind::none) {
      if (reviewed.approved_fp == fp) {
        fp.reset();  // the user confirmed it: a second movement of the same kind
      } else if (duplicate.kind == DuplicateKind::certain) {
        ++out.skipped_duplicates;
        keep_first(out.duplicate_details, duplicate_label(planned), MAX_DUPLICATE_DETAILS);
        continue;
      } else {
        if (out.heuristic_duplicates.size() < MAX_REVIEW_ROWS) {
          Json copy = *reviewed.sent;
          copy["_approved_fp"] = *fp;
          out.heuristic_duplicates.push_back(std::move(copy));
          out.heuristic_labels.push_back(duplicate_label(planned));
        }
        continue;
      }
    }
    const bool check = planned.check;
    const Cents amount = planned.amount;
    const PostingLine bank_line{
        .account_id = planned.bank, .debit = check ? 0 : amount, .credit = check ? amount : 0, .cleared = row.cleared};
    const PostingLine category_line{
        .account_id = planned.category, .debit = check ? amount : 0, .credit = check ? 0 : amount};
    Posting& posting = pending.emplace_back(Posting{.date = planned.date,
                                                    .description = planned.description,
                                                    .reference = row.num,
                                                    .property_tag = row.property,
                                                    .import_fp = std::move(fp),
                                                    .audit = std::nullopt});
    posting.lines = check ? std::vector{category_line, bank_line} : std::vector{bank_line, category_line};
    pending_payees.push_back({std::string(detail::trim(row.name)), planned.category});
    if (pending.size() == ROWS_AT_ONCE) flush();
  }
  flush();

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
          {"left_out", outcome.left_out},
          {"duplicate_details", outcome.duplicate_details},
          {"heuristic_duplicates", outcome.heuristic_duplicates},
          {"heuristic_labels", outcome.heuristic_labels},
          {"warnings", outcome.warnings},
          {"errors", outcome.errors}};
}

}  // namespace quilby
