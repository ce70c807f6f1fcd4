// One unlocked company shared by the cases of a receivables suite, with the
// accounts, customers and request bodies the invoice cases use.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "open_company_suite.h"
#include "test_app.h"

namespace quilby::test {

// Opens one company for a suite and offers helpers that build request bodies, create payees and
// drafts, and read invoices back. A derived suite passes itself as Suite, so each has its own copy
// of the static ids below. SetUpTestSuite must call open_books first, since body() uses the
// customer and sales account found there.
template <class Suite>
class InvoiceSuite : public OpenCompanySuite<Suite> {
 protected:
  using Base = OpenCompanySuite<Suite>;

  static void open_books(const std::string& name) {
    Base::open_company(name, "password-" + name);
    // Account ids are looked up by code, so no case depends on the ids the company happened to
    // assign.
    for (const Json& a : Base::client->get("/api/accounts").json()) {
      const std::string code = a["code"];
      if (code == "1000") checking = a["id"];
      if (code == "1100") receivable = a["id"];
      if (code == "2100") credit_card = a["id"];
      if (code == "4000") sales = a["id"];
      if (code == "4100") services = a["id"];
    }
    // Zero means the account was not found; stopping here avoids creating the customer in a
    // company without the expected accounts.
    ASSERT_NE(services, 0);
    customer = make_payee("Acme Tenants", "customer");
  }

  // The role is a Json value so that a case can pass nullptr for a payee without a role.
  static std::int64_t make_payee(const std::string& name, const Json& role) {
    const Reply reply = Base::client->post("/api/payees", {{"name", name}, {"role", role}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("id", std::int64_t{0});
  }

  // Quantity and rate are passed on as given, so cases can send text, booleans or negative
  // numbers.
  static Json line(const Json& qty, const Json& rate, std::int64_t account, const std::string& description = "Work") {
    return {{"description", description}, {"qty", qty}, {"rate", rate}, {"income_account_id", account}};
  }

  // A draft body dated `date` with one line of qty × rate on Sales.
  static Json body(const std::string& date, const Json& qty = 1, const Json& rate = 100) {
    // No due date or number is set, so the server derives the first from Net 30 and takes the
    // second from its series.
    return {{"customer_id", customer},
            {"invoice_date", date},
            {"terms", "Net 30"},
            {"lines", Json::array({line(qty, rate, sales)})}};
  }

  static std::int64_t create(const Json& draft) {
    const Reply reply = Base::client->post("/api/invoices", draft);
    EXPECT_EQ(reply.status, 200) << reply.body;
    // Falls back to 0 if the answer has no id, after the check above has reported the failed
    // request.
    return reply.json().value("id", std::int64_t{0});
  }

  static Json invoice(std::int64_t id) { return Base::client->get("/api/invoices/" + std::to_string(id)).json(); }

  static std::string path(std::int64_t id, const std::string& rest = "") {
    return "/api/invoices/" + std::to_string(id) + rest;
  }

  static inline std::int64_t checking = 0;
  static inline std::int64_t receivable = 0;
  static inline std::int64_t credit_card = 0;
  static inline std::int64_t sales = 0;
  static inline std::int64_t services = 0;
  static inline std::int64_t customer = 0;
};

}  // namespace quilby::test
