#include "io/import_preview.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json_fields.h"
#include "io/account_guess.h"
#include "io/import_json_text.h"
#include "io/suggest.h"
#include "io/text_tools.h"
#include "ledger/accounts.h"

namespace quilby {
namespace {

Json account_json(const Account& a) {
  return {{"id", a.id}, {"code", a.code}, {"name", a.name}, {"type", a.type}};
}

Json matched(const Account* account, std::string type) {
  if (!account) return {{"matched_id", nullptr}, {"matched_name", nullptr}, {"suggested_type", std::move(type)}};
  return {{"matched_id", account->id},
          {"matched_name", account->code + " — " + account->name},
          {"suggested_type", std::move(type)}};
}

// The first account named so, ignoring case; else the first whose name holds
// the name or is held in it.
const Account* match_account(const std::vector<Account>& accounts, const std::vector<std::string>& lower_names,
                             const std::string& name) {
  const std::string wanted = detail::lower_text(name);
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (lower_names[i] == wanted) return &accounts[i];
  }
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    const std::string& have = lower_names[i];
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
std::pair<std::string, int> rows_text(SQLite::Database& db, const ImportRows& parsed) {
  const std::vector<HistoryRow> expense_history = history_rows(db, "expense");
  const std::vector<HistoryRow> income_history = history_rows(db, "income");
  std::unordered_map<std::string, std::optional<std::string>> known[2];  // by kind: income, expense
  std::string out = "[";
  out.reserve(parsed.rows.size() * 256);
  int suggested = 0;
  std::string text;
  for (const ImportRow& row : parsed.rows) {
    const bool check = row.type == "Check";
    text.assign(row.name).append(" ").append(row.memo);
    auto [at, fresh] = known[check].try_emplace(text);
    if (fresh) {
      if (const auto hit = suggest(text, check ? expense_history : income_history)) at->second = suggestion_members(*hit);
    }
    if (out.size() > 1) out += ',';
    append_import_row_json(out, row, at->second.value_or(""));
    suggested += at->second.has_value();
  }
  out += ']';
  return {std::move(out), suggested};
}

Json summary(const ImportRows& parsed, const std::string& format) {
  int checks = 0;
  int deposits = 0;
  std::set<std::string> properties;
  for (const ImportRow& row : parsed.rows) {
    checks += row.type == "Check";
    deposits += row.type == "Deposit";
    if (!row.property.empty()) properties.insert(row.property);
  }
  Json bad = Json::array();
  for (const BadRow& b : parsed.bad) bad.push_back({{"line", b.line}, {"reason", b.reason}});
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
          {"possible_deposits", parsed.possible_deposits}};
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
  return "No transactions found. Check that the file matches the CSV layout: Type, Date, Num, Name, Memo, Account, "
         "Clr, Amount.";
}

std::string import_preview(SQLite::Database& db, const ImportRows& parsed, const PreviewSource& source) {
  std::set<std::string> names;
  for (const ImportRow& row : parsed.rows) {
    if (!row.account.empty()) names.insert(row.account);
    if (!row.split.empty()) names.insert(row.split);
  }
  const std::vector<Account> accounts = list_accounts(db);
  std::vector<std::string> lower_names;
  lower_names.reserve(accounts.size());
  for (const Account& a : accounts) lower_names.push_back(detail::lower_text(a.name));

  const bool mapped = source.format == "mapped";
  const Account* file_account = nullptr;
  if (mapped && source.column_map) {
    if (const auto id = whole_number(source.column_map->value("account_id", Json()))) {
      const auto it = std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.id == *id; });
      if (it != accounts.end()) file_account = &*it;
    }
  }
  const std::string file_label = parsed.rows.front().split;
  const std::map<std::string, bool> deposits = mapped ? mapped_category_deposits(parsed) : std::map<std::string, bool>{};

  Json suggestions = Json::object();
  for (const std::string& name : names) {
    if (file_account && name == file_label) {
      suggestions[name] = matched(file_account, file_account->type);
      continue;
    }
    std::string type = guess_acct_type(name);
    if (const auto category = deposits.find(name); category != deposits.end()) {
      type = category->second ? "income" : "expense";
    }
    suggestions[name] = matched(match_account(accounts, lower_names, name), std::move(type));
  }

  auto [rows, suggested] = rows_text(db, parsed);
  Json bkp_accounts = Json::array();
  for (const Account& a : accounts) bkp_accounts.push_back(account_json(a));
  const Json mapping_name = source.mapping_name ? Json(*source.mapping_name) : Json(nullptr);
  const Json column_map = source.column_map ? *source.column_map : Json(nullptr);
  // The layout is part of the summary; the screens read it beside it as well.
  Json summarized = summary(parsed, source.format);
  summarized["mapping_name"] = mapping_name;
  summarized["column_map"] = column_map;
  const Json rest = {{"qb_names", names},
                     {"suggestions", std::move(suggestions)},
                     {"suggested_count", suggested},
                     {"bkp_accounts", std::move(bkp_accounts)},
                     {"summary", std::move(summarized)},
                     {"mapping_name", mapping_name},
                     {"column_map", column_map}};
  // The rows go first, then the members of `rest`, whose text follows its opening brace.
  std::string out = "{\"rows\":" + std::move(rows) + ",";
  out += std::string_view(rest.dump(-1, ' ', false, Json::error_handler_t::replace)).substr(1);
  return out;
}

}  // namespace quilby
