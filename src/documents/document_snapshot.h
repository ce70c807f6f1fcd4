#pragma once
// What the audit snapshots of bills and invoices share: the "(none)" of an
// empty field, lists joined on one line, and the closing part with the
// payments, memo, segment and ledger entries. Pure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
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

}  // namespace quilby
