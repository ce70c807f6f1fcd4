/*
 * Runs the create, update, delete and segment paths of a ledger entry against a test database and
 * checks what each leaves behind: changed rows, an audit record or a refusal. Refusals come in two
 * forms: refusal_of returns the status and message of a rule, while database_error_of returns the
 * text of a database error, as for closed periods. DocumentLockTest adds invoices, bills and
 * vendor credits that own entries; these block hand edits, while a segment change spreads over the
 * whole document.
 */
#include <gtest/gtest.h>

#include "documents/entry_owner.h"
#include "journal_fixture.h"
#include "ledger/entry_snapshot.h"
#include "ledger/transaction_locks.h"

namespace quilby {
namespace {

using testing_support::database_error_of;
using testing_support::JournalTest;
using testing_support::refusal_of;

class TransactionsTest : public JournalTest {
 protected:
  // The body is read before create_transaction is entered, so a malformed request is refused
  // before the database is consulted. Request amounts are in whole currency units, stored ones in
  // cents.
  std::int64_t create(const Json& request) { return create_transaction(db, read_entry_body(request)); }
  void update(std::int64_t id, const Json& request) { update_transaction(db, id, read_entry_body(request)); }
};

TEST_F(TransactionsTest, CreateChecksAccountsThenSegment) {
  // Two rules are broken at once: the rent account is inactive, and a segment is required while
  // none has been set. Only the account message comes back, which proves the order of the checks.
  db.exec("UPDATE accounts SET is_active = 0 WHERE code = '4000'");
  db.exec("UPDATE company_profile SET segment_required = 1");
  auto refused = refusal_of([&] { create(body("2024-01-05", 10)); });
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.message, "Unknown or inactive account id(s): [" + std::to_string(rent) + "].");

  // Removes the first obstacle so that the segment rule can be seen alone.
  db.exec("UPDATE accounts SET is_active = 1");
  Json request = body("2024-01-05", 10);
  // Blanks count as no segment, so a required segment cannot be satisfied with spaces.
  request["property_tag"] = "  ";
  refused = refusal_of([&] { create(request); });
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.message, "A Segment is required for this company. Choose one before saving.");
  // Neither of the two refused calls left an entry behind.
  EXPECT_EQ(count("SELECT COUNT(*) FROM transactions"), 0);

  request["property_tag"] = "Maple";
  const std::int64_t id = create(request);
  EXPECT_EQ(text("SELECT property_tag FROM transactions WHERE id = " + std::to_string(id)), "Maple");
}

