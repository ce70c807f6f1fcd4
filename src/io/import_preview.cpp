#include "io/import_preview.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "io/account_guess.h"
#include "io/suggest.h"
#include "io/text_tools.h"
#include "ledger/accounts.h"
#include "ledger/body_fields.h"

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

// Money-in categories of a mapped file become income, the others expense.
std::string mapped_category_type(const ImportRows& parsed, const std::string& name) {
  bool category = false;
  for (const ImportRow& row : parsed.rows) {
    if (row.account != name) continue;
    category = true;
    if (row.type != "Deposit") return "expense";
  }
  return category ? "income" : guess_acct_type(name);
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

Json import_preview(SQLite::Database& db, const ImportRows& parsed, const PreviewSource& source) {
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

  Json suggestions = Json::object();
  for (const std::string& name : names) {
    if (file_account && name == file_label) {
      suggestions[name] = matched(file_account, file_account->type);
      continue;
    }
    suggestions[name] = matched(match_account(accounts, lower_names, name),
                                mapped ? mapped_category_type(parsed, name) : guess_acct_type(name));
  }

  const std::vector<HistoryRow> expense_history = history_rows(db, "expense");
  const std::vector<HistoryRow> income_history = history_rows(db, "income");
  // A bank's descriptions repeat from month to month: each text is matched once.
  std::map<std::pair<bool, std::string>, std::optional<Suggestion>> known;
  Json rows = Json::array();
  int suggested = 0;
  for (const ImportRow& row : parsed.rows) {
    Json out = import_row_json(row);
    const bool check = row.type == "Check";
    auto [at, fresh] = known.try_emplace({check, row.name + " " + row.memo});
    if (fresh) at->second = suggest(at->first.second, check ? expense_history : income_history);
    const std::optional<Suggestion>& hit = at->second;
    if (hit) {
      ++suggested;
      out["suggested_account_id"] = hit->account_id;
      out["suggested_property"] = hit->property_tag;
      out["suggest_matches"] = hit->matches;
    }
    rows.push_back(std::move(out));
  }

  Json bkp_accounts = Json::array();
  for (const Account& a : accounts) bkp_accounts.push_back(account_json(a));
  return {{"rows", std::move(rows)},
          {"qb_names", names},
          {"suggestions", std::move(suggestions)},
          {"suggested_count", suggested},
          {"bkp_accounts", std::move(bkp_accounts)},
          {"summary", summary(parsed, source.format)},
          {"mapping_name", source.mapping_name ? Json(*source.mapping_name) : Json(nullptr)},
          {"column_map", source.column_map ? *source.column_map : Json(nullptr)}};
}

}  // namespace quilby
