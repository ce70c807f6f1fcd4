/*
 * Lists one account's ledger lines over a period and nets them into a total, either as a whole
 * AccountDetail that becomes JSON or as JSON text handed out in parts. Both ways read rows through
 * read_line and build objects through line_json, so column positions and member names have to stay
 * the same for the two. Amounts are summed as debits less credits, and the account's sign is
 * applied once, to the finished sum. AccountDetailParts carries its sign, net and place in the
 * runs from one call of next to the following one, so one object serves one answer and is called
 * until it returns false.
 */
#include "statements/account_detail.h"

#include <utility>

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "ledger/accounts.h"
#include "base/refusal.h"
#include "ledger/month_totals.h"
#include "ledger/line_segment.h"
#include "statements/detail_walk.h"

namespace quilby {

namespace {

// Fixed texts only; the values are bound.
std::string lines_sql(bool by_property, DetailWalk walk) {
  // read_line takes these columns by position: texts at 0 to 3, debit at 4, credit at 5, memo at
  // 6. A column added or moved here has to move there too, and in the select list that next writes
  // for a run.
  return std::string(
             "SELECT t.date, t.description, t.reference, ") + LINE_SEGMENT_SQL +
         ", COALESCE(l.debit, 0), COALESCE(l.credit, 0), l.memo" +
         detail_lines_from(walk, by_property) + DETAIL_ORDER;
}

// All of the account's lines are wanted.
DetailWalk walk_for_all(SQLite::Database& db, std::int64_t account_id, const EntryFilter& period) {
  // The count takes no account of the period. It stands both for the lines the account has and for
  // the lines to be read, as no LIMIT cuts this query short.
  const std::int64_t count = account_lines(db, account_id);
  return cheaper_walk(db, period, count, count);
}

// A NULL text becomes an empty string, so the JSON shows "" and not null.
std::string text(const SQLite::Column& column) { return column.isNull() ? std::string() : column.getString(); }

// A row of lines_sql.
DetailLine read_line(SQLite::Statement& lines) {
  // The amounts need no NULL check here because the SQL has already turned a missing debit or
  // credit into 0.
  return {text(lines.getColumn(0)), text(lines.getColumn(1)), text(lines.getColumn(2)), text(lines.getColumn(3)),
          lines.getColumn(4).getInt64(), lines.getColumn(5).getInt64(), text(lines.getColumn(6))};
}

struct AccountHead {
  std::string code, name, type;
};

// 404 "Account not found" when the id names no account.
AccountHead account_head(SQLite::Database& db, std::int64_t account_id) {
  SQLite::Statement account(db, "SELECT code, name, type FROM accounts WHERE id = ?");
  account.bind(1, account_id);
  if (!account.executeStep()) throw not_found("Account not found");
  return {account.getColumn(0).getString(), account.getColumn(1).getString(), account.getColumn(2).getString()};
}

// A busy account lists tens of thousands of lines: each row is built member
// by member with its texts moved in, which is several times faster than an
// initialiser list of pairs copying them.
Json line_json(DetailLine&& line) {
  Json row(Json::value_t::object);
  Json::object_t& members = row.get_ref<Json::object_t&>();
  // Seven is the number of emplace calls below. A wrong number would cost a reallocation, not a
  // wrong answer.
  members.reserve(7);
  members.emplace("date", std::move(line.date));
  members.emplace("description", std::move(line.description));
  members.emplace("reference", std::move(line.reference));
  members.emplace("property_tag", std::move(line.property_tag));
  members.emplace("debit", from_cents(line.debit));
  members.emplace("credit", from_cents(line.credit));
  members.emplace("memo", std::move(line.memo));
  return row;
}

}  // namespace

bool AccountDetail::credit_normal() const { return normal_sign(type) < 0; }

AccountDetail account_detail(SQLite::Database& db, std::int64_t account_id, const EntryFilter& period) {
  // Looked up first, so that an unknown account is refused before the lines are queried.
  AccountHead head = account_head(db, account_id);
  AccountDetail report{account_id, std::move(head.code), std::move(head.name), std::move(head.type), period, {}, 0};

  SQLite::Statement lines(db, lines_sql(!period.property.empty(), walk_for_all(db, account_id, period)));
  bind_period(lines, account_id, period);
  Cents net = 0;
  while (lines.executeStep()) {
    DetailLine line = read_line(lines);
    // A debit of 12000 and then a credit of 4500 leave net at 7500. The sign waits until after the
    // loop, so a credit-normal account ends at -7500.
    net = add_cents(net, subtract_cents(line.debit, line.credit));
    report.lines.push_back(std::move(line));
  }
  report.total = scale_cents(net, normal_sign(report.type));
  return report;
}

Json account_detail_json(AccountDetail report) {
  Json lines(Json::value_t::array);
  Json::array_t& rows = lines.get_ref<Json::array_t&>();
  rows.reserve(report.lines.size());
  // Each line's texts are moved out, which leaves the entries of report.lines hollow. Nothing
  // below reads them again.
  for (DetailLine& line : report.lines) rows.push_back(line_json(std::move(line)));
  return {{"account_id", report.account_id},
          {"code", report.code},
          {"name", report.name},
          {"type", report.type},
          {"credit_normal", report.credit_normal()},
          {"start", report.period.start},
          {"end", report.period.end},
          {"property", report.period.property},
          {"lines", std::move(lines)},
          {"total", from_cents(report.total)}};
}


// Does no database work. The account is looked up in the first call of next, inside the
// transaction of that call.
AccountDetailParts::AccountDetailParts(std::int64_t account_id, EntryFilter period, PartSizes sizes)
    : account_id_(account_id), period_(std::move(period)), sizes_(sizes) {}

bool AccountDetailParts::next(SQLite::Database& db, std::string& out) {
  const bool by_property = !period_.property.empty();
  // Empty until one of the branches below builds the statement, as the SQL differs between a whole
  // answer and a run.
  std::optional<SQLite::Statement> lines;
  bool more = false;
  if (!started_) {
    started_ = true;
    const AccountHead head = account_head(db, account_id_);
    sign_ = normal_sign(head.type);
    // Leaves the object and its "lines" array open, and the last call closes both. The members
    // stand in the order account_detail_json gives them, so both forms read alike.
    out += open_array_member({{"account_id", account_id_},
                              {"code", head.code},
                              {"name", head.name},
                              {"type", head.type},
                              {"credit_normal", sign_ < 0},
                              {"start", period_.start},
                              {"end", period_.end},
                              {"property", period_.property}},
                             "lines");
    // An account with exactly whole_up_to lines still comes whole; one more line and it is cut
    // into runs. Once set, runs_ stays set, which is how later calls know to go on with the next
    // run.
    if (account_lines(db, account_id_) > sizes_.whole_up_to) {
      runs_.emplace(period_.start, period_.end, sizes_.entries_per_part);
    } else {
      // Here more stays false, so this same call also writes the total and ends the text.
      lines.emplace(db, lines_sql(by_property, walk_for_all(db, account_id_, period_)));
    }
  }
  if (runs_) {
    // Has to come before the SQL is built, as condition() and bind() below depend on the run
    // chosen here.
    more = runs_->next(db);
    lines.emplace(db, std::string("SELECT t.date, t.description, t.reference, t.property_tag, COALESCE(l.debit, 0), "
                                  "COALESCE(l.credit, 0), l.memo") +
                          detail_lines_in_runs(by_property) + runs_->condition() + DETAIL_ORDER);
    runs_->bind(*lines);
    lines->bind(1, account_id_);
    // Slot 4 is bound only when the SQL was built with the property condition. The run's own
    // bounds are left to runs_.
    if (by_property) lines->bind(4, period_.property);
  } else {
    bind_period(*lines, account_id_, period_);
  }
  while (lines->executeStep()) {
    DetailLine line = read_line(*lines);
    net_ = add_cents(net_, subtract_cents(line.debit, line.credit));
    items_.append(out, line_json(std::move(line)));
  }
  // The total goes out with the last part, when net_ has taken in the lines of all the parts.
  // Parts netting 300 and -120 cents under a sign of -1 give a total of -180 cents.
  if (!more) out += "],\"total\":" + json_text(from_cents(scale_cents(net_, sign_))) + "}";
  return more;
}

}  // namespace quilby
