/*
 * Loads deposits with their movements, works out what each one still holds, and reads the balance
 * of the liability account that carries them together. A deposit row is read first, then
 * attach_events fills in its movements with a second query. The held amount, the sums by kind and
 * the status are computed from those loaded movements on every call, so a deposit loaded up to a
 * cut-off date gives its figures as of that date. The sign of a movement comes from the
 * EVENT_KINDS table, not from its row. The SQL here only selects.
 */
#include "rental/deposits.h"

#include <map>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/text.h"

namespace quilby {

namespace {

std::optional<std::int64_t> optional_id(const SQLite::Column& column) {
  return column.isNull() ? std::nullopt : std::optional(column.getInt64());
}

Json optional_json(const std::optional<std::int64_t>& value) { return value ? Json(*value) : Json(); }

// read_deposit picks these columns by position, so a change of order here needs the same change
// there. The LEFT JOIN keeps a deposit whose account row is gone. The trailing space lets callers
// append their WHERE clause directly.
constexpr const char* DEPOSIT_COLUMNS =
    "SELECT d.id, d.tenant_id, d.tenant_name, d.property_tag, d.unit, d.received_on, d.amount_cents, "
    "d.held_account_id, a.name, d.reference, d.notes, d.txn_id "
    "FROM security_deposits d LEFT JOIN accounts a ON a.id = d.held_account_id ";

// Call only after executeStep has answered true, since it reads the statement's current row.
Deposit read_deposit(SQLite::Statement& row) {
  Deposit d;
  d.id = row.getColumn(0).getInt64();
  d.tenant_id = optional_id(row.getColumn(1));
  d.tenant_name = column_text(row.getColumn(2));
  d.property_tag = column_text(row.getColumn(3));
  d.unit = column_text(row.getColumn(4));
  d.received_on = column_text(row.getColumn(5));
  d.amount = row.getColumn(6).getInt64();
  d.held_account_id = optional_id(row.getColumn(7));
  // A missing account stays nullopt instead of becoming empty text, so deposit_json can answer
  // null for it.
  if (!row.getColumn(8).isNull()) d.held_account_name = row.getColumn(8).getString();
  d.reference = column_text(row.getColumn(9));
  d.notes = column_text(row.getColumn(10));
  d.txn_id = optional_id(row.getColumn(11));
  return d;
}

// The movements of the given deposits (all when `only` is unset), dated on or before `through`.
void attach_events(SQLite::Database& db, std::vector<Deposit>& deposits, const std::optional<std::string>& through,
                   std::optional<std::int64_t> only) {
  // These pointers lead into the caller's vector, so it must not grow or be reordered during this
  // function. Only the events inside each deposit grow.
  std::map<std::int64_t, Deposit*> by_id;
  for (Deposit& d : deposits) by_id[d.id] = &d;
  // SQLite treats an unbound parameter as NULL, so leaving ?1 or ?2 unbound switches that
  // condition off.
  SQLite::Statement query(db,
                          "SELECT e.id, e.deposit_id, e.kind, e.event_date, e.amount_cents, e.account_id, a.name, "
                          "e.notes, e.txn_id FROM deposit_events e LEFT JOIN accounts a ON a.id = e.account_id "
                          "WHERE (?1 IS NULL OR e.event_date <= ?1) AND (?2 IS NULL OR e.deposit_id = ?2) "
                          "ORDER BY e.event_date, e.id");
  if (through) query.bind(1, *through);
  if (only) query.bind(2, *only);
  while (query.executeStep()) {
    auto owner = by_id.find(query.getColumn(1).getInt64());
    // A movement can fall within the cut-off while its deposit was received after it; that deposit
    // was not loaded, so the movement has no owner here.
    if (owner == by_id.end()) continue;
    // The values fill DepositEvent by position, in the order of its fields. Column 1, the deposit
    // id, is left out because it only served to find the owner.
    owner->second->events.push_back({query.getColumn(0).getInt64(), column_text(query.getColumn(2)),
                                     column_text(query.getColumn(3)), query.getColumn(4).getInt64(),
                                     optional_id(query.getColumn(5)), column_text(query.getColumn(6)),
                                     column_text(query.getColumn(7)), optional_id(query.getColumn(8))});
  }
}

}  // namespace

// The pointer leads into the constant table and stays valid for the whole run. The match is exact,
// including case.
const DepositKind* deposit_kind(std::string_view key) {
  for (const DepositKind& kind : EVENT_KINDS) {
    if (kind.key == key) return &kind;
  }
  return nullptr;
}

// With 100000 received, an addition of 20000 and a keep of 15000, this gives 105000; a refund of
// 105000 then brings it to 0 and the status to "closed". A movement of a kind not in the table
// changes nothing.
Cents Deposit::held() const {
  Cents total = amount;
  for (const DepositEvent& e : events) {
    if (const DepositKind* kind = deposit_kind(e.kind)) total += kind->sign * e.amount;
  }
  return total;
}

// Adds the amounts without the kind's sign, so refunded and kept sums come out positive although
// they reduce what is held.
Cents Deposit::sum_of(std::string_view kind) const {
  Cents total = 0;
  for (const DepositEvent& e : events) {
    if (e.kind == kind) total += e.amount;
  }
  return total;
}

// Trimming only decides whether a part is blank; the label itself uses the stored text. A blank
// name with unit "2B" gives "Tenant (2B)".
std::string Deposit::who() const {
  std::string label = trimmed(tenant_name).empty() ? std::string("Tenant") : tenant_name;
  if (!trimmed(unit).empty()) label += " (" + unit + ")";
  return label;
}

std::vector<Deposit> load_deposits(SQLite::Database& db, const std::optional<std::string>& through) {
  SQLite::Statement query(db, std::string(DEPOSIT_COLUMNS) +
                                  "WHERE ?1 IS NULL OR d.received_on <= ?1 ORDER BY d.property_tag, d.received_on, d.id");
  // Canonical ISO dates sort as text in calendar order, which is what lets the query compare them
  // with <=. The same cut-off goes to attach_events, so deposits and movements stop at the same
  // day.
  if (through) query.bind(1, *through);
  std::vector<Deposit> deposits;
  while (query.executeStep()) deposits.push_back(read_deposit(query));
  attach_events(db, deposits, through, std::nullopt);
  return deposits;
}

std::optional<Deposit> load_deposit(SQLite::Database& db, std::int64_t id) {
  SQLite::Statement query(db, std::string(DEPOSIT_COLUMNS) + "WHERE d.id = ?");
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  // attach_events works on a vector, so the single deposit is wrapped in one and moved out again
  // with its movements. No cut-off date applies here.
  std::vector<Deposit> one{read_deposit(query)};
  attach_events(db, one, std::nullopt, id);
  return std::move(one.front());
}

Json deposit_json(const Deposit& d) {
  Json events = Json::array();
  for (const DepositEvent& e : d.events) {
    // A kind missing from the table is still listed, with its raw key as the label.
    const DepositKind* kind = deposit_kind(e.kind);
    events.push_back({{"id", e.id},
                      {"kind", e.kind},
                      {"kind_label", kind ? std::string(kind->label) : e.kind},
                      {"event_date", e.event_date},
                      {"amount", from_cents(e.amount)},
                      {"account_id", optional_json(e.account_id)},
                      {"account_name", e.account_name},
                      {"notes", e.notes},
                      {"txn_id", optional_json(e.txn_id)}});
  }
  const Cents held = d.held();
  return {{"id", d.id},
          {"tenant_id", optional_json(d.tenant_id)},
          {"tenant_name", d.tenant_name},
          {"property_tag", d.property_tag},
          {"unit", d.unit},
          {"received_on", d.received_on},
          {"amount", from_cents(d.amount)},
          {"amount_cents", d.amount},
          {"held_account_id", optional_json(d.held_account_id)},
          {"held_account_name", d.held_account_name ? Json(*d.held_account_name) : Json()},
          {"reference", d.reference},
          {"notes", d.notes},
          {"txn_id", optional_json(d.txn_id)},
          {"held", from_cents(held)},
          {"held_cents", held},
          {"status", d.status()},
          {"added", from_cents(d.sum_of("addition"))},
          {"interest", from_cents(d.sum_of("interest"))},
          {"refunded", from_cents(d.sum_of("refund"))},
          {"kept", from_cents(d.sum_of("keep"))},
          {"events", std::move(events)}};
}

Json deposit_kinds_json() {
  Json kinds = Json::array();
  for (const DepositKind& k : EVENT_KINDS) {
    kinds.push_back({{"key", k.key},
                     {"label", k.label},
                     {"sign", k.sign},
                     {"account_type", k.account_type},
                     {"account_for", k.account_for}});
  }
  return kinds;
}

std::optional<LiabilityAccount> find_deposits_liability(SQLite::Database& db) {
  const std::optional<std::int64_t> id = find_control_account(db, DEPOSITS_CONTROL);
  // Passing on nullopt lets callers tell a missing account from one whose balance is zero.
  if (!id) return std::nullopt;
  SQLite::Statement query(db, "SELECT code, name FROM accounts WHERE id = ?");
  query.bind(1, *id);
  query.executeStep();
  return LiabilityAccount{*id, query.getColumn(0).getString(), query.getColumn(1).getString()};
}

// Credits count as positive because this is a liability: 100000 credited and 30000 debited leaves
// 70000. The inner COALESCE reads an empty debit or credit as 0, and the outer one gives 0 when no
// line matches.
Cents liability_balance(SQLite::Database& db, std::int64_t account_id, const std::optional<std::string>& as_of) {
  SQLite::Statement query(db,
                          "SELECT COALESCE(SUM(COALESCE(l.credit, 0) - COALESCE(l.debit, 0)), 0) "
                          "FROM transaction_lines l JOIN transactions t ON t.id = l.transaction_id "
                          "WHERE l.account_id = ?1 AND (?2 IS NULL OR t.date <= ?2)");
  query.bind(1, account_id);
  if (as_of) query.bind(2, *as_of);
  query.executeStep();
  return query.getColumn(0).getInt64();
}

}  // namespace quilby
