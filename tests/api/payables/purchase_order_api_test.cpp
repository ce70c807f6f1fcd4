// Purchase orders through the real server: the refusals in order, the number
// series, priced lines, the lifecycle with its conversion into a draft bill,
// the reopening when that draft is deleted, and the printed PO.
#include <ctime>

#include "payables_suite.h"

namespace quilby::test {
namespace {

// Drives the purchase order endpoints over HTTP and checks the replies, the stored orders and the
// audit log. The tests build bodies from one sample order, post it and read it back by id; the
// bills that conversion makes are read through the base suite. The company and its number series
// are shared by the tests, so the numbering test, which expects PO-1001 as the first number, has
// to run before another test creates an order.
class PurchaseOrderApiTest : public PayablesSuite<PurchaseOrderApiTest> {
 protected:
  static void SetUpTestSuite() { open_books("Purchase orders"); }

  // The first line prices 2.5 × "10.01" with the rate as text, the second leaves the quantity out
  // and sends the rate 40 as a number. The tests expect their total, 65.03, so a change here must
  // be carried into them.
  static Json order(const std::string& number = "") {
    return {{"vendor_id", vendor_id},
            {"po_number", number},
            {"po_date", "2026-05-04"},
            {"expected_date", "2026-05-20"},
            {"memo", "spring parts"},
            {"lines",
             {{{"description", "Valves"}, {"qty", 2.5}, {"rate", "10.01"}, {"expense_account_id", account("6080")}},
              {{"description", "Pipe"}, {"rate", 40}, {"expense_account_id", account("6010")}}}}};
  }

