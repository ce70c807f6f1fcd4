/*
 * Builds the answer the preview screen shows for a parsed file, as JSON text. Each account name in
 * the rows first gets a proposed account; those proposals then decide how every row would be
 * booked, which in turn decides its duplicate mark. The rows are written straight to text with
 * their category suggestion and mark, while the smaller members go through a Json document that is
 * joined on at the end. The order matters: marks and statements read the finished suggestions, and
 * the marks are matched to the rows by index.
 */
#include "io/import_preview.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json_fields.h"
#include "io/account_guess.h"
#include "io/import_duplicates.h"
#include "io/import_json_text.h"
#include "io/statement_accounts.h"
#include "io/suggest.h"
#include "io/text_tools.h"
#include "ledger/accounts.h"

namespace quilby {
namespace {

Json account_json(const Account& a) {
  return {{"id", a.id}, {"code", a.code}, {"name", a.name}, {"type", a.type}};
}

// All four members are present even without an account, since duplicate_marks and statements_json
// read them unasked. Without one, `remembered` is false whatever was passed.
Json matched(const Account* account, std::string type, bool remembered = false) {
  if (!account) {
    return {
        {"matched_id", nullptr}, {"matched_name", nullptr}, {"suggested_type", std::move(type)}, {"remembered", false}};
  }
  return {{"matched_id", account->id},
          {"matched_name", account->code + " — " + account->name},
          {"suggested_type", std::move(type)},
          {"remembered", remembered}};
}

// The result points into `accounts`, so that vector must not change while it is used. Null covers
// both no id and an id that is not in the list.
const Account* account_by_id(const std::vector<Account>& accounts, std::optional<std::int64_t> id) {
  if (!id) return nullptr;
  const auto it = std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.id == *id; });
  return it == accounts.end() ? nullptr : &*it;
}

// One account of the file that rows are booked against: an OFX statement,
// or the account a CSV or QIF file names.
struct FileStatement {
  // The label its rows carry in `split`, and also its name among the suggestions.
  std::string split;
  std::string key;  // '' when it cannot be remembered
  std::string currency;
  std::string acct_type;
  int rows = 0;
};

// `at` maps a label to its place in `out`. Statements the parser listed come first and keep their
// currency and type; a `split` found only in the rows is added with a file key and neither of
// those. When two listed statements share a label, the first one stands.
std::vector<FileStatement> file_statements(const ImportRows& parsed, const PreviewSource& source) {
  std::vector<FileStatement> out;
  std::map<std::string, std::size_t> at;
  for (const StatementAccount& s : parsed.statements) {
    if (at.try_emplace(s.label, out.size()).second) {
      out.push_back({s.label, ofx_statement_key(s), s.currency, s.acct_type});
    }
  }
  for (const ImportRow& row : parsed.rows) {
    if (row.split.empty()) continue;  // no account to book it to, so none to choose
    const auto [it, fresh] = at.try_emplace(row.split, out.size());
    if (fresh) out.push_back({row.split, file_account_key(source.format, source.header_key, row.split), "", ""});
    ++out[it->second].rows;
  }
  // Drops listed statements that no row belongs to. This shifts the places held in `at`, so it
  // must come after the counting.
  std::erase_if(out, [](const FileStatement& s) { return s.rows == 0; });
  return out;
}

// The lookup by `split` throws if the name is missing. It is there because file_statements keeps
// only labels found on rows, and import_preview makes a suggestion for each of those.
Json statements_json(const std::vector<FileStatement>& statements, const Json& suggestions) {
  Json out = Json::array();
  for (const FileStatement& s : statements) {
    out.push_back({{"split", s.split},
                   {"key", s.key.empty() ? Json(nullptr) : Json(s.key)},
                   {"currency", s.currency.empty() ? Json(nullptr) : Json(s.currency)},
                   {"account_type", s.acct_type.empty() ? Json(nullptr) : Json(s.acct_type)},
                   {"rows", s.rows},
                   {"remembered", suggestions.at(s.split).at("remembered")}});
  }
  return out;
}

