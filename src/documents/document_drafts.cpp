/*
 * Writes drafts with SQL built from a DocumentKind, so one set of functions serves tables with
 * different column names. A header is written first and its lines and total second, because the
 * lines need the id of their document. create_draft and replace_draft keep that order, and as they
 * take several statements, the caller's transaction is what makes them whole. The writers select
 * by id alone and do not look at the status; editable_draft is the check to make before an edit.
 */
#include "documents/document_drafts.h"

#include <SQLiteCpp/Statement.h>

#include "base/refusal.h"
#include "documents/document_refusals.h"

namespace quilby {

namespace {

// The header columns in binding order; names come from the descriptors only.
std::vector<std::string> header_columns(const DocumentKind& kind) {
  // This order must match bind_header value for value, including the has_terms condition. A column
  // added in one place only would shift the later values into the wrong columns.
  std::vector<std::string> columns = {kind.party_column, kind.number_column, kind.date_column};
  if (kind.has_terms) columns.insert(columns.end(), {"due_date", "terms"});
  columns.insert(columns.end(), {"memo", "property_tag"});
  return columns;
}

int bind_header(SQLite::Statement& statement, const DocumentKind& kind, const DocumentHeader& header,
                const std::string& number) {
  int at = 1;
  statement.bind(at++, header.party_id);
  statement.bind(at++, number);
  statement.bind(at++, header.date);
  if (kind.has_terms) {
    statement.bind(at++, header.due_date);
    statement.bind(at++, header.terms);
  }
  statement.bind(at++, header.memo);
  statement.bind(at++, header.property_tag);
  // The next free position goes back to the caller, who binds one last value there: the status on
  // insert, the id on update. It is 6 without terms and 8 with them.
  return at;
}

}  // namespace

std::int64_t insert_draft(SQLite::Database& db, const DocumentKind& kind, const DocumentHeader& header,
                          const std::string& number) {
  std::string columns;
  std::string marks;
  for (const std::string& column : header_columns(kind)) {
    columns += column + ", ";
    marks += "?, ";
  }
  // Each header column ends in a comma, so the status column and its mark close both lists without
  // trimming.
  SQLite::Statement insert(
      db, std::string("INSERT INTO ") + kind.table + " (" + columns + "status) VALUES (" + marks + "?)");
  insert.bind(bind_header(insert, kind, header, number), kind.new_status);
  insert.exec();
  return db.getLastInsertRowid();
}

void update_draft(SQLite::Database& db, const DocumentKind& kind, std::int64_t id, const DocumentHeader& header,
                  const std::string& number) {
  std::string sets;
  for (const std::string& column : header_columns(kind)) sets += column + " = ?, ";
  SQLite::Statement update(db, std::string("UPDATE ") + kind.table + " SET " + sets +
                                   "updated_at = datetime('now') WHERE id = ?");
  update.bind(bind_header(update, kind, header, number), id);
  update.exec();
}

void write_draft_lines(SQLite::Database& db, const DocumentKind& kind, std::int64_t id,
                       const std::vector<DocumentLine>& lines, Cents total) {
  // The kind's `lines` pointer is dereferenced unchecked, so it must be set for a kind whose
  // drafts are written here.
  write_document_lines(db, *kind.lines, id, lines);
  // The numbered mark ?1 lets one bound total fill both columns, and the binding stays the same
  // when the kind has no subtotal.
  SQLite::Statement totals(db, std::string("UPDATE ") + kind.table + " SET " +
                                   (kind.has_subtotal ? "subtotal_cents = ?1, " : "") + "total_cents = ?1 WHERE id = ?2");
  totals.bind(1, total);
  totals.bind(2, id);
  totals.exec();
}

void delete_draft(SQLite::Database& db, const DocumentKind& kind, std::int64_t id) {
  SQLite::Statement remove(db, std::string("DELETE FROM ") + kind.table + " WHERE id = ?");
  remove.bind(1, id);
  remove.exec();
}

std::int64_t create_draft(SQLite::Database& db, const DocumentKind& kind, const DraftInput& input,
                          const std::string& number) {
  const std::int64_t id = insert_draft(db, kind, input.header, number);
  write_draft_lines(db, kind, id, input.lines, input.total);
  return id;
}

void replace_draft(SQLite::Database& db, const DocumentKind& kind, std::int64_t id, const DraftInput& input,
                   const std::string& number) {
  update_draft(db, kind, id, input.header, number);
  write_draft_lines(db, kind, id, input.lines, input.total);
}

DocumentRow editable_draft(SQLite::Database& db, const DocumentKind& kind, std::int64_t id) {
  // The row is loaded before its status is tested, so an unknown id is reported as not found and
  // not as a conflict.
  DocumentRow row = existing_document_row(db, kind, id);
  if (row.record.status != "draft") throw conflict(kind_refusals(kind).not_a_draft);
  return row;
}

}  // namespace quilby
