/*
 * Exercises the email settings endpoints over HTTP and compares replies, stored settings, audit
 * entries and the mail that reaches a loopback SMTP server. The suite opens one company and makes
 * its certificates once; a test that sends mail starts a server, saves settings that lead to it
 * and posts to the test-message endpoint. Saved settings carry over from one test to the next, so
 * point_at writes the password and the other fields together. The timeout test goes round HTTP and
 * calls deliver itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <future>
#include <string>
#include <vector>

#include "open_company_suite.h"
#include "settings/email_sender.h"
#include "base/refusal.h"
#include "smtp_test_server.h"
#include "test_app.h"

namespace quilby::test {
namespace {

// One company whose mail settings each test sets as it needs; real SMTP
// servers on loopback, one per test, and a test CA made for the suite.
class EmailApiTest : public OpenCompanySuite<EmailApiTest> {
 protected:
  static void SetUpTestSuite() {
    open_company("Mail Test", "password-mail");
    folder = make_temp_dir("quilby-smtp");
    make_test_certificates(folder / "certs");
  }

  // GoogleTest calls only this version, which hides the inherited one, so the base teardown has to
  // be called by name or it would be skipped.
  static void TearDownTestSuite() {
    OpenCompanySuite::TearDownTestSuite();
    std::filesystem::remove_all(folder);
  }

  // Set again before each test because the certificate test unsets it; otherwise the result of a
  // later TLS test would depend on the running order.
  void SetUp() override { setenv("SSL_CERT_FILE", (folder / "certs" / "ca.pem").c_str(), 1); }

  // Arguments for the test server, not values for the settings: the server is told "starttls"
  // where the saved setting says "tls".
  static std::vector<std::string> tls(const char* security) {
    return {"--security", security, "--certs", (folder / "certs").string()};
  }

  // Settings for a server on loopback; the password is sent only when given.
  static void point_at(int port, const char* security, const std::string& user = "", const std::string& password = "") {
    Json body = {{"smtp_host", "127.0.0.1"}, {"smtp_port", port}, {"smtp_security", security}, {"smtp_username", user},
                 {"email_from", "office@mail-test.example"}, {"email_from_name", "Mail Test"}};
    // An empty password in a save means "keep the old one", so "-clear-" is sent instead;
    // otherwise a password from an earlier test would stay in force.
    body["smtp_password"] = password.empty() ? "-clear-" : password;
    const Reply saved = client->put("/api/email-settings", body);
    // A failed ASSERT leaves only this helper: the calling test is marked as failed but runs on.
    ASSERT_EQ(saved.status, 200) << saved.body;
  }

  static Json settings() { return client->get("/api/email-settings").json(); }
  // Relies on the audit log listing its newest entry first. Tests compare the entry before and
  // after a refused send to show that nothing was recorded.
  static Json last_audit() { return client->get("/api/audit-log?limit=1").json()[0]; }

  static inline std::filesystem::path folder;
};

TEST_F(EmailApiTest, SettingsAreCheckedInOrderAndNeverShowThePassword) {
  struct Case {
    Json body;
    int status;
    std::string error;
  };
  const std::string port_error =
      "The port must be a number between 1 and 65535 (587 for TLS, 465 for SSL are the usual ones).";
  // Each refused object holds a single bad value, so one message is expected. The ports 0 and
  // 65536 lie just outside the range, and "4x5" must not be read as 4. The last body is accepted
  // although its port is a string and its values have spaces around them.
  const Case cases[] = {
      {Json::array({1}), 400, "Invalid request body."},
      {{{"smtp_port", 0}}, 400, port_error},
      {{{"smtp_port", 65536}}, 400, port_error},
      {{{"smtp_port", "4x5"}}, 400, port_error},
      {{{"smtp_port", 25}, {"smtp_security", "starttls"}}, 400, "Security must be one of: tls, ssl, none."},
      {{{"smtp_security", "none"}, {"email_from", "office"}}, 400, "\"office\" does not look like an email address."},
      {{{"smtp_host", " mail.example.com "}, {"smtp_port", "465"}, {"smtp_security", " SSL "},
        {"smtp_username", " me@mail-test.example "}, {"email_from", ""}, {"smtp_password", " s3cret pass "}},
       200, ""},
  };
  for (const Case& c : cases) {
    const Reply reply = client->put("/api/email-settings", c.body);
    EXPECT_EQ(reply.status, c.status) << c.body.dump() << "\n" << reply.body;
    if (!c.error.empty()) {
      EXPECT_EQ(reply.json().value("error", ""), c.error) << c.body.dump();
    }
  }
  // The accepted body comes back normalised: " SSL " as "ssl", "465" as a number, host and user
  // name without their spaces. With email_from empty it still counts as configured, because the
  // user name is an address and can serve as the sender.
  const Json saved = settings();
  EXPECT_EQ(saved, Json({{"smtp_host", "mail.example.com"}, {"smtp_port", 465}, {"smtp_security", "ssl"},
                         {"smtp_username", "me@mail-test.example"}, {"email_from", ""}, {"email_from_name", ""},
                         {"has_password", true}, {"configured", true}}))
      << saved.dump();
  EXPECT_EQ(last_audit()["summary"], "Updated email (SMTP) settings");
  // The search is for a piece from inside the password, so it matches whether or not the
  // surrounding spaces were kept.
  for (const char* path : {"/api/email-settings", "/api/company/profile", "/api/audit-log?limit=5"}) {
    EXPECT_EQ(client->get(path).body.find("s3cret"), std::string::npos) << path;
  }
  std::ifstream log(app->data_dir() / "quilby.log");
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(logged.find("s3cret"), std::string::npos);

  // absent or empty keeps the password, "-clear-" empties it
  ASSERT_EQ(client->put("/api/email-settings", {{"smtp_host", "mail.example.com"}, {"smtp_password", ""}}).status, 200);
  EXPECT_TRUE(settings()["has_password"]);
  ASSERT_EQ(client->put("/api/email-settings", {{"smtp_password", "-clear-"}}).status, 200);
  EXPECT_FALSE(settings()["has_password"]);

  // a user name that is no address gives no From, so nothing is set up
  ASSERT_EQ(client->put("/api/email-settings", {{"smtp_username", "me"}}).status, 200);
  EXPECT_FALSE(settings()["configured"]);
  const Reply test = client->post("/api/email-settings/test");
  EXPECT_EQ(test.status, 400);
  EXPECT_EQ(test.json().value("error", ""), EMAIL_NOT_SET_UP);
}

TEST_F(EmailApiTest, TheTestMessageGoesToTheSenderOverStartTlsWithALogin) {
  // The lambda is called on the spot: it adds the login to the TLS arguments before the server is
  // constructed with them.
  SmtpTestServer server(folder / "starttls", [] {
    auto options = tls("starttls");
    options.insert(options.end(), {"--user", "office@mail-test.example", "--password", "app pass"});
    return options;
  }());
  point_at(server.port(), "tls", "office@mail-test.example", "app pass");
  // Only these two fields change; the rest stay as point_at saved them. Without email_from the
  // sender has to come from the user name, and the "ë" forces an encoded From header.
  ASSERT_EQ(client->put("/api/email-settings", {{"email_from", ""}, {"email_from_name", "Zoë's Lettings"}}).status, 200);
  // No "to" is given, so the message goes to the sender's own address.
  const Reply reply = client->post("/api/email-settings/test");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["to"], "office@mail-test.example");

  const std::vector<Json> received = server.messages();
  ASSERT_EQ(received.size(), 1u);
  const Json& mail = received[0];
  EXPECT_EQ(mail["rcpt_tos"], Json::array({"office@mail-test.example"}));
  EXPECT_EQ(mail["headers"]["From"], "Zoë's Lettings <office@mail-test.example>");
  // The raw header must be a Base64 encoded word, since a plain mail header holds ASCII only; the
  // check above sees the decoded text.
  EXPECT_TRUE(mail["raw_headers"]["From"].get<std::string>().starts_with("=?UTF-8?B?")) << mail.dump();
  EXPECT_EQ(mail["headers"]["Subject"], "Quilby test email");
  ASSERT_EQ(mail["parts"].size(), 1u);
  EXPECT_EQ(mail["parts"][0]["type"], "text/plain");
  EXPECT_EQ(mail["parts"][0]["charset"], "utf-8");
  EXPECT_EQ(mail["parts"][0]["content"], "This is a test email from Quilby. Your email settings work.");
  EXPECT_EQ(last_audit()["summary"], "Sent test email to office@mail-test.example");
}

TEST_F(EmailApiTest, ImplicitTlsVerifiesTheCertificate) {
  SmtpTestServer server(folder / "ssl", tls("ssl"));
  point_at(server.port(), "ssl");
  // Both comma and semicolon separate recipients, spaces are trimmed and empty pieces dropped, so
  // this string gives two addresses.
  const Reply sent = client->post("/api/email-settings/test", {{"to", "a@one.example; b@two.example,, "}});
  ASSERT_EQ(sent.status, 200) << sent.body;
  ASSERT_EQ(server.messages().size(), 1u);
  EXPECT_EQ(server.messages()[0]["rcpt_tos"], Json::array({"a@one.example", "b@two.example"}));
  EXPECT_EQ(server.messages()[0]["headers"]["To"], "a@one.example, b@two.example");

  // without the test CA the same server is not trusted, and nothing is recorded
  unsetenv("SSL_CERT_FILE");
  const Json before = last_audit();
  const Reply refused = client->post("/api/email-settings/test", {{"to", "a@one.example"}});
  EXPECT_EQ(refused.status, 400);
  const std::string prefix = "Could not send through 127.0.0.1:" + std::to_string(server.port()) + " — SSLError: ";
  EXPECT_TRUE(refused.json().value("error", "").starts_with(prefix)) << refused.body;
  // The count is still the one from the first send: the handshake failed before any message was
  // handed over.
  EXPECT_EQ(server.messages().size(), 1u);
  EXPECT_EQ(last_audit(), before);
}

TEST_F(EmailApiTest, EachFailureOfAServerIsItsOwnSentence) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* security;
    std::string user;
    std::string error_start;
  };
  const Case cases[] = {
      {"refused login", {"--refuse-login"}, "none", "office@mail-test.example", LOGIN_REFUSED},
      {"dropped connection", {"--behaviour", "drop"}, "none", "", " — ConnectionError: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmtpTestServer server(folder / c.what, c.options);
    point_at(server.port(), c.security, c.user, c.user.empty() ? "" : "wrong");
    const Json before = last_audit();
    const Reply reply = client->post("/api/email-settings/test", {{"to", "a@one.example"}});
    EXPECT_EQ(reply.status, 400);
    const std::string error = reply.json().value("error", "");
    if (c.error_start.starts_with(" — ")) {
      EXPECT_TRUE(error.starts_with("Could not send through 127.0.0.1:" + std::to_string(server.port()) + c.error_start))
          << error;
    } else {
      EXPECT_EQ(error, c.error_start);
    }
    EXPECT_EQ(last_audit(), before);
  }

  // One bad address refuses the whole list. The saved settings still lead to the last server,
  // which is gone by now, so this answer also shows that recipients are checked before a
  // connection is tried.
  const Reply none = client->post("/api/email-settings/test", {{"to", "a@one.example, nobody"}});
  EXPECT_EQ(none.json().value("error", ""), RECIPIENT_REQUIRED);
}

TEST_F(EmailApiTest, AServerThatNeverAnswersTimesOut) {
  SmtpTestServer server(folder / "silent", {"--behaviour", "silent"});
  EmailSettings settings;
  settings.host = "127.0.0.1";
  settings.port = server.port();
  settings.security = "none";
  const OutgoingMail mail{settings, {"office@mail-test.example", "", {"a@one.example"}, "Hello", "Hi", std::nullopt}};
  try {
    // Called directly so that a short limit can be passed. Returning normally is the failure here;
    // the expected way out is a Refusal.
    deliver(mail, 1);
    ADD_FAILURE() << "a silent server was taken for a sent message";
  } catch (const Refusal& refusal) {
    EXPECT_TRUE(std::string(refusal.what()).find(" — TimeoutError: ") != std::string::npos) << refusal.what();
  }
}

TEST_F(EmailApiTest, OtherRequestsAreAnsweredWhileTheServerIsTalkedTo) {
  SmtpTestServer server(folder / "gated", {"--behaviour", "gated"});
  point_at(server.port(), "none");
  // A second client with the same session cookie, because the first one is used on this thread
  // while the send is still waiting.
  Client sender = app->client();
  sender.set_cookie(client->cookie());
  auto sending = std::async(std::launch::async, [&] { return sender.post("/api/email-settings/test", {{"to", "a@one.example"}}); });
  ASSERT_EQ(server.next_line(), "data");
  // the message is in the server's hands: a read and a write go through meanwhile
  EXPECT_EQ(client->get("/api/email-settings").status, 200);
  const Reply payee = client->post("/api/payees", {{"name", "Written meanwhile"}});
  EXPECT_EQ(payee.status, 200) << payee.body;
  // Has to come before sending.get(), which would otherwise wait for an answer the gate is holding
  // back.
  server.open_gate();
  const Reply sent = sending.get();
  EXPECT_EQ(sent.status, 200) << sent.body;
  EXPECT_EQ(last_audit()["summary"], "Sent test email to a@one.example");
}

}  // namespace
}  // namespace quilby::test
