/*
 * Reads one document and writes it out as a flat JSON object of display texts, so that pictures
 * taken before and after a change can stand side by side. document_snapshot loads the row first,
 * then the party, lines and payments, and leaves the closing fields to put_snapshot_ending. It
 * writes nothing to the database, so a caller gets the pair by calling it on either side of its
 * own write.
 */
#include "documents/document_snapshot.h"

#include <cstdio>

#include "books/money.h"
#include "documents/document_balance.h"
#include "documents/document_parties.h"
#include "documents/document_record.h"
#include "documents/document_status.h"
#include "documents/shown_lines.h"

namespace quilby {

namespace {

// At most six significant digits, no trailing zeros (2, 1.5, 0.333333).
std::string quantity_text(double qty) {
  // The %g format turns to an exponent from a million up: 1234.5678 gives 1234.57, but 1000000
  // gives 1e+06.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", qty);
  return buffer;
}

std::string line_text(const ShownLine& line, bool priced) {
  // A missing account code and an empty one are treated alike, and both print as [?].
  const std::string code = line.account_code.value_or("");
  return (line.description.empty() ? "(no description)" : line.description) +
         (priced ? " — " + quantity_text(line.qty) + " x " + money_text(line.rate) : "") + " = " +
         money_text(line.amount) + " [" + (code.empty() ? "?" : code) + "]";
}

}  // namespace

std::string text_or_none(const std::string& text) { return text.empty() ? "(none)" : text; }

void put_snapshot_ending(Json& snapshot, const SnapshotEnding& ending) {
  snapshot["Payments"] = joined_or_none(ending.payments, [](const DocumentPayment& payment) {
    return payment.paid_date + ": " + money_text(payment.amount);
  });
  if (!ending.memo.empty()) snapshot["Memo"] = ending.memo;
  if (!ending.property_tag.empty()) snapshot["Segment"] = ending.property_tag;
  snapshot["Ledger entry"] = ending.txn_id ? "#" + std::to_string(*ending.txn_id) : "(not posted)";
  // The key is left out until a reversing entry exists, so it shows up only in pictures of a
  // voided document.
  if (ending.void_txn_id) snapshot["Reversing entry"] = "#" + std::to_string(*ending.void_txn_id);
}

Json document_snapshot(SQLite::Database& db, const DocumentKind& kind, std::int64_t id) {
  const DocumentRow row = existing_document_row(db, kind, id);
  const DocumentRecord& record = row.record;
  const std::string label = capitalized(kind.label);
  Json snapshot = Json::object();
  snapshot[label + " number"] = text_or_none(row.number);
  snapshot[capitalized(party_word(kind))] = party_name(db, row.party_id).value_or("(none)");
  snapshot["Status"] = status_display(record.status);
  snapshot[label + " date"] = row.date;
  snapshot["Due date"] = record.due_date;
  snapshot["Terms"] = text_or_none(record.terms);
  snapshot["Total"] = money_text(record.total);
  snapshot["Paid"] = money_text(record.paid);
  // The balance also depends on the status and on credits, which have no field here, so it need
  // not equal Total less Paid.
  snapshot["Balance"] = money_text(document_balance(record.status, record.total, record.paid, record.credited));
  const bool priced = kind.lines->priced;
  snapshot["Line items"] =
      joined_or_none(shown_lines(db, *kind.lines, id), [&](const ShownLine& line) { return line_text(line, priced); });
  put_snapshot_ending(snapshot, {document_payments(db, *kind.payments, id), record.memo, record.property_tag,
                                 record.txn_id, record.void_txn_id});
  return snapshot;
}

}  // namespace quilby
