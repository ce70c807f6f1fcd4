// The sample company built end to end, for fixed days and for today: its
// books must agree with themselves and the year-end review must show
// exactly the two findings the story places.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "application.h"
#include "books/dates.h"
#include "books/money.h"
#include "sample/sample_builder.h"
#include "sample/sample_error.h"
#include "test_app.h"
#include "vault/registry.h"

namespace quilby::test {
namespace {

const std::string PASSWORD = "sample-test-pass";

// Finds the sample in the company registry by name and returns an empty string when it is not
// there, which lets a test also ask whether it exists.
std::string sample_id() {
  for (const Json& company : load_companies()) {
    if (company.value("name", "") == SAMPLE_NAME) return company.value("id", "");
  }
  return {};
}

// Builds the sample as of `today` on the test thread, then unlocks it for `client`.
std::vector<std::string> build_and_open(Client& client, const std::string& today) {
  // The build gets a router of its own, and the routes must be registered on it before it is
  // passed on. The client comes in only afterwards, to unlock the finished company.
  Router router;
  register_all_routes(router);
  std::vector<std::string> said;
  build_sample(router, PASSWORD, today, [&](const std::string& line) { said.push_back(line); });
  // A successful unlock answers with a redirect, so 302 is the status to expect.
  EXPECT_EQ(client.post_form("/unlock/" + sample_id(), {{"password", PASSWORD}}).status, 302);
  return said;
}

// One application per build (the company name is taken once built), locked
// again before its data directory goes.
struct SampleApp {
  // Declared before the client, which is made from it. Members are destroyed in reverse order, so
  // the application outlives its client, and both still exist while the destructor sends the lock
  // request.
  TestApp app;
  Client client = app.client();
  ~SampleApp() { client.post_form("/lock", {}); }
};

// Amounts are added and compared in cents, so that long sums don't pick up the rounding errors of
// decimal fractions.
Cents cents(const Json& value) { return to_cents(value); }

// A missing account marks the test failed and yields 0, so the caller's comparison still runs.
Cents account_balance(const Json& sheet, const std::string& section, const std::string& code) {
  for (const Json& row : sheet[section]) {
    if (row["code"] == code) return cents(row["balance"]);
  }
  ADD_FAILURE() << "no account " << code;
  return 0;
}

// Every document's balance is its lines less its payments (and credits).
void expect_documents_agree(Client& client, const std::string& kind) {
  // The list supplies the ids, and each document is then fetched by itself for its lines and
  // payments.
  for (const Json& row : client.get("/api/" + kind).json()) {
    const Json doc = client.get("/api/" + kind + "/" + std::to_string(row["id"].get<int>())).json();
    Cents lines = 0, paid = 0;
    for (const Json& line : doc["lines"]) lines += cents(line["amount"]);
    for (const Json& payment : doc["payments"]) paid += cents(payment["amount"]);
    // Not every kind of document has this field; where it is absent, nothing counts as credited.
    const Cents credited = doc.contains("amount_credited") ? cents(doc["amount_credited"]) : 0;
    EXPECT_EQ(cents(doc["total"]), lines) << kind << " " << doc["id"];
    EXPECT_EQ(cents(doc["amount_paid"]), paid) << kind << " " << doc["id"];
    // For example, lines of 1,000.00 with 600.00 paid and 100.00 credited must show a balance of
    // 300.00.
    EXPECT_EQ(cents(doc["balance"]), lines - paid - credited) << kind << " " << doc["id"];
  }
}

// Needs the company unlocked for this client, and the same day the sample was built for, since the
// review year and the latest permitted date are derived from it.
void expect_books_agree(Client& client, const std::string& today) {
  const Json sheet = client.get("/api/reports/balance-sheet?date=" + today).json();
  EXPECT_EQ(cents(sheet["total_assets"]), cents(sheet["total_liabilities_equity"]));

  expect_documents_agree(client, "invoices");
  expect_documents_agree(client, "bills");

  const Json deposits = client.get("/api/deposits").json();
  // The deposits held, added one by one, must equal the liability in account 2400, besides the
  // agreement the reply itself reports.
  Cents held = 0;
  for (const Json& deposit : deposits["deposits"]) held += cents(deposit["held"]);
  EXPECT_TRUE(deposits["agrees"].get<bool>());
  EXPECT_EQ(held, account_balance(sheet, "liabilities", "2400"));

  Cents owed = 0;
  const Json loans = client.get("/api/loans").json();
  for (const Json& loan : loans["loans"]) {
    // Only the principal part of a payment lowers a loan. Opening less principal must give the
    // loan's balance, and the balances together must equal account 2600.
    Cents principal = 0;
    for (const Json& payment : loan["payments"]) principal += cents(payment["principal"]);
    EXPECT_EQ(cents(loan["balance"]), cents(loan["opening"]) - principal) << loan["lender"];
    owed += cents(loan["balance"]);
  }
  EXPECT_EQ(owed, account_balance(sheet, "liabilities", "2600"));

  // The review covers the year before the build day: 2025-03-10 gives 2024.
  const int y1 = std::stoi(today.substr(0, 4)) - 1;
  // A multiset ignores the order but keeps duplicates, so a second finding of the same kind would
  // fail the comparison.
  std::multiset<std::string> kinds;
  const Json review = client.get("/api/reports/year-end-review?year=" + std::to_string(y1)).json();
  for (const Json& finding : review["findings"]) kinds.insert(finding["kind"].get<std::string>());
  EXPECT_EQ(kinds, (std::multiset<std::string>{"Repair or improvement?", "Days not recorded"}));
  // Ends the function here on a wrong count, because the next lines read findings 0 and 1.
  ASSERT_EQ(review["findings"].size(), 2u);
  EXPECT_NE(review["findings"][0]["what"].get<std::string>().find("HR-8890"), std::string::npos);
  EXPECT_EQ(review["findings"][1]["what"], "No fair-rental / personal-use days for: Oak Ave");

  // Nothing is dated after today.
  for (const Json& txn : client.get("/api/transactions?limit=5000").json()) {
    // ISO dates sort as text in date order, so comparing strings is enough.
    EXPECT_LE(txn["date"].get<std::string>(), today) << txn["description"];
  }
}

// The transactions of `year` whose description holds `text`.
std::size_t count_entries(Client& client, int year, const std::string& text) {
  const std::string y = std::to_string(year);
  std::size_t n = 0;
  for (const Json& txn : client.get("/api/transactions?limit=5000&start=" + y + "-01-01&end=" + y + "-12-31").json()) {
    // Counts entries, not occasions: a charge split between two properties on two dates counts as
    // 4. The search is case-sensitive.
    n += txn["description"].get<std::string>().find(text) != std::string::npos ? 1 : 0;
  }
  return n;
}

TEST(SampleCompany, BuiltInMarchAgreesAndStopsAtToday) {
  SampleApp sample;
  Client& client = sample.client;
  const std::vector<std::string> said = build_and_open(client, "2025-03-10");
  expect_books_agree(client, "2025-03-10");

  std::size_t open = 0, this_year = 0;
  for (const Json& invoice : client.get("/api/invoices").json()) {
    // Skips the invoices of earlier years, again by comparing ISO dates as text.
    if (invoice["invoice_date"].get<std::string>() < "2025-01-01") continue;
    ++this_year;
    if (cents(invoice["balance"]) != 0) {
      ++open;
      EXPECT_EQ(invoice["invoice_date"], "2025-03-01");
    }
  }
  // Three invoices a month for January to March make 9, and the 3 dated March 1 are the ones still
  // open.
  EXPECT_EQ(this_year, 9u);
  EXPECT_EQ(open, 3u);
  const Json loans = client.get("/api/loans").json();
  for (const Json& loan : loans["loans"]) {
    EXPECT_EQ(loan["payments"].size(), 14u + 2u) << "twelve, two of this year and last year's two escrow payments out";
  }
  EXPECT_EQ(count_entries(client, 2025, "Bank service charge"), 0u);
  EXPECT_EQ(count_entries(client, 2024, "Bank service charge"), 4u) << "two dates, split between the properties";

  // A year after a leap year counts 366 fair-rental days.
  const Json days = client.get("/api/property-days?year=2024").json();
  EXPECT_NE(days.dump().find("366"), std::string::npos) << days.dump();

  // The size is asserted first, because the lines below are read by index.
  ASSERT_EQ(said.size(), 6u);
  EXPECT_NE(said.front().find(PASSWORD), std::string::npos);
  EXPECT_EQ(said[1], "Rent: 43 invoices, 3 outstanding");
  EXPECT_EQ(said[4], "Receipts: 2 attached");
}

TEST(SampleCompany, BuiltOnLeapDayAndOnNewYearsDay) {
  // Copying into a std::string makes the comparison with "2026-01-01" below one of text, not of
  // pointers. Leap day has no counterpart in the year before, and on New Year's Day the current
  // year has only just begun.
  for (const std::string today : {"2024-02-29", "2026-01-01"}) {
    SCOPED_TRACE(today);
    SampleApp sample;
    Client& client = sample.client;
    build_and_open(client, today);
    expect_books_agree(client, today);
    if (today == "2026-01-01") {
      std::size_t this_year = 0;
      for (const Json& invoice : client.get("/api/invoices").json()) {
        if (invoice["invoice_date"].get<std::string>() < "2026-01-01") continue;
        ++this_year;
        // Nothing has been paid yet on the day the rents are invoiced, so the full total is still
        // open.
        EXPECT_EQ(cents(invoice["balance"]), cents(invoice["total"]));
      }
      EXPECT_EQ(this_year, 3u);
      // Lawn care, the mortgage payment and the trips must not appear for a year that is one day
      // old.
      EXPECT_EQ(count_entries(client, 2026, "lawn care"), 0u);
      EXPECT_EQ(count_entries(client, 2026, "First mortgage"), 0u);
      EXPECT_EQ(client.get("/api/mileage?year=2026").json()["trips"].size(), 0u);
    }
  }
}

// A bill due in a year of five digits is refused: the build stops with the
// route's path and its own message, leaving the company as far as it got.
TEST(SampleCompany, ARefusedEntryStopsTheBuildNamingTheRoute) {
  SampleApp sample;
  Router router;
  register_all_routes(router);
  try {
    build_sample(router, PASSWORD, "9999-12-25");
    // Reached only if the build throws nothing.
    FAIL() << "the build went through";
  } catch (const SampleError& error) {
    // regex_match covers the whole message: the route's path, a colon and a space, then at least
    // one character of text.
    EXPECT_TRUE(std::regex_match(error.what(), std::regex("/api/[a-z0-9/-]+: .+"))) << error.what();
  }
  // The company is still in the registry after the failed build.
  EXPECT_FALSE(sample_id().empty());
}

TEST(SampleCompany, TheRouteBuildsForTodayOnceAndThenOnlyPointsToIt) {
  SampleApp sample;
  Client& client = sample.client;
  const Reply built = client.post("/sample-company");
  ASSERT_EQ(built.status, 200) << built.body;
  const Json answer = built.json();
  EXPECT_EQ(answer["redirect"], "/unlock/" + sample_id() + "?sample=1");
  // This password comes from the reply and not from the constant above, so it is kept for the
  // unlock at the end.
  const std::string password = answer["password"].get<std::string>();
  EXPECT_GE(password.size(), 12u);
  EXPECT_TRUE(client.get("/api/sample-company/progress").json()["lines"].back().get<std::string>().find("ready") !=
              std::string::npos);

  const Reply again = client.post("/sample-company");
  // Compares the whole object: the second answer holds the same redirect and no password.
  EXPECT_EQ(again.json(), (Json{{"redirect", answer["redirect"]}}));
  std::size_t samples = 0;
  for (const Json& company : load_companies()) samples += company.value("name", "") == SAMPLE_NAME ? 1 : 0;
  // Counts the registry entries by name to show that the second request added no company.
  EXPECT_EQ(samples, 1u);

  // Done after the second request, which shows that the first password still opens the company.
  ASSERT_EQ(client.post_form("/unlock/" + sample_id(), {{"password", password}}).status, 302);
  expect_books_agree(client, today_iso());
}

}  // namespace
}  // namespace quilby::test
