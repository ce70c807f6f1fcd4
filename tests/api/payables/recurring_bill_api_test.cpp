// Recurring bills through the real server: the refusals in order, templates
// that accept inactive accounts, generate-now, the run over due templates,
// and generate-now raced by runs never making one period twice.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>
#include <thread>
#include <vector>

#include "payables_suite.h"

namespace quilby::test {
namespace {

// Drives the recurring bill endpoints over HTTP: a template is created, generated from or run, and
// the resulting drafts are read back as ordinary bills. The date a template carries is the state
// that matters, since each generated bill takes it and then moves it one period on. Templates stay
// in the shared company after their test, so a run may also reach those of earlier tests. The last
// test sends both ways of generating from several threads and checks the dates for gaps and
// repeats.
class RecurringBillApiTest : public PayablesSuite<RecurringBillApiTest> {
 protected:
  static void SetUpTestSuite() { open_books("Recurring bills"); }

  // The blanks around the name are deliberate: the tests expect it stored and logged as "Office
  // rent".
  static Json recurring(const std::string& next_date, const std::string& frequency = "monthly") {
    return {{"vendor_id", vendor_id},
            {"name", " Office rent "},
            {"frequency", frequency},
            {"next_date", next_date},
            {"terms", "Net 15"},
            {"memo", "rent"},
            {"lines", {{{"description", "Rent"}, {"amount", "1200.00"}, {"expense_account_id", account("6080")}}}}};
  }

  static std::int64_t create_recurring(const Json& body) {
    const Reply reply = client->post("/api/recurring-bills", body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("id", std::int64_t{0});
  }

  static std::string recurring_path(std::int64_t id, const std::string& rest = "") {
    return "/api/recurring-bills/" + std::to_string(id) + rest;
  }

  // Searches the full list and returns null when the id is absent, which is how the deletion is
  // checked.
  static Json listed(std::int64_t id) {
    for (const Json& row : client->get("/api/recurring-bills").json()) {
      if (row["id"] == id) return row;
    }
    return nullptr;
  }

  // The local date `days` from today.
  static std::string day(int days) {
    std::time_t when = std::time(nullptr);
    std::tm local{};
    localtime_r(&when, &local);
    // The day may fall outside the month here, as in 3 - 70 = -67; mktime turns it into the right
    // earlier date.
    local.tm_mday += days;
    // Noon leaves room for a clock change between the two dates: an hour more or less stays on the
    // same day, while near midnight it could give the neighbouring one.
    local.tm_hour = 12;
    when = std::mktime(&local);
    localtime_r(&when, &local);
    char text[11];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
  }
};

TEST_F(RecurringBillApiTest, BodiesAreRefusedInOrder) {
  auto with = [](Json body, const Json& change) {
    body.update(change);
    return body;
  };
  auto line = [](const Json& fields) {
    Json one = {{"description", "x"}, {"expense_account_id", account("6080")}, {"amount", 1}};
    one.update(fields);
    return Json{{"lines", Json::array({one})}};
  };
  const Json good = recurring("2026-01-31");
  // The paired faults fix the order of the checks: vendor before frequency, frequency before next
  // date, next date before lines. 2026-02-29 is refused because 2026 is not a leap year.
  const struct {
    Json body;
    std::string error;
  } cases[] = {
      {"rent", "Invalid request body."},
      {with(good, {{"vendor_id", ""}, {"frequency", "daily"}}), "A vendor is required."},
      {with(good, {{"vendor_id", "x"}, {"next_date", ""}}), "Invalid vendor_id 'x'."},
      {with(good, {{"frequency", "daily"}, {"next_date", ""}}),
       "Frequency must be one of: weekly, monthly, quarterly, yearly."},
      {with(good, {{"next_date", nullptr}}), "A next date is required."},
      {with(good, {{"next_date", "2026-02-29"}, {"lines", Json::array()}}),
       "Invalid next date '2026-02-29' — expected YYYY-MM-DD."},
      {with(good, {{"lines", Json::array()}}), "A recurring bill needs at least one line item."},
      {with(good, {{"lines", {42}}}), "Line 1 is malformed."},
      {with(good, line({{"expense_account_id", 0}})), "Line 1 needs an expense account."},
      {with(good, line({{"expense_account_id", "rent"}})), "Line 1 has an invalid expense account."},
      {with(good, line({{"amount", "much"}})), "Line 1 has an invalid amount."},
      {with(good, line({{"amount", "-5"}})), "Line 1 amount must not be negative."},
      {with(good, line({{"expense_account_id", 999999}})), "Unknown account id(s): 999999."},
      {with(good, {{"vendor_id", 999999}}), "Unknown vendor."},
  };
  const std::size_t rows = audit_rows();
  for (const auto& c : cases) {
    const Reply reply = client->post("/api/recurring-bills", c.body);
    EXPECT_EQ(reply.status, 400) << c.body.dump();
    EXPECT_EQ(reply.json().value("error", ""), c.error) << c.body.dump();
  }
  EXPECT_EQ(audit_rows(), rows) << "nothing was written";
  // The edit sends a valid body, so the 404 can come only from the id. All three requests are made
  // before the first reply is checked.
  for (const Reply& missing : {client->put(recurring_path(999999), good), client->del(recurring_path(999999)),
                               client->post(recurring_path(999999, "/generate"))}) {
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.json().value("error", ""), "Recurring bill not found.");
  }
}

TEST_F(RecurringBillApiTest, TemplatesGenerateDraftsNowAndEditsReplaceEveryField) {
  const std::int64_t id = create_recurring(recurring("2026-01-31"));
  Json shown = listed(id);
  EXPECT_EQ(shown["name"], "Office rent");
  EXPECT_EQ(shown["active"], 1);
  EXPECT_EQ(shown["vendor_name"], "Acme Plumbing");
  EXPECT_EQ(shown["total"], 1200.0);
  EXPECT_EQ(shown["lines"][0]["account_code"], "6080");
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Created recurring bill \"Office rent\"");