// Each row's mark, with the accounts as proposed: the import's own rules,
// a new account standing as one no entry is booked to yet.
std::vector<DuplicateCheck> duplicate_marks(SQLite::Database& db, const ImportRows& parsed, const Json& suggestions) {
  std::map<std::string, std::int64_t> ids;
  for (const auto& [name, s] : suggestions.items())
    ids[name] = s["matched_id"].is_null() ? 0 : s["matched_id"].get<std::int64_t>();
  DuplicateFinder finder(db);
  // One mark for each row, at the same index, as rows_text expects. A row that plan_row would not
  // post keeps the default mark.
  std::vector<DuplicateCheck> marks(parsed.rows.size());
  const auto active = [](std::int64_t) { return false; };  // no row has a category of its own yet
  for (std::size_t i = 0; i < parsed.rows.size(); ++i) {
    const PlannedRow planned = plan_row(parsed.rows[i], std::nullopt, std::nullopt, ids, active);
    if (planned.step == PlannedRow::Step::post) marks[i] = finder.check(parsed.rows[i], planned);
  }
  return marks;
}

// Starts with a comma because it is added after a row's other members. The texts go between the
// quotes unescaped, so they must hold no character that JSON escapes.
std::string mark_members(const DuplicateCheck& mark) {
  const char* kind = duplicate_kind_text(mark.kind);
  if (!kind) return "";
  return std::string(",\"duplicate\":\"") + kind + "\",\"duplicate_fp\":\"" + mark.fp + "\"";
}

// The first account named so, ignoring case; else the first whose name holds
// the name or is held in it.
const Account* match_account(const std::vector<Account>& accounts, const std::vector<std::string>& lower_names,
                             const std::string& name) {
  const std::string wanted = detail::lower_text(name);
  // A full pass for equal names comes first, so "rent" finds an account "Rent" even when "Rent
  // Income" stands before it in the list.
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (lower_names[i] == wanted) return &accounts[i];
  }
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    const std::string& have = lower_names[i];
    // Works both ways: "office supplies" finds "Supplies", and "supplies" finds "Office Supplies".
    // An empty name would match the first account, but import_preview collects none.
    if (have.find(wanted) != std::string::npos || wanted.find(have) != std::string::npos) return &accounts[i];
  }
  return nullptr;
}

// Money-in categories of a mapped file become income, the others expense:
// for each category, whether all its rows are deposits.
std::map<std::string, bool> mapped_category_deposits(const ImportRows& parsed) {
  std::map<std::string, bool> deposits;
  for (const ImportRow& row : parsed.rows) {
    const auto [at, fresh] = deposits.try_emplace(row.account, true);
    // Starts true and stays false after the first row of another type: a category with nine
    // deposits and one check is proposed as expense.
    at->second = at->second && row.type == "Deposit";
  }
  return deposits;
}

// The members a suggestion adds to its row, written once per distinct text.
std::string suggestion_members(const Suggestion& hit) {
  std::string out = ",\"suggested_account_id\":" + std::to_string(hit.account_id) + ",\"suggested_property\":";
  append_json_string(out, hit.property_tag);
  return out + ",\"suggest_matches\":" + std::to_string(hit.matches);
}

