#include "receivables/ar_aging.h"

namespace quilby {

namespace {

Json customer_row(const PartyAging& customer) {
  return {{"customer_id", customer.party_id ? Json(*customer.party_id) : Json()}, {"customer_name", customer.name}};
}

}  // namespace

Aging compute_ar_aging(SQLite::Database& db, const std::string& as_of, AgingView view) {
  return compute_aging(db, RECEIVABLES_AGING, as_of, view);
}

Json ar_aging_json(const Aging& aging) { return aging_json(aging, "customers", customer_row); }

Json ar_aging_page_values(const Aging& aging, const std::string& date_format) {
  Json values = aging_page_values(aging, "customers", customer_row, date_format);
  values["table_label"] = "Aging by customer";
  values["party_label"] = "Customer";
  values["empty_text"] = "No open invoices.";
  return values;
}

}  // namespace quilby
