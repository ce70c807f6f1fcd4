/*
 * Binds the shared aging code to RECEIVABLES_AGING, so the computation, the JSON and the page
 * values all use one definition.
 */
#include "receivables/ar_aging.h"

namespace quilby {

Aging compute_ar_aging(SQLite::Database& db, const std::string& as_of, AgingView view) {
  return compute_aging(db, RECEIVABLES_AGING, as_of, view);
}

Json ar_aging_json(const Aging& aging) { return aging_json(aging, RECEIVABLES_AGING); }

Json ar_aging_page_values(const Aging& aging, const std::string& date_format) {
  return aging_page_values(aging, RECEIVABLES_AGING, date_format);
}

}  // namespace quilby