// The rows with their suggestions as JSON array text, and how many got one.
// A bank's descriptions repeat from month to month: each text is matched once.
std::pair<std::string, int> rows_text(SQLite::Database& db, const ImportRows& parsed,
                                      const std::vector<DuplicateCheck>& marks) {
  const std::vector<HistoryRow> expense_history = history_rows(db, "expense");
  const std::vector<HistoryRow> income_history = history_rows(db, "income");
  // Indexed by `check`: 0 for rows matched against income history, 1 for checks. They are kept
  // apart because the same text can get a different suggestion from each history.
  std::unordered_map<std::string, std::optional<std::string>> known[2];  // by kind: income, expense
  std::string out = "[";
  out.reserve(parsed.rows.size() * 256);
  int suggested = 0;
  std::string text;
  for (std::size_t i = 0; i < parsed.rows.size(); ++i) {
    const ImportRow& row = parsed.rows[i];
    const bool check = row.type == "Check";
    text.assign(row.name).append(" ").append(row.memo);
    // Enters the text with no value yet, so a text without a suggestion is remembered as well and
    // not matched again.
    auto [at, fresh] = known[check].try_emplace(text);
    if (fresh) {
      if (const auto hit = suggest(text, check ? expense_history : income_history)) at->second = suggestion_members(*hit);
    }
    // `out` starts as "[", so a length above 1 means that a row has already been written.
    if (out.size() > 1) out += ',';
    append_import_row_json(out, row, at->second.value_or("") + mark_members(marks[i]));
    // Counts rows, not distinct texts: twelve rows sharing one suggested text add 12.
    suggested += at->second.has_value();
  }
  out += ']';
  return {std::move(out), suggested};
}

Json summary(const ImportRows& parsed, const std::string& format, const std::vector<DuplicateCheck>& marks) {
  int checks = 0;
  int deposits = 0;
  std::set<std::string> properties;
  for (const ImportRow& row : parsed.rows) {
    checks += row.type == "Check";
    deposits += row.type == "Deposit";
    if (!row.property.empty()) properties.insert(row.property);
  }
  const auto marked = [&](DuplicateKind kind) {
    return std::count_if(marks.begin(), marks.end(), [&](const DuplicateCheck& m) { return m.kind == kind; });
  };
  Json bad = Json::array();
  for (const BadRow& b : parsed.bad) bad.push_back({{"line", b.line}, {"reason", b.reason}});
  // The date order and its doubt are reported only for QIF; the other formats get null and false.
  const bool qif = format == "qif";
  return {{"total", parsed.rows.size()},
          {"checks", checks},
          {"deposits", deposits},
          {"skipped_other_type", parsed.skipped_other_type},
          {"skipped_uncleared", parsed.skipped_uncleared},
          {"skipped_split", parsed.skipped_split},
          {"properties", properties},
          {"source_format", format},
          {"date_format", qif ? Json(parsed.date_format) : Json(nullptr)},
          {"date_ambiguous", qif && parsed.date_ambiguous},
          {"bad_rows", std::move(bad)},
          {"possible_deposits", parsed.possible_deposits},
          {"duplicates", marked(DuplicateKind::certain)},
          {"possible_duplicates", marked(DuplicateKind::possible)}};
}

}  // namespace

std::string no_rows_message(const std::string& format) {
  if (format == "qif") {
    return "No transactions found in the QIF file. Only bank, credit-card, and cash account types are imported "
           "(investment QIF is not supported).";
  }
  if (format == "ofx") {
    return "No transactions found in the OFX/QFX/QBO file. Make sure it is a bank or credit-card statement "
           "download containing transaction (STMTTRN) records.";
  }
  // Every format other than "qif" and "ofx" gets the CSV wording.
  return "No transactions found. Check that the file matches the CSV layout: Type, Date, Num, Name, Memo, Account, "
         "Clr, Amount.";
}