  // Each request makes one bill dated with the template's next date, not today, and moves that
  // date on by a month: 2026-01-31 gives 2026-02-28, since February has no 31st.
  for (const char* expected : {"2026-01-31", "2026-02-28"}) {
    const Reply reply = client->post(recurring_path(id, "/generate"));
    ASSERT_EQ(reply.status, 200) << reply.body;
    const Json bill = detail(reply.json()["bill_id"]);
    EXPECT_EQ(bill["status"], "draft");
    EXPECT_EQ(bill["bill_date"], expected);
    EXPECT_EQ(bill["terms"], "Net 15");
    EXPECT_EQ(bill["total"], 1200.0);
  }
  // The step starts from the stored 2026-02-28, not from the original 31st, so March gets the
  // 28th.
  EXPECT_EQ(listed(id)["next_date"], "2026-03-28") << "a clamped day stays clamped";
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Generated from recurring \"Office rent\"");

  // The edit sends the full body again with a new date, frequency and active flag.
  Json edit = recurring("2026-11-30", "quarterly");
  edit["active"] = 0;
  ASSERT_EQ(client->put(recurring_path(id), edit).status, 200);
  shown = listed(id);
  EXPECT_EQ(shown["active"], 0);
  EXPECT_EQ(shown["frequency"], "quarterly");
  // The run counts bills for the whole company, so zero also needs that no other active template
  // is due.
  EXPECT_EQ(client->post("/api/recurring-bills/run").json()["generated"], 0) << "inactive templates are not run";
  ASSERT_EQ(client->post(recurring_path(id, "/generate")).status, 200) << "but generate on request";
  // Three months after 2026-11-30 would be February 30, which is clamped to the 28th.
  EXPECT_EQ(listed(id)["next_date"], "2027-02-28");

