/*
 * Computes what is owed on a document, once in C++ for loaded amounts and once as SQL text for
 * queries over a kind's table. The paid and credited columns are stored sums: recalc_document
 * rebuilds them from the payment and credit rows, and balance_sql reads them, so it must run after
 * those rows change for documents_summary to be right.
 */
#include "documents/document_balance.h"

#include <SQLiteCpp/Statement.h>

namespace quilby {

Cents document_balance(std::string_view status, Cents total, Cents paid, Cents credited) {
  return status == "void" ? 0 : total - paid - credited;
}

std::string balance_sql(const DocumentKind& kind, std::string_view alias) {
  const std::string prefix = alias.empty() ? std::string() : std::string(alias) + ".";
  std::string sql = "(" + prefix + "total_cents - " + prefix + "amount_paid_cents";
  if (kind.credited_column) sql += " - " + prefix + kind.credited_column;
  return sql + ")";
}

namespace {

// The subquery refers to the id of the outer row, so it sums only the payments or credits of the
// document being updated.
std::string summed(const PaymentTable& rows, const char* table) {
  return std::string("(SELECT COALESCE(SUM(amount_cents), 0) FROM ") + rows.table + " WHERE " + rows.owner_column +
         " = " + table + ".id)";
}

}  // namespace

void recalc_document(SQLite::Database& db, const DocumentKind& kind, std::int64_t id) {
  const std::string paid = summed(*kind.payments, kind.table);
  // The sums are repeated in the status test because an UPDATE reads columns as they were before
  // it; testing amount_paid_cents there would compare the old sum. With a total of 10000, 6000
  // paid and 4000 credited give 'paid'.
  std::string settled = paid;
  std::string sets = "amount_paid_cents = " + paid;
  if (kind.credits) {
    const std::string credited = summed(*kind.credits, kind.table);
    settled += " + " + credited;
    sets += std::string(", ") + kind.credited_column + " = " + credited;
  }
  SQLite::Statement update(db, std::string("UPDATE ") + kind.table + " SET " + sets +
                                   ", status = CASE WHEN status IN ('open', 'paid') THEN CASE WHEN total_cents > 0 "
                                   "AND " + settled + " >= total_cents THEN 'paid' ELSE 'open' END ELSE status END, "
                                   "updated_at = datetime('now') WHERE id = ?");
  update.bind(1, id);
  update.exec();
}

Json documents_summary(SQLite::Database& db, const DocumentKind& kind, const std::string& today) {
  // Overpaid documents are left out, not set off against the others. Due dates compare as text,
  // which works for ISO dates, and COALESCE turns the NULL of an empty SUM into 0.
  SQLite::Statement query(db,
                          "SELECT "
                          "COALESCE(SUM(CASE WHEN status = 'open' AND b > 0 THEN b END), 0), "
                          "COALESCE(SUM(CASE WHEN status = 'open' AND b > 0 AND due_date < ? THEN b END), 0), "
                          "COALESCE(SUM(CASE WHEN status = 'draft' THEN total_cents END), 0) "
                          "FROM (SELECT status, due_date, total_cents, " +
                              balance_sql(kind, "") + " AS b FROM " + kind.table + ")");
  query.bind(1, today);
  query.executeStep();
  return {{"outstanding", from_cents(query.getColumn(0).getInt64())},
          {"overdue", from_cents(query.getColumn(1).getInt64())},
          {"draft", from_cents(query.getColumn(2).getInt64())}};
}

}  // namespace quilby
