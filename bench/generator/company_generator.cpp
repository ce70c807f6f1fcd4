/*
 * Turns a seeded stream of random numbers into balanced postings and feeds them to the ledger in
 * date order. make_chart resolves account codes to ids, EntryMaker draws what each posting is
 * about and lets its last line balance it, and generate_company decides the dates and stops at the
 * exact count. Properties and accounts are therefore set up before the first posting refers to
 * them. write_ledger_journal works apart from the generator: it reads accounts and entries back
 * from the database, so it writes whatever books are there.
 */
#include "company_generator.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <unordered_map>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/money.h"
#include "ledger/accounts.h"
#include "ledger/posting.h"
#include "ledger/properties.h"

namespace quilby {

namespace {

namespace chrono = std::chrono;

// Used both to register the properties and to draw the tags, so each tag that is drawn names a
// registered property.
constexpr std::array<const char*, 5> PROPERTIES{"Maple Street Duplex", "Oak Avenue House", "Harbor View Lofts",
                                                "Pine Court 3B", "Cedar Ridge Cabin"};
constexpr std::array<const char*, 8> TENANTS{"J. Alvarez", "M. Chen",   "R. Okafor", "S. Lindqvist",
                                             "P. Novak",   "A. Haddad", "K. Brown",  "T. Ito"};
constexpr std::array<const char*, 12> MONTHS{"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};

// Account ids looked up once, so drawing an entry needs no query. make_chart fills the fields by
// position: reordering them without reordering its list would silently post to the wrong accounts.
struct Chart {
  std::int64_t checking, savings, card, mortgage, equity, draw, rent, late_fees, interest;
  std::vector<std::int64_t> expenses;
};

// Throws when the code is missing, so a changed default chart stops the run before any entry is
// posted.
std::int64_t id_of(SQLite::Database& db, const std::string& code) {
  SQLite::Statement query(db, "SELECT id FROM accounts WHERE code = ?");
  query.bind(1, code);
  if (!query.executeStep()) throw std::runtime_error("no account " + code);
  return query.getColumn(0).getInt64();
}

Chart make_chart(SQLite::Database& db) {
  // These accounts are added before the lookups below, which need them. The other codes looked up
  // must already be in the database.
  for (const auto& [code, name, type] : {std::array<std::string, 3>{"4500", "Rental Income", "income"},
                                         {"4510", "Late Fees", "income"},
                                         {"6400", "Repairs & Maintenance", "expense"},
                                         {"6410", "Property Taxes", "expense"},
                                         {"6420", "Cleaning & Landscaping", "expense"}}) {
    AccountInput input;
    input.code = code;
    input.name = name;
    input.type = type;
    create_account(db, input);
  }
  Chart chart{id_of(db, "1000"), id_of(db, "1010"), id_of(db, "2100"), id_of(db, "2600"), id_of(db, "3000"),
              id_of(db, "3100"), id_of(db, "4500"), id_of(db, "4510"), id_of(db, "6150"), {}};
  // The accounts an expense is drawn from, with equal chances. Mortgage interest, 6150, is left
  // out because only mortgage payments post to it.
  for (const char* code : {"6010", "6020", "6030", "6040", "6080", "6300", "6400", "6410", "6420"}) {
    chart.expenses.push_back(id_of(db, code));
  }
  return chart;
}

// Zero-padded, so that month_name and the journal writer can rely on fixed positions: the month at
// 5 and the separators at 4 and 7.
std::string iso(chrono::sys_days day) {
  const chrono::year_month_day ymd(day);
  char text[32];  // room for any year the type can hold
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

chrono::sys_days parse_day(const std::string& iso_date) {
  const chrono::year_month_day ymd(chrono::year(std::stoi(iso_date.substr(0, 4))),
                                   chrono::month(static_cast<unsigned>(std::stoi(iso_date.substr(5, 2)))),
                                   chrono::day(static_cast<unsigned>(std::stoi(iso_date.substr(8, 2)))));
  // Catches numbers that form no real day, such as 2025-02-30; text that is not a number has
  // already made std::stoi throw.
  if (!ymd.ok()) throw std::invalid_argument("not a date: " + iso_date);
  return ymd;
}

PostingLine debit(std::int64_t account, Cents amount) { return {account, amount, 0, "", false}; }
PostingLine credit(std::int64_t account, Cents amount) { return {account, 0, amount, "", false}; }

// Draws the next entries of the company; a batch of rent deposits yields several.
class EntryMaker {
 public:
  EntryMaker(const Chart& chart, unsigned seed) : chart_(chart), random_(seed) {}

  // One draw from 0 to 99 picks the kind, and the gap between two limits is its chance in percent:
  // 12 for a rent batch, 28 for a single rent, 22 for a card purchase, down to 1 for a late fee.
  // room is how many entries may still be posted.
  std::vector<Posting> next(const std::string& date, std::int64_t room) {
    const int kind = pick(100);
    // A batch has 3 to 6 members, cut to the room left: a draw of 6 with room for 4 gives 4. With
    // room below 3 the draw falls through to a single rent.
    if (kind < 12 && room >= 3) return rent_batch(date, std::min<std::int64_t>(room, 3 + pick(4)));
    if (kind < 40) return {rent(date, std::nullopt)};
    if (kind < 62) return {expense(date, chart_.card, "")};
    if (kind < 80) return {expense(date, chart_.checking, std::to_string(1000 + checks_++))};
    // The zero credit only names the account; entry() puts in the amount.
    if (kind < 86) return {entry(date, "Card payment", "", {debit(chart_.card, amount(20000, 400000)),
                                                            credit(chart_.checking, 0)})};
    if (kind < 94) return {mortgage(date)};
    if (kind < 97) return {entry(date, "Transfer to savings", "", {debit(chart_.savings, amount(50000, 500000)),
                                                                   credit(chart_.checking, 0)})};
    if (kind < 99) return {entry(date, "Owner's draw", "", {debit(chart_.draw, amount(100000, 300000)),
                                                            credit(chart_.checking, 0)})};
    return {entry(date, "Late fee", property(), {debit(chart_.checking, amount(2500, 10000)),
                                                 credit(chart_.late_fees, 0)})};
  }

  Posting opening(const std::string& date) {
    return entry(date, "Opening balance", "", {debit(chart_.checking, 5000000), credit(chart_.equity, 0)});
  }

 private:
  // Gives 0 to below - 1, so below must be positive.
  int pick(int below) { return static_cast<int>(random_() % static_cast<unsigned>(below)); }
  // low can be drawn but high cannot: amount(2500, 10000) gives 2500 to 9999 cents.
  Cents amount(Cents low, Cents high) { return low + static_cast<Cents>(random_() % static_cast<unsigned>(high - low)); }
  std::string property() { return PROPERTIES[static_cast<std::size_t>(pick(PROPERTIES.size()))]; }
  std::string month_name(const std::string& date) { return MONTHS[static_cast<std::size_t>(std::stoi(date.substr(5, 2)) - 1)]; }

  // The last line takes whatever balances the others.
  static Posting entry(const std::string& date, std::string description, std::string tag,
                       std::vector<PostingLine> lines) {
    Cents debits = 0;
    // Sums all lines but the last, whose own amount is ignored. A mortgage payment with debits of
    // 50000 and 40000 gets a last line crediting 90000; a negative sum would make it a debit
    // instead. lines must not be empty.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) debits += lines[i].debit - lines[i].credit;
    lines.back() = debits >= 0 ? credit(lines.back().account_id, debits) : debit(lines.back().account_id, -debits);
    Posting posting;
    posting.date = date;
    posting.description = std::move(description);
    posting.property_tag = std::move(tag);
    posting.lines = std::move(lines);
    return posting;
  }

  Posting rent(const std::string& date, const std::optional<std::string>& batch) {
    const std::string tenant = TENANTS[static_cast<std::size_t>(pick(TENANTS.size()))];
    Posting posting = entry(date, tenant + " — rent " + month_name(date), property(),
                            {debit(chart_.checking, amount(85000, 260000)), credit(chart_.rent, 0)});
    posting.batch_id = batch;
    return posting;
  }

  std::vector<Posting> rent_batch(const std::string& date, std::int64_t members) {
    const std::string batch = "deposit-" + std::to_string(++batches_);
    std::vector<Posting> postings;
    // Each member draws its own tenant, property and amount, so a tenant can appear twice; only
    // the date and the batch id are shared.
    for (std::int64_t i = 0; i < members; ++i) postings.push_back(rent(date, batch));
    return postings;
  }

  Posting expense(const std::string& date, std::int64_t paid_from, std::string reference) {
    const std::int64_t account = chart_.expenses[static_cast<std::size_t>(pick(static_cast<int>(chart_.expenses.size())))];
    // About one expense in four carries no property tag.
    Posting posting = entry(date, paid_from == chart_.card ? "Card purchase" : "Check payment",
                            pick(4) == 0 ? "" : property(), {debit(account, amount(1500, 150000)), credit(paid_from, 0)});
    posting.reference = std::move(reference);
    return posting;
  }

  Posting mortgage(const std::string& date) {
    return entry(date, "Mortgage payment", property(),
                 {debit(chart_.interest, amount(40000, 120000)), debit(chart_.mortgage, amount(30000, 90000)),
                  credit(chart_.checking, 0)});
  }

  // Only a reference, so the Chart must outlive the maker.
  const Chart& chart_;
  std::mt19937 random_;
  int checks_ = 0;
  int batches_ = 0;
};

}  // namespace

GeneratedCompany generate_company(SQLite::Database& db, std::int64_t entries, const std::string& last_date, int years,
                                  unsigned seed) {
  // If anything below throws before the commit, the destructor rolls everything back, accounts and
  // properties included.
  SQLite::Transaction transaction(db);
  for (const char* name : PROPERTIES) add_property(db, name);
  const Chart chart = make_chart(db);
  EntryMaker maker(chart, seed);

  const chrono::sys_days last = parse_day(last_date);
  // Years count as 365 days without leap days: 8 years go back 2920 days, and with both ends
  // included span is 2921.
  const chrono::sys_days first = last - chrono::days(365 * years);
  const std::int64_t span = (last - first).count() + 1;
  GeneratedCompany company;
  company.checking_id = chart.checking;
  company.quiet_id = chart.late_fees;
  company.properties.assign(PROPERTIES.begin(), PROPERTIES.end());
  company.first_date = iso(first);
  company.last_date = last_date;

  // Counts an entry only after it is posted. The count also drives the loop and the dates below.
  const auto post = [&](const Posting& posting) {
    post_entry(db, posting);
    ++company.entries;
    company.lines += static_cast<std::int64_t>(posting.lines.size());
  };
  if (entries > 0) post(maker.opening(company.first_date));
  while (company.entries < entries) {
    // Multiplying before dividing spreads the entries evenly. With 1000 entries over 2921 days,
    // entry 500 falls on day 1460 and entry 999 on day 2918; the offset stays below span, so no
    // date passes last_date.
    const std::string date = iso(first + chrono::days(company.entries * span / entries));
    for (const Posting& posting : maker.next(date, entries - company.entries)) post(posting);
  }
  transaction.commit();
  return company;
}

void write_ledger_journal(SQLite::Database& db, const std::filesystem::path& path) {
  static const std::unordered_map<std::string, std::string> CLASS_NAMES{
      {"asset", "Assets"}, {"liability", "Liabilities"}, {"equity", "Equity"}, {"income", "Income"},
      {"expense", "Expenses"}};
  std::unordered_map<std::int64_t, std::string> names;
  SQLite::Statement accounts(db, "SELECT id, type, name FROM accounts");
  while (accounts.executeStep()) {
    // An account type outside the map makes at() throw rather than write a journal with a wrong
    // class.
    names[accounts.getColumn(0).getInt64()] =
        CLASS_NAMES.at(accounts.getColumn(1).getString()) + ":" + accounts.getColumn(2).getString();
  }

  std::ofstream out(path);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  // The order keeps the lines of one entry together, which the loop needs, as it starts a new
  // entry whenever the id changes.
  SQLite::Statement lines(db, R"sql(
    SELECT t.id, t.date, t.description, l.account_id, l.debit, l.credit
    FROM transactions t JOIN transaction_lines l ON l.transaction_id = t.id
    ORDER BY t.date, t.id, l.id)sql");
  // Zero stands for no entry yet, so the first one gets no blank line before it.
  std::int64_t current = 0;
  while (lines.executeStep()) {
    if (const std::int64_t id = lines.getColumn(0).getInt64(); id != current) {
      std::string date = lines.getColumn(1).getString();
      date[4] = date[7] = '/';
      out << (current ? "\n" : "") << date << ' ' << lines.getColumn(2).getString() << '\n';
      current = id;
    }
    const Cents amount = lines.getColumn(4).getInt64() - lines.getColumn(5).getInt64();
    // ledger needs at least two spaces before the amount, since account names may contain single
    // ones.
    out << "    " << names.at(lines.getColumn(3).getInt64()) << "  " << money_text(amount) << '\n';
  }
  // Flushing here brings out write errors, such as a full disk, that would go unnoticed in the
  // destructor.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace quilby