// Each snapshot is taken right after its change and serves again as the "before" of the next audit
// row. The chain therefore also shows that nothing altered the entry between two calls.
TEST_F(TransactionsTest, EachChangeWritesItsAuditRow) {
  const std::int64_t id = create(body("2024-01-05", 10, "Rent Jan"));
  const Json created = txn_snapshot(db, id);
  // The audit record is compared as a whole, so an additional or missing key fails the test, not
  // just a wrong value. A create has only an "after" side.
  EXPECT_EQ(last_audit(), Json({{"action", "create"},
                                {"entity", "transaction"},
                                {"entity_id", id},
                                {"summary", "Rent Jan"},
                                {"detail", {{"after", created}}}}));

  update(id, body("2024-01-06", 12, "Rent January"));
  const Json updated = txn_snapshot(db, id);
  EXPECT_EQ(updated["transaction"]["date"], "2024-01-06");
  EXPECT_EQ(last_audit(), Json({{"action", "update"},
                                {"entity", "transaction"},
                                {"entity_id", id},
                                {"summary", "Rent January"},
                                {"detail", {{"before", created}, {"after", updated}}}}));

  const SegmentChange change = change_segment(db, id, "Oak");
  EXPECT_EQ(change.property_tag, "Oak");
  // No document owns this entry, so none is reported and the audit summary names only the old and
  // new segment, with "(none)" standing for an empty one.
  EXPECT_FALSE(change.document);
  const Json tagged = txn_snapshot(db, id);
  EXPECT_EQ(last_audit(), Json({{"action", "update"},
                                {"entity", "transaction"},
                                {"entity_id", id},
                                {"summary", "Segment changed from (none) to Oak"},
                                {"detail", {{"before", updated}, {"after", tagged}}}}));

  delete_transaction(db, id);
  // The summary is the description the entry had last. Only "before" is recorded, and it equals
  // the snapshot taken ahead of the delete, since afterwards there is no entry to read.
  EXPECT_EQ(last_audit(), Json({{"action", "delete"},
                                {"entity", "transaction"},
                                {"entity_id", id},
                                {"summary", "Rent January"},
                                {"detail", {{"before", tagged}}}}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM transaction_lines"), 0) << "the lines go with the entry";
}

TEST_F(TransactionsTest, MissingEntriesAnswerNotFound) {
  // The fixture starts without entries, so id 77 cannot exist. The lambdas capture by reference
  // and run inside this loop, while everything they refer to is still alive.
  for (const auto& [what, call] : std::vector<std::pair<std::string, std::function<void()>>>{
           {"update", [&] { update(77, body("2024-01-05", 1)); }},
           {"delete", [&] { delete_transaction(db, 77); }},
           {"segment", [&] { change_segment(db, 77, "Oak"); }}}) {
    const auto refused = refusal_of(call);
    EXPECT_EQ(refused.status, 404) << what;
    EXPECT_EQ(refused.message, "Transaction not found.") << what;
  }
}

// The same entry goes through both cases: a body without the key keeps "b1", then a body with an
// explicit null clears it. Treating the two alike would make every ordinary edit drop the entry
// out of its batch.
TEST_F(TransactionsTest, BatchIdIsSetOnlyWhenTheBodyHasTheKey) {
  Json request = body("2024-01-05", 10);
  request["batch_id"] = "b1";
  const std::int64_t id = create(request);
  const std::string where = " FROM transactions WHERE id = " + std::to_string(id);
  update(id, body("2024-01-05", 11));
  EXPECT_EQ(text("SELECT batch_id" + where), "b1");
  request["batch_id"] = nullptr;
  update(id, request);
  // The NULL test is done in SQL, so an empty string left in the column would not pass for a
  // cleared batch.
  EXPECT_EQ(count("SELECT batch_id IS NULL" + where), 1);
}

// Flags are matched line by line on account and amount. The new credit of 5, or 500 cents, takes
// one flag from the two old lines of 500. The credit of 4 has no counterpart and starts uncleared,
// so the second old flag is not carried over.
TEST_F(TransactionsTest, EditCarriesEachBankPostedFlagToOneMatchingLine) {
  // An imported entry: the bank line and a second identical one are bank-posted.
  Posting imported{.date = "2024-02-01", .description = "Card"};
  imported.lines = {{.account_id = checking, .credit = 500, .cleared = true},
                    {.account_id = checking, .credit = 500, .cleared = true},
                    {.account_id = utilities, .debit = 1000}};
  const std::int64_t id = post_entry(db, imported);

  const Json edit = {{"date", "2024-02-01"},
                     {"description", "Card"},
                     {"lines", Json::array({{{"account_id", checking}, {"credit", 5}},
                                            {{"account_id", checking}, {"credit", 4}},
                                            {{"account_id", account("6020")}, {"debit", 9}}})}};
  update(id, edit);
  // Ordering by id gives the lines in the order of the request, which the expected pairs rely on.
  SQLite::Statement lines(db, "SELECT credit, cleared FROM transaction_lines WHERE transaction_id = ? ORDER BY id");
  lines.bind(1, id);
  std::vector<std::pair<std::int64_t, int>> seen;
  while (lines.executeStep()) seen.emplace_back(lines.getColumn(0).getInt64(), lines.getColumn(1).getInt());
  // Pairs of credit and cleared flag. The last line is a debit of 9 on another account, hence its
  // credit of 0.
  const std::vector<std::pair<std::int64_t, int>> expected = {{500, 1}, {400, 0}, {0, 0}};
  EXPECT_EQ(seen, expected) << "the unchanged bank line keeps its flag; the changed and the new category line start "
                               "uncleared";
}

TEST_F(TransactionsTest, ReconciledEntryRefusesEditAndDeleteButNotItsSegment) {
  const std::int64_t id = post("2024-01-05", checking, rent, 100);
  // Only the checking line is marked. One reconciled line is enough to lock the whole entry,
  // including its unmarked rent line.
  db.exec("UPDATE transaction_lines SET cleared = 1, reconciliation_id = 3 WHERE account_id = " +
          std::to_string(checking));
  auto refused = refusal_of([&] { update(id, body("2024-01-05", 1)); });
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.message,
            "This transaction is part of a completed reconciliation. Undo that reconciliation before editing it.");
  // Only the refused edit carries a code that a caller can test for; the refused delete has an
  // empty one and differs in the last words of its message.
  EXPECT_EQ(refused.code, "reconciled");
  refused = refusal_of([&] { delete_transaction(db, id); });
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.message,
            "This transaction is part of a completed reconciliation. Undo that reconciliation before deleting it.");
  EXPECT_EQ(refused.code, "");
  // The reconciled entry still accepts a new segment, unlike an entry in a closed period, where
  // that change is refused too.
  EXPECT_EQ(change_segment(db, id, "Oak").property_tag, "Oak");
}

