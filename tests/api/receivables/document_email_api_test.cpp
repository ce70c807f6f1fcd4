/*
 * Checks which invoices and statements may be emailed, what subject and text they go out with, and
 * what the audit log records. Documents in each needed state are created once, and mail is
 * delivered to a local SMTP server whose received messages the tests read back. The tests share
 * that server and the saved email settings, so their order matters: the refusal test needs mail
 * not yet set up and no messages received, and the later ones call configure() before sending.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "invoice_fixture.h"
#include "settings/email_sender.h"
#include "smtp_test_server.h"

namespace quilby::test {
namespace {

// One company with a finalized invoice of a line described "<b>" for
// 100.00 (paid in full), a draft, a void invoice and an open overdue one,
// and a plain SMTP server on loopback for the suite.
class DocumentEmailApiTest : public InvoiceSuite<DocumentEmailApiTest> {
 protected:
  static void SetUpTestSuite() {
    open_books("Harbor Lets");
    // The folder has to exist before the first SetUp, which hands it to the mail server.
    folder = make_temp_dir("quilby-mail-docs");
    // The description is an HTML tag, so the sent mail shows whether it is escaped.
    paid = finalized(body("2026-01-05", 1, 100), "HL-1", "<b>");
    ASSERT_EQ(client->post(path(paid, "/payments"), {{"paid_date", "2026-01-20"}, {"amount", 100}, {"bank_account_id", checking}}).status, 200);
    draft = create(body("2026-01-06"));
    voided = finalized(body("2026-01-07"), "HL-2", "Work");
    ASSERT_EQ(client->post(path(voided, "/void"), {{"date", "2026-01-08"}}).status, 200);
    open_one = finalized(body("2026-02-01", 1, 50), "HL-3", "Parking");
    // This customer never gets an invoice, which gives the statement with nothing owed.
    settled = make_payee("Settled Tenant", "customer");
  }

  // The body is a copy, so the changes stay in here. It needs at least one line, whose description
  // is replaced.
  static std::int64_t finalized(Json draft_body, const std::string& number, const std::string& description) {
    draft_body["invoice_number"] = number;
    draft_body["lines"][0]["description"] = description;
    const std::int64_t id = create(draft_body);
    EXPECT_EQ(client->post(path(id, "/finalize")).status, 200);
    return id;
  }

  static void TearDownTestSuite() {
    // The server goes first because it was given the folder that is deleted last.
    server.reset();
    InvoiceSuite::TearDownTestSuite();
    std::filesystem::remove_all(folder);
  }

  void SetUp() override {
    // SetUp runs before each test, but the server is static and is started only once, so messages
    // add up across tests.
    if (server) return;
    server = std::make_unique<SmtpTestServer>(folder, std::vector<std::string>{});
  }

  // The port is asked of the running server, so this can only be called once SetUp has run.
  static void configure() {
    const Reply saved = client->put("/api/email-settings", {{"smtp_host", "127.0.0.1"}, {"smtp_port", server->port()},
                                                            {"smtp_security", "none"}, {"email_from", "office@harbor.example"}});
    ASSERT_EQ(saved.status, 200) << saved.body;
  }

  // Needs at least one received message, because back() on an empty list is undefined.
  static Json last_mail() { return server->messages().back(); }
  static std::string part(const Json& mail, const char* type) {
    for (const Json& p : mail["parts"]) {
      if (p["type"] == type) return p["content"];
    }
    // Returning a phrase instead of an empty string makes a missing part easy to see in the
    // failure output.
    return "(no " + std::string(type) + " part)";
  }
  static Json last_audit() { return client->get("/api/audit-log?limit=1").json()[0]; }

  static inline std::filesystem::path folder;
  static inline std::unique_ptr<SmtpTestServer> server;
  static inline std::int64_t paid = 0, draft = 0, voided = 0, open_one = 0, settled = 0;
};

TEST_F(DocumentEmailApiTest, RefusalsComeFirstAndSendNothing) {
  struct Case {
    std::string path;
    Json body;
    int status;
    std::string error;
  };
  // Only the sendable invoice reports that email is not set up. The other rows get their own
  // message in the same state, so the document and the date are checked before the mail settings.
  const Case cases[] = {
      {path(paid, "/email"), {{"to", "tenant@example.com"}}, 400, EMAIL_NOT_SET_UP},
      {path(999999, "/email"), {{"to", "tenant@example.com"}}, 404, "Invoice not found."},
      {path(draft, "/email"), {{"to", "tenant@example.com"}}, 409,
       "Finalize this invoice before emailing it — a draft is not a real document yet."},
      {path(voided, "/email"), {{"to", "tenant@example.com"}}, 409,
       "This invoice was voided. Emailing a void invoice would only confuse the customer."},
      {"/api/statements/" + std::to_string(customer) + "/email", {{"to", "a@b.example"}, {"as_of", "2026-02-30"}}, 400,
       "Invalid date '2026-02-30' — expected YYYY-MM-DD."},
      {"/api/statements/999999/email", {{"to", "a@b.example"}}, 404, "Customer not found."},
  };
  // The whole newest audit row is kept, so a new row for a refused request would make the
  // comparison fail.
  const Json before = last_audit();
  for (const Case& c : cases) {
    const Reply reply = client->post(c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << c.path << "\n" << reply.body;
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.path;
  }
  EXPECT_EQ(last_audit(), before);
  EXPECT_TRUE(server->messages().empty());
}

TEST_F(DocumentEmailApiTest, APaidInvoiceGoesOutWithBothBodiesEscapedOnlyInHtml) {
  configure();
  // Two addresses are split at the semicolon, the blank subject falls back to the default, and the
  // message loses its outer spaces.
  const Reply sent = client->post(path(paid, "/email"), {{"to", "tenant@example.com; owner@example.com"},
                                                         {"subject", "   "}, {"message", " Thanks for March! "}});
  ASSERT_EQ(sent.status, 200) << sent.body;
  EXPECT_EQ(sent.json()["to"], Json::array({"tenant@example.com", "owner@example.com"}));
  const Json mail = last_mail();
  EXPECT_EQ(mail["content_type"], "multipart/alternative");
  EXPECT_EQ(mail["headers"]["Subject"], "Invoice HL-1 from Harbor Lets");
  EXPECT_EQ(mail["rcpt_tos"], Json::array({"tenant@example.com", "owner@example.com"}));
  // The plain part keeps the tag as typed. The due date is 30 days after 2026-01-05, and the full
  // payment leaves 100.00 - 100.00 = 0.00.
  EXPECT_EQ(part(mail, "text/plain"),
            "Thanks for March!\n\nInvoice HL-1 from Harbor Lets\nInvoice date: 2026-01-05   Due: 2026-02-04\n\n"
            "  <b> — 100.00\n\nTotal: 100.00\nPaid so far: 100.00\nBalance due: 0.00");
  const std::string html = part(mail, "text/html");
  for (const char* shown : {"<p>Thanks for March!</p>", "<h2>Harbor Lets</h2>", "&lt;b&gt;", "Balance due", "max-width:560px"}) {
    EXPECT_NE(html.find(shown), std::string::npos) << shown << "\n" << html;
  }
  // Looks for the raw tag right after its table cell opens, where the description would appear if
  // it were not escaped.
  EXPECT_EQ(html.find("<td style=\"padding:6px 0;border-bottom:1px solid #eee\"><b>"), std::string::npos) << html;
  // the screen's preview is the message that goes out
  const Json preview = client->get(path(paid, "/email?message=Thanks%20for%20March!")).json();
  EXPECT_EQ(preview["subject"], "Invoice HL-1 from Harbor Lets");
  EXPECT_EQ(preview["text"], part(mail, "text/plain"));
  // Previewing a draft is refused just as sending it is.
  EXPECT_EQ(client->get(path(draft, "/email")).status, 409);
  const Json audit = last_audit();
  EXPECT_EQ(audit["summary"], "Emailed invoice HL-1 to tenant@example.com, owner@example.com");
  EXPECT_EQ(audit["entity"], "email");
  EXPECT_EQ(audit["entity_id"], paid);
}

TEST_F(DocumentEmailApiTest, StatementsListWhatIsOpenOrSayTheAccountIsSettled) {
  configure();
  // Only HL-3 is still open for this customer, as the others are paid, draft or void.
  const Reply open = client->post("/api/statements/" + std::to_string(customer) + "/email",
                                  {{"to", "tenant@example.com"}, {"as_of", "2026-03-13"}});
  ASSERT_EQ(open.status, 200) << open.body;
  EXPECT_EQ(open.json()["total_due"], 50.0);
  Json mail = last_mail();
  EXPECT_EQ(mail["headers"]["Subject"], "Statement from Harbor Lets — 50.00 due");
  // HL-3 is dated 2026-02-01 and due 30 days later on 2026-03-03, which is 10 days before the
  // as-of date.
  EXPECT_EQ(part(mail, "text/plain"),
            "Statement from Harbor Lets as of 2026-03-13\nFor: Acme Tenants\n\n  HL-3: 50.00 (10 days past due)\n\nTotal due: 50.00");
  EXPECT_NE(part(mail, "text/html").find("10 days past due"), std::string::npos);
  EXPECT_EQ(last_audit()["summary"], "Emailed statement (50.00 due) to tenant@example.com");

  // A subject that is not blank replaces the default one. No date is sent, so the server chooses
  // it.
  const Reply settled_one = client->post("/api/statements/" + std::to_string(settled) + "/email",
                                         {{"to", "paid-up@example.com"}, {"subject", "Your account"}});
  ASSERT_EQ(settled_one.status, 200) << settled_one.body;
  EXPECT_EQ(settled_one.json()["total_due"], 0.0);
  mail = last_mail();
  EXPECT_EQ(mail["headers"]["Subject"], "Your account");
  EXPECT_NE(part(mail, "text/plain").find("  Nothing is currently owed — the account is fully settled.\n"), std::string::npos);
  EXPECT_NE(part(mail, "text/html").find("Nothing is currently owed — this account is fully settled. Thank you!"),
            std::string::npos);
}

}  // namespace
}  // namespace quilby::test
