#pragma once
// The aging of one document kind's open balances, grouped by the party they
// are owed by or to (customers for invoices, vendors for bills) and sorted
// into the shared buckets from an as-of date. Receivables and payables both
// age through here. Call inside the caller's transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "documents/aging_buckets.h"
#include "documents/document_kinds.h"

namespace quilby {

// Where a kind keeps its party, what a document without one is listed as,
// and how the report names its rows.
struct AgingSource {
  const DocumentKind* kind;
  const char* party_column;        // customer_id, vendor_id
  const char* no_party;            // "(no customer)"
  const char* credit_date_column;  // of the kind's credit rows; nullptr when it has none
  const char* rows_key;            // "customers"
  bool row_has_id;                 // a row carries the party's id beside its name
  const char* table_label;         // "Aging by customer", on the printed page
  const char* party_label;         // "Customer"
  const char* empty_text;          // "No open invoices."
};

inline constexpr AgingSource RECEIVABLES_AGING{.kind = &INVOICE_KIND,
                                               .party_column = "customer_id",
                                               .no_party = "(no customer)",
                                               .credit_date_column = nullptr,
                                               .rows_key = "customers",
                                               .row_has_id = true,
                                               .table_label = "Aging by customer",
                                               .party_label = "Customer",
                                               .empty_text = "No open invoices."};
inline constexpr AgingSource PAYABLES_AGING{.kind = &BILL_KIND,
                                            .party_column = "vendor_id",
                                            .no_party = "(no vendor)",
                                            .credit_date_column = "applied_date",
                                            .rows_key = "vendors",
                                            .row_has_id = false,
                                            .table_label = "Aging by vendor",
                                            .party_label = "Vendor",
                                            .empty_text = "No open bills."};

// Open today: every open document at today's balance, the as-of date only
// moving the bucket boundaries. As it stood: the documents posted on or
// before the as-of date and not voided by then, less what was paid and
// credited on or before it, so that the aging ties to the control account's
// balance that day.
enum class AgingView { open_today, as_it_stood };

// What a view counts of the documents `d` of a kind: `owed` on each, the
// `joins` it needs and the `where` that picks the documents; ?1 is the as-of
// date. A caller keeps the rows whose owed amount is above zero.
struct OwedSql {
  std::string owed;
  std::string joins;
  std::string where;
};
OwedSql owed_sql(const AgingSource& source, AgingView view);

struct PartyAging {
  std::optional<std::int64_t> party_id;  // none for documents without a party
  std::string name;
  AgingTotals totals;
};

struct Aging {
  std::string as_of;
  std::vector<PartyAging> parties;  // by name without regard to letter case
  AgingTotals totals;
};

Aging compute_aging(SQLite::Database& db, const AgingSource& source, const std::string& as_of,
                    AgingView view = AgingView::open_today);

// {as_of, buckets, labels, <rows_key>: [{<party>_id when the rows carry it,
// <party>_name, buckets, total}], totals, grand_total}.
Json aging_json(const Aging& aging, const AgingSource& source);

// The JSON values with the printed texts a page shows beside them (each
// row's columns and total_text, as_of_shown in `date_format`, the source's
// table_label, party_label and empty_text).
Json aging_page_values(const Aging& aging, const AgingSource& source, const std::string& date_format);

}  // namespace quilby