// Documents that post, reverse or pay entries, as real rows of their tables.
class DocumentLockTest : public TransactionsTest {
 protected:
  DocumentLockTest() {
    install_document_hooks();
    // The entries are dated from the 1st to the 6th and take fixed roles: 0 posts the invoice, 1
    // reverses it, 2 pays it, 3 posts the bill, 4 pays that bill and 5 posts the vendor credit.
    // The literal zero in the date limits this loop to nine entries.
    for (int i = 0; i < 6; ++i) entries.push_back(post("2024-01-0" + std::to_string(i + 1), checking, rent, 100));
    db.exec("INSERT INTO invoices (invoice_number, invoice_date, due_date, status, txn_id, void_txn_id) VALUES "
            "('1001', '2024-01-01', '2024-01-31', 'void', " + id(0) + ", " + id(1) + ")");
    // The literal invoice_id 1 relies on the row above being the first in its table; the bill
    // payment below depends on its bill in the same way.
    db.exec("INSERT INTO invoice_payments (invoice_id, txn_id, amount_cents, paid_date) VALUES (1, " + id(2) +
            ", 100, '2024-01-03')");
    // The bill number is left empty on purpose of the messages: it is shown as "(no number)", and
    // the empty credit number further down as "(credit memo)".
    db.exec("INSERT INTO bills (bill_number, bill_date, due_date, status, txn_id) VALUES ('', '2024-01-01', "
            "'2024-01-31', 'open', " + id(3) + ")");
    db.exec("INSERT INTO bill_payments (bill_id, txn_id, amount_cents, paid_date) VALUES (1, " + id(4) +
            ", 100, '2024-01-05')");
    db.exec("INSERT INTO vendor_credits (credit_number, credit_date, status, txn_id) VALUES ('', '2024-01-06', "
            "'open', " + id(5) + ")");
  }
  // Gives the id as text for splicing into SQL. The entries must already be posted, as the index
  // is not checked.
  std::string id(int index) { return std::to_string(entries[index]); }
  // The position is the role of the entry, so tests pick a posting, reversal or payment by index.
  // Inserting an entry in the middle would shift all of them.
  std::vector<std::int64_t> entries;
};

TEST_F(DocumentLockTest, OwnedAndPaymentEntriesRefuseHandEdits) {
  // One message per entry, in the order of entries. The first two are equal because a reversing
  // entry belongs to its invoice in the same way as the posting one, while payments point to
  // undoing the payment instead.
  const std::vector<std::string> messages = {
      "This entry was posted by invoice 1001. To {verb} it, use the Invoices screen — a draft can be edited freely, "
      "and a finalized invoice can be voided.",
      "This entry was posted by invoice 1001. To {verb} it, use the Invoices screen — a draft can be edited freely, "
      "and a finalized invoice can be voided.",
      "This entry is a payment against invoice 1001. To {verb} it, open that invoice and undo the payment, so the "
      "invoice balance stays in step with the ledger.",
      "This entry was posted by bill (no number). To {verb} it, use the Bills screen — a draft can be edited freely, "
      "and a posted bill can be voided.",
      "This entry is a payment against bill (no number). To {verb} it, open that bill and undo the payment, so the "
      "bill balance stays in step with the ledger.",
      "This entry was posted by vendor credit (credit memo). To {verb} it, use the Vendor Credits screen — a draft "
      "can be edited freely, and a posted credit can be voided.",
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The loop variable is a std::string, so the comparison below is by text and not by pointer.
    // An update is worded as "change" and a delete as "remove".
    for (const std::string verb : {"change", "remove"}) {
      std::string expected = messages[i];
      // The 6 is the length of "{verb}", which occurs once in each message.
      expected.replace(expected.find("{verb}"), 6, verb);
      const auto refused = refusal_of([&] {
        if (verb == "change") {
          update(entries[i], body("2024-01-09", 1));
        } else {
          delete_transaction(db, entries[i]);
        }
      });
      EXPECT_EQ(refused.status, 409) << "entry " << i << " " << verb;
      EXPECT_EQ(refused.message, expected) << "entry " << i << " " << verb;
    }
  }
  // All six entries survived the twelve attempts.
  EXPECT_EQ(count("SELECT COUNT(*) FROM transactions"), 6);
  const std::int64_t ordinary = post("2024-01-09", checking, rent, 100);
  // An entry that no document refers to has no owner, so the lock does not spread to ordinary
  // entries in the same ledger.
  EXPECT_FALSE(entry_owner(db, ordinary, "change"));
}

