#pragma once
// A posted kind's document as stored (invoice, bill): the header columns
// every kind names alike, read once for all of them by the kind's
// descriptor, into the kind's own record type. Call inside the caller's
// transaction.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>

#include "books/money.h"
#include "documents/document_kinds.h"

namespace quilby {

struct DocumentRecord {
  std::int64_t id = 0;
  std::string due_date{};
  std::string terms{};
  std::string status{};
  std::string memo{};
  std::string property_tag{};
  Cents total = 0;
  Cents paid = 0;
  Cents credited = 0;  // 0 for a kind without credits
  std::optional<std::int64_t> txn_id{};
  std::optional<std::int64_t> void_txn_id{};
};

// The record with the columns a kind names after itself (party, number, date).
struct DocumentRow {
  DocumentRecord record{};
  std::optional<std::int64_t> party_id{};
  std::string number{};
  std::string date{};
};

std::optional<DocumentRow> find_document_row(SQLite::Database& db, const DocumentKind& kind, std::int64_t id);
// 404 not_found_sentence when there is none.
DocumentRow existing_document_row(SQLite::Database& db, const DocumentKind& kind, std::int64_t id);

// The text with its first letter a capital: "Invoice" for the label "invoice".
std::string capitalized(std::string text);
// "customer" for the party column customer_id.
std::string party_word(const DocumentKind& kind);
// "Invoice not found."
std::string not_found_sentence(const DocumentKind& kind);

// Where a record type keeps the columns named after its kind.
template <class Record>
struct RecordMembers {
  std::optional<std::int64_t> Record::*party_id;
  std::string Record::*number;
  std::string Record::*date;
};

// 404 not_found_sentence when there is none.
template <class Record>
Record existing_document(SQLite::Database& db, const DocumentKind& kind, const RecordMembers<Record>& members,
                         std::int64_t id) {
  DocumentRow row = existing_document_row(db, kind, id);
  Record record;
  static_cast<DocumentRecord&>(record) = std::move(row.record);
  record.*members.party_id = row.party_id;
  record.*members.number = std::move(row.number);
  record.*members.date = std::move(row.date);
  return record;
}

}  // namespace quilby
