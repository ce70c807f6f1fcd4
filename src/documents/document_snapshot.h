#pragma once
// The audit snapshots of documents: the one picture of a posted kind
// (invoice, bill) read by its descriptor, and what the other kinds' pictures
// share with it: the "(none)" of an empty field, lists joined on one line,
// and the closing part with the payments, memo, segment and ledger entries.
// The database reads run inside the caller's transaction; the rest is pure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/json.h"
#include "documents/document_kinds.h"
#include "documents/document_payments.h"

namespace quilby {

// "(none)" for empty text.
std::string text_or_none(const std::string& text);

// The items' texts separated by " | "; "(none)" when there are none.
template <class Item, class Format>
std::string joined_or_none(const std::vector<Item>& items, Format format) {
  std::string text;
  for (const Item& item : items) text += (text.empty() ? "" : " | ") + format(item);
  return text_or_none(text);
}

struct SnapshotEnding {
  std::vector<DocumentPayment> payments;
  std::string memo;
  std::string property_tag;
  std::optional<std::int64_t> txn_id;
  std::optional<std::int64_t> void_txn_id;
};

// Payments, then Memo and Segment when set, then the posted and reversing entries.
void put_snapshot_ending(Json& snapshot, const SnapshotEnding& ending);

// A flat object of ready-formatted texts, as the audit viewer lists them:
// "{Label} number", the party ("Customer"), Status, "{Label} date", Due
// date, Terms, Total, Paid, Balance, Line items (a priced line with its
// quantity and rate), then the ending. 404 "{Label} not found." when absent.
Json document_snapshot(SQLite::Database& db, const DocumentKind& kind, std::int64_t id);

}  // namespace quilby