// Whichever entry of a document moves, the document and all its entries
// (posting, reversing, payments) move with it, so no property keeps half.
TEST_F(DocumentLockTest, SegmentMovesTheDocumentAndEveryEntryItOwns) {
  // Set far back so that a fresh timestamp is certain to differ. The column holds whole seconds,
  // and a row written and changed within the same second could otherwise look untouched.
  db.exec("UPDATE invoices SET updated_at = '2000-01-01 00:00:00'");
  const SegmentChange posting = change_segment(db, entries[0], "Maple");
  EXPECT_EQ(posting.document, "invoice 1001");
  EXPECT_EQ(text("SELECT property_tag FROM invoices"), "Maple");
  EXPECT_NE(text("SELECT updated_at FROM invoices"), "2000-01-01 00:00:00");
  // The three entries are the posting, the reversal and the payment, and the count below finds the
  // same number tagged Maple.
  EXPECT_EQ(last_audit()["summary"], "Segment changed from (none) to Maple, and on invoice 1001 and its 3 entries");
  EXPECT_EQ(count("SELECT COUNT(*) FROM transactions WHERE property_tag = 'Maple'"), 3);

  // Starts from the payment this time. That no entry is left on Maple shows the move reached the
  // posting and the reversal too, not just the entry that was named.
  const SegmentChange payment = change_segment(db, entries[2], "Oak");
  EXPECT_EQ(payment.document, "invoice 1001");
  EXPECT_EQ(text("SELECT property_tag FROM invoices"), "Oak") << "a payment entry moves its invoice too";
  EXPECT_EQ(count("SELECT COUNT(*) FROM transactions WHERE property_tag = 'Maple'"), 0);

  EXPECT_EQ(change_segment(db, entries[3], "Oak").document, "bill (no number)");
  EXPECT_EQ(text("SELECT property_tag FROM bills"), "Oak");
  EXPECT_EQ(change_segment(db, entries[5], "").document, "vendor credit (credit memo)");
  // A document with a single entry is named without an entry count. The change is also audited
  // when the old and the new segment are both empty.
  EXPECT_EQ(last_audit()["summary"], "Segment changed from (none) to (none), and on vendor credit (credit memo)");
}

TEST_F(TransactionsTest, ClosedPeriodFreezesEntriesButNotTheirBatch) {
  // Both entries are posted before the books are closed, since an insert dated inside the closed
  // period is refused afterwards.
  const std::int64_t closed = post("2024-06-30", checking, rent, 100);
  const std::int64_t open = post("2025-01-01", checking, rent, 100);
  close_through("2024-12-31");
  const std::string closed_id = std::to_string(closed);
  // The closing date itself is closed, as the insert on 2024-12-31 shows. An update is refused
  // when either its old or its new date is closed: one case moves an entry out of the period,
  // another moves one in.
  const std::vector<std::pair<std::string, std::function<void()>>> refused = {
      {"insert on the closing date", [&] { create(body("2024-12-31", 1)); }},
      {"edit of a closed entry", [&] { update(closed, body("2025-02-01", 1)); }},
      {"move into the closed period", [&] { update(open, body("2024-06-30", 1)); }},
      {"delete of a closed entry", [&] { delete_transaction(db, closed); }},
      {"segment of a closed entry", [&] { change_segment(db, closed, "Oak"); }},
  };
  for (const auto& [what, call] : refused) {
    // Each attempt runs in its own savepoint, so whatever it wrote before failing cannot affect
    // the next case. ROLLBACK TO leaves the savepoint in place, which is why a RELEASE has to
    // follow.
    db.exec("SAVEPOINT attempt");
    EXPECT_NE(database_error_of(call).find("CLOSED_BOOKS"), std::string::npos) << what;
    db.exec("ROLLBACK TO attempt; RELEASE attempt");
  }
  // An empty text means that no database error was raised. Of the columns tried on a closed entry,
  // only batch_id may still change, so a closed entry can join or leave a batch.
  EXPECT_EQ(database_error_of([&] { db.exec("UPDATE transactions SET batch_id = 'b' WHERE id = " + closed_id); }), "");
  EXPECT_EQ(database_error_of([&] { update(open, body("2025-01-02", 3)); }), "");
  // Confirms that the closed entry still has its original date after the refused edit and the
  // accepted batch change.
  EXPECT_EQ(txn_snapshot(db, closed)["transaction"]["date"], "2024-06-30");
}

}  // namespace
}  // namespace quilby