  // A bad status is recorded without stopping the test, because the ASSERT macros cannot be used
  // in a function that returns a value.
  static Json created(const Json& body) {
    const Reply reply = client->post("/api/purchase-orders", body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  }

  static std::string po_path(std::int64_t id, const std::string& rest = "") {
    return "/api/purchase-orders/" + std::to_string(id) + rest;
  }

  static Json po(std::int64_t id) { return client->get(po_path(id)).json(); }

  // The local calendar date, compared with the bill date that a conversion without a body fills
  // in. The buffer holds the ten characters of YYYY-MM-DD and the closing null.
  static std::string today() {
    char text[11];
    const std::time_t now = std::time(nullptr);
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
    return text;
  }
};

TEST_F(PurchaseOrderApiTest, NumbersFollowTheSeriesAndAreNeverShared) {
  // Asking for the next number does not reserve it: the first order with a blank number still
  // receives PO-1001.
  EXPECT_EQ(client->get("/api/purchase-orders/next-number").json()["po_number"], "PO-1001");
  const Json first = created(order());
  EXPECT_EQ(first["po_number"], "PO-1001");
  // The blanks around a typed number are trimmed, and a number of the series moves it on: after
  // PO-2040 comes PO-2041, not PO-1002.
  EXPECT_EQ(created(order(" PO-2040 "))["po_number"], "PO-2040");
  EXPECT_EQ(client->get("/api/purchase-orders/next-number").json()["po_number"], "PO-2041");
  EXPECT_EQ(created(order("ACME-7"))["po_number"], "ACME-7");
  EXPECT_EQ(created(order())["po_number"], "PO-2041") << "numbers outside the series do not count";

  // Counted after the creates above, so that only the refused post lies between the two readings.
  const std::size_t rows = audit_rows();
  const Reply taken = client->post("/api/purchase-orders", order("PO-2040"));
  EXPECT_EQ(taken.status, 400);
  EXPECT_EQ(taken.json().value("error", ""), "PO number \"PO-2040\" is already used.");
  EXPECT_EQ(audit_rows(), rows) << "nothing was written";
  // An edit is held to the same rule as a create: it may not take a number that another order
  // holds.
  const Reply renamed = client->put(po_path(first["id"]), order("PO-2040"));
  EXPECT_EQ(renamed.json().value("error", ""), "PO number \"PO-2040\" is already used.");
  EXPECT_EQ(client->put(po_path(first["id"]), order("")).status, 200) << "a blank number keeps the current one";
  EXPECT_EQ(po(first["id"])["po_number"], "PO-1001");

  const Json shown = po(first["id"]);
  EXPECT_EQ(shown["status"], "open");
  EXPECT_EQ(shown["vendor_name"], "Acme Plumbing");
  EXPECT_EQ(shown["expected_date"], "2026-05-20");
  EXPECT_EQ(shown["total_cents"], 6503) << "2.5 × 10.01 = 25.025, half up to 25.03, plus 40.00";
  EXPECT_EQ(shown["total"], 65.03);
  ASSERT_EQ(shown["lines"].size(), 2u);
  EXPECT_EQ(shown["lines"][0]["qty"], 2.5);
  // The rate was sent as the text "10.01" and is read back as a number.
  EXPECT_EQ(shown["lines"][0]["rate"], 10.01);
  EXPECT_EQ(shown["lines"][0]["amount"], 25.03);
  EXPECT_EQ(shown["lines"][0]["account_code"], "6080");
  EXPECT_EQ(shown["lines"][1]["qty"], 1.0) << "an absent quantity is one";
  // The log lists the newest row first, so this sees the edit with the blank number; another write
  // placed in between would hide it.
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Edited PO-1001 (65.03)");
}

TEST_F(PurchaseOrderApiTest, BodiesAreRefusedInOrder) {
  // The body is taken by value, so the good order stays intact for the next case. Keys in the
  // change replace whole values: a new "lines" drops both sample lines instead of merging with
  // them.
  auto with = [](Json body, const Json& change) {
    body.update(change);
    return body;
  };
  auto line = [](const Json& fields) {
    Json one = {{"description", "x"}, {"expense_account_id", account("6080")}, {"rate", 1}};
    one.update(fields);
    return Json{{"lines", Json::array({one})}};
  };
  const Json good = order();
  // Where a case carries two faults, the expected message shows which check comes first: a
  // malformed date is reported although vendor 0 is bad as well.
  const struct {
    Json body;
    std::string error;
  } cases[] = {
      {Json::array(), "Invalid request body."},
      {with(good, {{"po_date", ""}}), "A PO date is required."},
      {with(good, {{"po_date", "2026-13-01"}, {"vendor_id", 0}}),
       "Invalid PO date '2026-13-01' — expected YYYY-MM-DD."},
      {with(good, {{"expected_date", "soon"}, {"vendor_id", 0}}),
       "Invalid expected date 'soon' — expected YYYY-MM-DD."},
      {with(good, {{"vendor_id", nullptr}}), "A vendor is required."},
      {with(good, {{"vendor_id", "acme"}}), "Invalid vendor_id 'acme'."},
      {with(good, {{"lines", Json::object()}}), "A purchase order needs at least one line item."},
      {with(good, {{"lines", {"valves"}}}), "Line 1 is malformed."},
      {with(good, line({{"expense_account_id", ""}})), "Line 1 needs an expense account."},
      {with(good, line({{"expense_account_id", 1.5}})), "Line 1 has an invalid expense account."},
      {with(good, line({{"qty", "two"}})), "Line 1 has an invalid quantity."},
      {with(good, line({{"qty", true}})), "Line 1 has an invalid quantity."},
      {with(good, line({{"qty", -1}})), "Line 1 quantity must not be negative."},
      {with(good, line({{"rate", "cheap"}})), "Line 1 has an invalid rate."},
      {with(good, line({{"rate", -2}})), "Line 1 rate must not be negative."},
      {with(good, line({{"expense_account_id", 999999}})), "Unknown or inactive account id(s): [999999]."},
      {with(good, {{"vendor_id", 999999}}), "Unknown vendor."},
  };
  const std::size_t rows = audit_rows();
  for (const auto& c : cases) {
    const Reply reply = client->post("/api/purchase-orders", c.body);
    EXPECT_EQ(reply.status, 400) << c.body.dump();
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.body.dump();
  }
  EXPECT_EQ(audit_rows(), rows) << "nothing was written";
  EXPECT_EQ(client->get(po_path(999999)).json().value("error", ""), "Purchase order not found.");
  EXPECT_EQ(client->post(po_path(999999, "/convert")).status, 404);
  // The print page answers in plain text, without the JSON error object or the closing full stop.
  EXPECT_EQ(client->get("/purchase-orders/999999/print").body, "Purchase order not found");
}

TEST_F(PurchaseOrderApiTest, ConversionMakesADraftBillAndItsDeletionReopensThePo) {
  const std::int64_t id = created(order())["id"];
  // Sent without a body, so the bill takes the defaults checked below: today's date and Net 30.
  Reply reply = client->post(po_path(id, "/convert"));
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::int64_t bill_id = reply.json()["bill_id"];
  const Json bill = detail(bill_id);
  // Read back instead of written out, because the number depends on the orders that earlier tests
  // created.
  const std::string number = po(id)["po_number"];
  EXPECT_EQ(bill["status"], "draft");
  // The bill number is left blank; the PO number appears in the memo instead.
  EXPECT_EQ(bill["bill_number"], "");
  EXPECT_EQ(bill["bill_date"], today());
  EXPECT_EQ(bill["terms"], "Net 30");
  EXPECT_EQ(bill["memo"], "From " + number + " — spring parts");
  EXPECT_EQ(bill["total"], 65.03);
  ASSERT_EQ(bill["lines"].size(), 2u);
  EXPECT_EQ(bill["lines"][0]["amount"], 25.03);
  EXPECT_EQ(bill["lines"][0]["description"], "Valves");
  EXPECT_EQ(bill["lines"][1]["expense_account_id"], account("6010"));
  EXPECT_EQ(po(id)["status"], "converted");
  EXPECT_EQ(po(id)["converted_bill_id"], bill_id);
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Converted " + number + " to a draft bill");

  // These are refused with 409 for the state of the order, unlike the 400 that a faulty body gets.
  const struct {
    std::string method, rest, error;
  } refused[] = {
      {"POST", "/convert", "This PO is converted and cannot be converted."},
      {"POST", "/cancel", "This PO is already converted."},
      {"PUT", "", "This PO is converted and can no longer be edited."},
      {"DELETE", "",
       "This PO was converted to a bill and is kept for the record. Cancel is not available; delete the bill instead "
       "if needed."},
  };
  // Only the POST rows use their rest; PUT and DELETE go to the order itself.
  for (const auto& r : refused) {
    reply = r.method == "POST"  ? client->post(po_path(id, r.rest))
            : r.method == "PUT" ? client->put(po_path(id), order())
                                : client->del(po_path(id));
    EXPECT_EQ(reply.status, 409) << r.method << r.rest;
    EXPECT_EQ(reply.json().value("error", ""), r.error) << r.method << r.rest;
  }

  // path() addresses the bill, not the order; deleting the draft must clear the order's link and
  // put it back to open.
  reply = client->del(path(bill_id));
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(po(id)["status"], "open");
  EXPECT_TRUE(po(id)["converted_bill_id"].is_null());
  // The reopening is looked for among the five newest rows, so the test does not depend on where
  // the deletion logs it.
  bool reopened = false;
  for (const Json& row : client->get("/api/audit-log?limit=5").json()) {
    reopened |=
        row["entity"] == "purchase_order" && row["summary"] == "Reopened " + number + " — its draft bill was deleted";
  }
  EXPECT_TRUE(reopened);

  // A reopened order can be converted again, now with its own date and terms: 2026-06-01 plus 10
  // days is due on 2026-06-11.
  reply = client->post(po_path(id, "/convert"), {{"bill_date", "2026-06-01"}, {"terms", "Net 10"}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const Json again = detail(reply.json()["bill_id"]);
  EXPECT_EQ(again["bill_date"], "2026-06-01");
  EXPECT_EQ(again["due_date"], "2026-06-11");
  // The order is converted once more, so its state is refused with 409 before the unreadable date
  // matters.
  EXPECT_EQ(client->post(po_path(id, "/convert"), {{"bill_date", "someday"}}).status, 409);
}

TEST_F(PurchaseOrderApiTest, CancelledOrdersAreFinalButMayBeDeleted) {
  const std::int64_t id = created(order())["id"];
  ASSERT_EQ(client->post(po_path(id, "/cancel")).status, 200);
  EXPECT_EQ(po(id)["status"], "cancelled");
  EXPECT_EQ(client->post(po_path(id, "/convert")).json().value("error", ""),
            "This PO is cancelled and cannot be converted.");
  EXPECT_EQ(client->put(po_path(id), order()).json().value("error", ""),
            "This PO is cancelled and can no longer be edited.");
  // The filter covers the whole shared company, so the count of one holds only while no other test
  // leaves a cancelled order behind.
  EXPECT_EQ(client->get("/api/purchase-orders?status=cancelled").json().size(), 1u);
  // Unlike a converted order, a cancelled one can be deleted, and it then leaves both the detail
  // and the filtered list.
  ASSERT_EQ(client->del(po_path(id)).status, 200);
  EXPECT_EQ(client->get(po_path(id)).status, 404);
  EXPECT_TRUE(client->get("/api/purchase-orders?status=cancelled").json().empty());
  // An unknown vendor in the filter gives an empty list, not an error.
  EXPECT_EQ(client->get("/api/purchase-orders?vendor_id=999999").json().size(), 0u);
}

TEST_F(PurchaseOrderApiTest, ThePrintedOrderShowsTheLetterheadVendorAndLines) {
  const Json made = created(order("PO-7000"));
  // The id is converted explicitly because std::to_string has an overload for each numeric type
  // and needs a definite one.
  const Reply page = client->get("/purchase-orders/" + std::to_string(made["id"].get<std::int64_t>()) + "/print");
  ASSERT_EQ(page.status, 200);
  // The texts include computed values, 25.03 for the first line and 65.03 for the order, beside
  // the typed ones.
  for (const char* shown : {"Purchase order PO-7000", "class=\"letterhead\"", "Acme Plumbing", "Valves", "2.5", "10.01",
                            "25.03", "65.03", "spring parts", "window.print()"}) {
    EXPECT_NE(page.body.find(shown), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace quilby::test