  ASSERT_EQ(client->del(recurring_path(id)).status, 200);
  EXPECT_TRUE(listed(id).is_null());
  EXPECT_EQ(client->get("/api/audit-log?limit=1").json()[0]["summary"], "Deleted recurring bill \"Office rent\"");
}

TEST_F(RecurringBillApiTest, AnInactiveAccountIsAcceptedAndPassesIntoTheDraft) {
  const Reply made = client->post("/api/accounts", {{"code", "6950"}, {"name", "Retired One"}, {"type", "expense"}});
  ASSERT_EQ(made.status, 200) << made.body;
  // The account map was filled when the books were opened; without this refresh account("6950")
  // would throw. The entry outlives the deletion below, so the id stays at hand.
  for (const Json& a : client->get("/api/accounts").json()) accounts[a["code"]] = a["id"];
  ASSERT_EQ(client->del("/api/accounts/" + std::to_string(account("6950"))).status, 200);
  Json body = recurring("2026-04-01");
  // The template is created after the account was deleted, so both its creation and the generated
  // draft have to accept the inactive id.
  body["lines"][0]["expense_account_id"] = account("6950");
  const std::int64_t id = create_recurring(body);
  const Reply reply = client->post(recurring_path(id, "/generate"));
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(detail(reply.json()["bill_id"])["lines"][0]["expense_account_id"], account("6950"));
  // The same account sent straight to the bills endpoint is refused, so the leniency belongs to
  // templates alone.
  EXPECT_EQ(client->post("/api/bills", bill("2026-04-01", {{"6950", 5}})).status, 400) << "bills still refuse it";
}

TEST_F(RecurringBillApiTest, GenerateNowRacingRunsNeverMakesAPeriodTwice) {
  // Eleven weekly periods are due; tabs generate now and run all at once.
  Json body = recurring(day(-70), "weekly");
  // The memo passes into each bill and marks those of this template, as the runs may also make
  // bills for templates left by earlier tests.
  body["memo"] = "raced";
  const std::int64_t id = create_recurring(body);
  constexpr int TABS = 8;
  std::vector<std::thread> tabs;
  for (int t = 0; t < TABS; ++t) {
    // The thread number is captured by value because the loop goes on changing it; the id is
    // captured by reference and outlives the threads, which are joined below.
    tabs.emplace_back([&, t] {
      // Each thread sends through its own copy, so no two threads share a client object.
      Client tab = *client;
      // Even threads make one bill each, due or not; odd threads run whatever is due.
      const Reply reply = t % 2 == 0 ? tab.post(recurring_path(id, "/generate")) : tab.post("/api/recurring-bills/run");
      EXPECT_EQ(reply.status, 200) << reply.body;
    });
  }
  // The bills are read only after every request has finished; destroying a thread that was not
  // joined would also end the program.
  for (auto& t : tabs) t.join();

  // The multiset keeps repeated dates and the set below drops them, so their sizes differ as soon
  // as one period was made twice.
  std::multiset<std::string> dates;
  for (const Json& bill : client->get("/api/bills?limit=1000").json()) {
    if (bill["memo"] == "raced") dates.insert(bill["bill_date"].get<std::string>());
  }
  const std::set<std::string> distinct(dates.begin(), dates.end());
  EXPECT_EQ(distinct.size(), dates.size()) << "every period once";
  // From 70 days ago to today in steps of 7 makes 11 dates. A generate that comes after the runs
  // have caught up makes a future week, so up to four more are allowed.
  EXPECT_GE(dates.size(), 11u) << "every due period was made";
  const std::string next = listed(id)["next_date"];
  // Dates written as YYYY-MM-DD sort as text in calendar order, so a string comparison is enough.
  EXPECT_GT(next, day(0));
  // With 11 bills the last must be dated -70 + 7 × 10 = 0, today; with 13 it is 14 days ahead. A
  // skipped week would push it later than its count allows.
  EXPECT_EQ(*dates.rbegin(), day(-70 + 7 * (static_cast<int>(dates.size()) - 1))) << "consecutive weeks";
}

}  // namespace
}  // namespace quilby::test
