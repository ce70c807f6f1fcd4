/*
 * Reads one document header by id, taking table and column names from the kind's descriptor, and
 * forms the words for a missing one. The plain lookup returns an empty optional when no row
 * matches; the stricter one builds on it and turns that into a 404 naming the kind. Columns are
 * read by position, so the SELECT list and the reads must change together.
 */
#include "documents/document_record.h"

#include <cctype>
#include <string_view>

#include <SQLiteCpp/Statement.h>

#include "base/columns.h"
#include "base/refusal.h"

namespace quilby {

std::optional<DocumentRow> find_document_row(SQLite::Database& db, const DocumentKind& kind, std::int64_t id) {
  // Names come from the fixed descriptors only; the id is bound.
  SQLite::Statement query(db, std::string("SELECT id, ") + kind.party_column + ", " + kind.number_column + ", " +
                                  kind.date_column +
                                  ", due_date, terms, status, memo, property_tag, total_cents, amount_paid_cents, " +
                                  (kind.credited_column ? kind.credited_column : "0") + ", txn_id, void_txn_id FROM " +
                                  kind.table + " WHERE id = ?");
  query.bind(1, id);
  if (!query.executeStep()) return std::nullopt;
  DocumentRow row;
  row.record.id = query.getColumn(0).getInt64();
  row.party_id = column_id(query.getColumn(1));
  row.number = column_text(query.getColumn(2));
  row.date = column_text(query.getColumn(3));
  row.record.due_date = column_text(query.getColumn(4));
  row.record.terms = column_text(query.getColumn(5));
  row.record.status = column_text(query.getColumn(6));
  row.record.memo = column_text(query.getColumn(7));
  row.record.property_tag = column_text(query.getColumn(8));
  row.record.total = query.getColumn(9).getInt64();
  row.record.paid = query.getColumn(10).getInt64();
  // A kind without a credited column selects the literal 0 here, which keeps the two entry ids at
  // positions 12 and 13.
  row.record.credited = query.getColumn(11).getInt64();
  row.record.txn_id = column_id(query.getColumn(12));
  row.record.void_txn_id = column_id(query.getColumn(13));
  return row;
}

DocumentRow existing_document_row(SQLite::Database& db, const DocumentKind& kind, std::int64_t id) {
  std::optional<DocumentRow> row = find_document_row(db, kind, id);
  if (!row) throw not_found(not_found_sentence(kind));
  return std::move(*row);
}

std::string capitalized(std::string text) {
  // toupper is undefined for a negative char, hence the cast to unsigned char; empty text has no
  // first letter and comes back unchanged.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

std::string party_word(const DocumentKind& kind) {
  const std::string_view column = kind.party_column;
  // Drops the last three characters, so customer_id (11 long) keeps its first 8, customer. The
  // column name must therefore end in _id.
  return std::string(column.substr(0, column.size() - 3));
}

std::string not_found_sentence(const DocumentKind& kind) { return capitalized(kind.label) + " not found."; }

}  // namespace quilby