std::string import_preview(SQLite::Database& db, const ImportRows& parsed, const PreviewSource& source) {
  // A name used both as category and as `split` appears once and gets a single suggestion.
  std::set<std::string> names;
  for (const ImportRow& row : parsed.rows) {
    if (!row.account.empty()) names.insert(row.account);
    if (!row.split.empty()) names.insert(row.split);
  }
  // `file_account` and `remembered` point into this list, so it must stay unchanged until the
  // suggestions are made.
  const std::vector<Account> accounts = list_accounts(db);
  std::vector<std::string> lower_names;
  lower_names.reserve(accounts.size());
  for (const Account& a : accounts) lower_names.push_back(detail::lower_text(a.name));

  const bool mapped = source.format == "mapped";
  const Account* file_account = nullptr;
  if (mapped && source.column_map)
    file_account = account_by_id(accounts, whole_number(source.column_map->value("account_id", Json())));
  // Needs at least one row; front() on an empty list is undefined.
  const std::string file_label = parsed.rows.front().split;
  const std::map<std::string, bool> deposits = mapped ? mapped_category_deposits(parsed) : std::map<std::string, bool>{};

  const std::vector<FileStatement> statements = file_statements(parsed, source);
  std::vector<std::string> keys;
  for (const FileStatement& s : statements) keys.push_back(s.key);
  const std::map<std::string, std::int64_t> remembered_ids = remembered_accounts(db, keys);
  std::map<std::string, const Account*> remembered;  // by statement; null: none
  for (const FileStatement& s : statements) {
    const auto it = remembered_ids.find(s.key);
    // An entry here marks the name as a statement. Its pointer is null when nothing is remembered
    // or the remembered account is no longer in the list.
    remembered[s.split] = it == remembered_ids.end() ? nullptr : account_by_id(accounts, it->second);
  }

  // For a statement: the user's choice so far, else the layout's account,
  // else the one it was booked to last time; then the match by name.
  Json suggestions = Json::object();
  for (const std::string& name : names) {
    std::string type = guess_acct_type(name);
    const auto statement = remembered.find(name);
    const auto choice = source.chosen.find(name);
    // A choice counts only for a statement; one given for a plain category name is passed over.
    if (statement != remembered.end() && choice != source.chosen.end()) {
      const Account* account = account_by_id(accounts, choice->second);
      // A chosen id that is not in the list gives no match and does not fall back to the
      // remembered account. The test of `account` keeps two null pointers from counting as
      // remembered.
      suggestions[name] = matched(account, account ? account->type : type, account && account == statement->second);
      continue;
    }
    if (file_account && name == file_label) {
      suggestions[name] = matched(file_account, file_account->type);
      continue;
    }
    if (statement != remembered.end() && statement->second) {
      suggestions[name] = matched(statement->second, statement->second->type, true);
      continue;
    }
    // `deposits` is filled only for mapped files, where the direction of the money overrides the
    // type guessed from the name.
    if (const auto category = deposits.find(name); category != deposits.end()) {
      type = category->second ? "income" : "expense";
    }
    suggestions[name] = matched(match_account(accounts, lower_names, name), std::move(type));
  }

  // Must come after the loop, since a row's plan depends on the accounts proposed for its names.
  const std::vector<DuplicateCheck> marks = duplicate_marks(db, parsed, suggestions);
  auto [rows, suggested] = rows_text(db, parsed, marks);
  Json bkp_accounts = Json::array();
  for (const Account& a : accounts) bkp_accounts.push_back(account_json(a));
  const Json mapping_name = source.mapping_name ? Json(*source.mapping_name) : Json(nullptr);
  const Json column_map = source.column_map ? *source.column_map : Json(nullptr);
  // The layout is part of the summary; the screens read it beside it as well.
  Json summarized = summary(parsed, source.format, marks);
  summarized["mapping_name"] = mapping_name;
  summarized["column_map"] = column_map;
  // Built before `suggestions` is moved into `rest` below, because it reads them.
  Json statement_list = statements_json(statements, suggestions);
  const Json rest = {{"qb_names", names},
                     {"suggestions", std::move(suggestions)},
                     {"suggested_count", suggested},
                     {"bkp_accounts", std::move(bkp_accounts)},
                     {"summary", std::move(summarized)},
                     {"mapping_name", mapping_name},
                     {"column_map", column_map},
                     {"statements", std::move(statement_list)}};
  // The rows go first, then the members of `rest`, whose text follows its opening brace.
  std::string out = "{\"rows\":" + std::move(rows) + ",";
  // Cutting the opening brace turns {"a":1} into "a":1}, whose last brace closes the whole answer.
  // The view is copied within this statement, while the dumped string still exists. Invalid UTF-8
  // is replaced instead of making the dump throw.
  out += std::string_view(rest.dump(-1, ' ', false, Json::error_handler_t::replace)).substr(1);
  return out;
}

}  // namespace quilby
