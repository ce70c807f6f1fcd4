/*
 * Fills a new company by sending a fixed story of entries, in order, through one session. The
 * calendar supplies the dates, and entries that would fall after today are either not planned or
 * skipped. Two maps carry ids from the early steps to the later ones: the chart and the payees are
 * created first, read back, and then looked up by code or name. Entries sent through the session's
 * own calls stop the build when refused, while those sent through its client return an answer that
 * the step judges itself. Many amounts and dates agree across steps, so a change in one usually
 * needs a change in another.
 */
#include "sample/sample_builder.h"

#include <cmath>
#include <map>
#include <vector>

#include "base/text.h"
#include "books/dates.h"
#include "books/money.h"
#include "sample/one_page_pdf.h"
#include "sample/sample_calendar.h"
#include "sample/sample_error.h"
#include "sample/sample_session.h"

namespace quilby {

namespace {

// Carries what the steps share. The first three members are references, so the session, the
// calendar and the callback must outlive the builder. Both maps start empty; accounts() and
// payees() fill them, and a lookup before that throws.
struct Builder {
  SampleSession& s;
  const SampleCalendar& cal;
  const SampleProgress& say;
  std::map<std::string, std::int64_t> account;  // by chart code
  std::map<std::string, std::int64_t> payee;    // by name

  // The callback is optional, and calling an empty std::function would throw, hence the test.
  void tell(const std::string& line) const {
    if (say) say(line);
  }

  std::string y1(int month, int day) const { return iso_date(cal.y1(), month, day); }

  using Index = std::map<std::string, std::int64_t>;

  // The ids of a list route's rows by one of their fields.
  Index index(const std::string& path, const char* key) {
    // When two rows share a key the later one wins, and a row without the key is filed under the
    // empty string.
    Index ids;
    for (const Json& row : answer_rows(s.get(path))) ids[row.value(key, std::string())] = row.value("id", std::int64_t{0});
    return ids;
  }

  // Throws for an unknown name instead of returning 0, so a mistyped code stops the build here,
  // with a message such as "/api/accounts: no 1520", before an entry with a wrong id is sent.
  static std::int64_t id_in(const Index& ids, const std::string& path, const std::string& name) {
    const auto it = ids.find(name);
    if (it == ids.end()) throw SampleError(path + ": no " + name);
    return it->second;
  }

  std::int64_t acct(const std::string& code) const { return id_in(account, "/api/accounts", code); }
  std::int64_t who(const std::string& name) const { return id_in(payee, "/api/payees", name); }

  // Each name is posted before its details, which refer to it by name. Later steps send the same
  // text as property_tag, so the spelling must match throughout.
  void properties() {
    s.post("/api/properties", {{"name", "Maple St"}});
    s.post("/api/properties", {{"name", "Oak Ave"}});
    s.post("/api/properties/details",
           {{"name", "Maple St"}, {"address", "128 Maple St, Decatur, GA 30030"}, {"type_code", 1}});
    s.post("/api/properties/details",
           {{"name", "Oak Ave"}, {"address", "4417 Oak Ave, Decatur, GA 30032"}, {"type_code", 2}});
  }

  // The new accounts first; then every expense account of the story gets its
  // Schedule E line, which only the change route stores.
  void accounts() {
    struct New {
      const char *code, *name, *type;
    };
    // Only the accounts the story adds. Others that later steps look up, such as 1000, 1010, 2600
    // and 3000, have to be in the chart the new company starts with, or acct() throws.
    const New added[] = {{"1520", "Buildings", "asset"},
                         {"1530", "Land", "asset"},
                         {"4010", "Rent Income", "income"},
                         {"4020", "Late Fees", "income"},
                         {"6410", "Repairs and maintenance", "expense"},
                         {"6420", "Cleaning and grounds", "expense"},
                         {"6430", "Property taxes", "expense"},
                         {"6440", "HOA dues", "expense"},
                         {"6470", "Property management", "expense"}};
    for (const New& a : added) s.post("/api/accounts", {{"code", a.code}, {"name", a.name}, {"type", a.type}});
    const std::map<std::string, std::string> lines = {
        {"6410", "repairs"},   {"6420", "cleaning"},    {"6430", "taxes"},    {"6440", "other"},
        {"6470", "management"}, {"6020", "insurance"},  {"6010", "utilities"}, {"6080", "legal"},
        {"6150", "mortgage"},  {"6200", "depreciation"}, {"6060", "auto_travel"}, {"6050", "advertising"},
        {"6300", "other"}};
    // The list is read after the posts above, so the loop meets the new accounts as well as the
    // existing ones. Rows whose code has no entry in the map are left as they are.
    for (const Json& row : answer_rows(s.get("/api/accounts"))) {
      const auto line = lines.find(row.value("code", std::string()));
      if (line == lines.end()) continue;
      const Json& description = row.contains("description") ? row["description"] : Json();
      // The code, name and type go back as they were read, together with the new line. A
      // description that is absent or null is sent as an empty string, so the field is text in
      // each request.
      s.put("/api/accounts/" + std::to_string(row.value("id", std::int64_t{0})),
            {{"code", row["code"]},
             {"name", row["name"]},
             {"type", row["type"]},
             {"description", description.is_string() ? description : Json("")},
             {"schedule_e_line", line->second}});
    }
    // Read back last, when the chart is complete; from here on acct() works.
    account = index("/api/accounts", "code");
  }

  // Amounts are in dollars. The callers set one side and pass 0 for the other.
  static Json line(std::int64_t account_id, double debit, double credit) {
    return {{"account_id", account_id}, {"debit", debit}, {"credit", credit}};
  }

  // Debits of 480000 + 120000 + 8400 + 3900 and credits of 384000 + 228300 both come to 612300.
  // The 384000 equals the two opening balances in loans(), 176000 + 208000, so changing a loan
  // means changing this entry and its balancing 3000 line.
  void opening() {
    s.post("/api/transactions",
           {{"date", y1(1, 1)},
            {"description", "Opening balances"},
            {"reference", "OPENING"},
            {"notes", "Balances carried into Quilby from the previous bookkeeping."},
            {"lines", Json::array({line(acct("1520"), 480000, 0), line(acct("1530"), 120000, 0),
                                   line(acct("1000"), 8400, 0), line(acct("1010"), 3900, 0),
                                   line(acct("2600"), 0, 384000), line(acct("3000"), 0, 228300)})}});
  }

  void payees() {
    // These four names are looked up again by rent() and deposits(), so a spelling changed here
    // must change there too.
    for (const char* name : {"Lena Osterby", "Colin Brast", "Mira Tessaly", "Pavel Ordune"}) {
      s.post("/api/payees", {{"name", name}, {"role", "customer"}});
    }
    const std::pair<const char*, const char*> vendors[] = {{"Buckhead Plumbing", "58-1122334"},
                                                           {"GreenLawn Services", "58-5566778"},
                                                           {"Hartley Roofing", "58-9900112"},
                                                           {"DeKalb Handyman", "58-3344556"}};
    for (const auto& [name, tax_id] : vendors) {
      s.post("/api/payees", {{"name", name}, {"role", "vendor"}, {"is_1099", true}, {"tax_id", tax_id}});
    }
    // One index serves customers and vendors alike, so a name may appear only once across both
    // groups.
    payee = index("/api/payees", "name");
  }

  // Creates and finalizes one invoice; pays it in full when `paid_on` is given.
  void invoice(const std::string& customer, const std::string& date, const std::string& due, const std::string& tag,
               const std::string& text, double amount, const std::string& income, const std::string& paid_on) {
    // The id returned here forms the path of the two calls that follow. The invoice has a single
    // line of quantity 1, so its total is `amount`, and a payment of `amount` settles it in full.
    const std::int64_t id = s.create("/api/invoices", {{"customer_id", who(customer)},
                                                       {"invoice_date", date},
                                                       {"due_date", due},
                                                       {"property_tag", tag},
                                                       {"lines", Json::array({{{"description", text},
                                                                               {"qty", 1},
                                                                               {"rate", amount},
                                                                               {"income_account_id", acct(income)}}})}});
    const std::string path = "/api/invoices/" + std::to_string(id);
    // Finalized before the payment is sent, and also when no payment follows, so an unpaid invoice
    // is still outstanding and not a draft.
    s.post(path + "/finalize", Json::object());
    if (!paid_on.empty()) {
      s.post(path + "/payments", {{"amount", amount}, {"paid_date", paid_on}, {"bank_account_id", acct("1000")}});
    }
  }

  // Last year gives 12 + 12 + 3 + 7 = 34 invoices and this year three a month. With today in May
  // the total is 34 + 15 = 49, of which May's three are open.
  void rent() {
    int count = 0, open = 0;
    for (const YearMonth& ym : cal.months()) {
      // Only the month of today stays unpaid. Its invoices are dated the 1st, which is never later
      // than today, but a payment on the 3rd could be.
      const bool current = ym.year == cal.y2() && ym.month == cal.month();
      std::vector<std::tuple<const char*, const char*, double>> due = {
          {"Lena Osterby", "Maple St", 1650}, {"Mira Tessaly", "Oak Ave", ym.year == cal.y1() ? 1150.0 : 1200.0}};
      // One tenant leaves after March and the next starts in June, so Oak Ave has a single rent in
      // April and May. deposits() follows the same story with a refund in April and a new deposit
      // in late May.
      if (ym.year == cal.y1() && ym.month <= 3) due.emplace_back("Colin Brast", "Oak Ave", 1100);
      if (ym.year == cal.y2() || ym.month >= 6) due.emplace_back("Pavel Ordune", "Oak Ave", 1250);
      for (const auto& [tenant, tag, amount] : due) {
        // The empty string tells invoice() to skip the payment. Paid months lie before today's
        // month, so these dates have already passed.
        const std::string paid = current ? "" : iso_date(ym.year, ym.month, ym.month == 2 ? 4 : 3);
        invoice(tenant, iso_date(ym.year, ym.month, 1), iso_date(ym.year, ym.month, 5), tag,
                month_name(ym.month) + " " + std::to_string(ym.year) + " rent", amount, "4010", paid);
        ++count;
        open += current ? 1 : 0;
      }
    }
    // Sent after the loop and not added to `count`, so the line told below covers rent invoices
    // only. It goes to 4020, apart from the rent in 4010.
    invoice("Pavel Ordune", y1(8, 6), y1(8, 20), "Oak Ave", "Late fee — August rent", 50, "4020", y1(8, 19));
    tell("Rent: " + std::to_string(count) + " invoices, " + std::to_string(open) + " outstanding");
  }

  // Records the money as held in account 1010 and returns the new deposit's id, which is needed to
  // add events to it. `unit` is sent only when it is not empty.
  std::int64_t deposit(const std::string& tenant, const std::string& tag, const std::string& unit,
                       const std::string& on, double amount) {
    Json body = {{"tenant_name", tenant}, {"property_tag", tag}, {"received_on", on}, {"amount", amount},
                 {"held_account_id", acct("1010")}, {"reference", "Lease signing"}, {"tenant_id", who(tenant)}};
    if (!unit.empty()) body["unit"] = unit;
    return s.create("/api/deposits", body);
  }

  void deposits() {
    deposit("Lena Osterby", "Maple St", "", y1(1, 3), 1650);
    // Only this deposit is closed again, so only its id is kept.
    const std::int64_t colin = deposit("Colin Brast", "Oak Ave", "", y1(1, 3), 1100);
    deposit("Mira Tessaly", "Oak Ave", "", y1(1, 3), 1150);
    const std::string events = "/api/deposits/" + std::to_string(colin) + "/events";
    // The 275 kept and the 825 refunded add up to the 1100 received, which leaves nothing held.
    // The kept part goes to income account 4010, and the refund names 1010, the account the
    // deposit is held in.
    s.post(events, {{"kind", "keep"}, {"event_date", y1(4, 8)}, {"amount", 275}, {"account_id", acct("4010")},
                    {"notes", "Carpet cleaning, per move-out inspection"}});
    s.post(events, {{"kind", "refund"}, {"event_date", y1(4, 8)}, {"amount", 825}, {"account_id", acct("1010")}});
    deposit("Pavel Ordune", "Oak Ave", "Unit A", y1(5, 28), 1250);
  }

  void loans() {
    struct Loan {
      const char *lender, *tag;
      double opening, rate, payment, escrow, amount, insurance, tax;
    };
    // Values follow the order of the fields above, and seven of them are plain numbers that the
    // compiler cannot tell apart. The insurance amounts, 1180 + 1420, are the 2600 that budget()
    // plans for 6020.
    const Loan loans[] = {{"First Federal", "Maple St", 176000, 6.25, 1420, 330, 220000, 1180, 2400},
                          {"Peachtree Bank", "Oak Ave", 208000, 5.875, 1610, 390, 260000, 1420, 2850}};
    std::string told;
    for (const Loan& loan : loans) {
      const std::int64_t id = s.create("/api/loans", {{"lender", loan.lender},
                                                      {"description", "First mortgage"},
                                                      {"property_tag", loan.tag},
                                                      {"opening", loan.opening},
                                                      {"opening_on", y1(1, 1)},
                                                      {"rate_pct", loan.rate},
                                                      {"payment", loan.payment},
                                                      {"escrow", loan.escrow},
                                                      {"amount", loan.amount}});
      const std::string path = "/api/loans/" + std::to_string(id) + "/payments";
      int paid = 0;
      for (const YearMonth& ym : cal.months()) {
        const std::string on = iso_date(ym.year, ym.month, 15);
        // months() includes today's month, whose 15th may still be ahead. With today on May 10 the
        // last payment is April's and `paid` ends at 12 + 4 = 16.
        if (!cal.arrived(on)) continue;
        s.post(path, {{"pay_date", on}, {"total", loan.payment}, {"bank_account_id", acct("1000")}});
        ++paid;
      }
      for (int year : {cal.y1(), cal.y2()}) {
        // Posts to the loan's payments path with its own kind and the expense account the money
        // goes to. It captures `year` by reference and is called only within the same pass of the
        // loop. This year's two entries appear once June 20 and November 14 have come.
        const auto escrow_out = [&](int month, int day, double amount, const char* code, const char* notes) {
          const std::string on = iso_date(year, month, day);
          if (!cal.arrived(on)) return;
          s.post(path, {{"kind", "escrow_out"}, {"pay_date", on}, {"amount", amount}, {"account_id", acct(code)},
                        {"notes", notes}});
        };
        escrow_out(6, 20, loan.insurance, "6020", "Hazard policy renewal");
        escrow_out(11, 14, loan.tax, "6430", "DeKalb County property tax");
      }
      // The separator is added only from the second loan on, so the summary neither starts nor
      // ends with "; ".
      told += (told.empty() ? "" : "; ") + std::string(loan.lender) + " (" + loan.tag + "), " + std::to_string(paid) +
              " payments";
    }
    tell("Mortgages: " + told);
  }

  void bills() {
    struct Bill {
      const char* vendor;
      std::string date, due;
      const char *tag, *text;
      double amount;
      std::string paid;
      const char* number;
    };
    // The last bill is dated 12 days before today so that the sample has a fresh open one whatever
    // day it is built. A second calendar set to that date counts the 30-day term from the bill, so
    // it falls due 18 days after today.
    const std::string recent = cal.today_plus(-12);
    const SampleCalendar from_recent(recent);
    const Bill bills[] = {
        {"Buckhead Plumbing", y1(3, 14), y1(4, 13), "Maple St", "Replaced water heater expansion tank", 485, y1(3, 28), "BP-4471"},
        {"DeKalb Handyman", y1(4, 20), y1(5, 20), "Oak Ave", "Unit A turnover — paint, locks, blind replacement", 1240, y1(5, 1), "DH-2211"},
        {"Hartley Roofing", y1(5, 2), y1(6, 1), "Oak Ave", "Replaced rear roof section and flashing", 2850, y1(5, 18), "HR-8890"},
        {"Buckhead Plumbing", y1(9, 8), y1(10, 8), "Oak Ave", "Cleared main line blockage", 340, y1(9, 19), "BP-5120"},
        {"DeKalb Handyman", recent, from_recent.today_plus(30), "Maple St", "Fence repair, gate hardware", 390, "", "DH-2688"}};
    for (const Bill& bill : bills) {
      const std::int64_t id = s.create("/api/bills", {{"vendor_id", who(bill.vendor)},
                                                      {"bill_date", bill.date},
                                                      {"due_date", bill.due},
                                                      {"property_tag", bill.tag},
                                                      {"bill_number", bill.number},
                                                      {"lines", Json::array({{{"description", bill.text},
                                                                              {"amount", bill.amount},
                                                                              {"expense_account_id", acct("6410")}}})}});
      const std::string path = "/api/bills/" + std::to_string(id);
      // Posted before any payment is sent, and posted even when unpaid, so the open bill is also
      // on the books.
      s.post(path + "/post", Json::object());
      // An empty `paid` marks the bill as open; the four from last year are paid in full from
      // account 1000.
      if (!bill.paid.empty()) {
        s.post(path + "/payments", {{"amount", bill.amount}, {"paid_date", bill.paid}, {"bank_account_id", acct("1000")}});
      }
    }
  }

  // Debits the expense and credits account 1000 by the same amount, so the entry balances. A date
  // after today is dropped silently, which lets callers list a whole year without checking it.
  void spend(const std::string& on, const std::string& tag, const std::string& text, double amount,
             const std::string& code) {
    if (!cal.arrived(on)) return;
    s.post("/api/transactions", {{"date", on},
                                 {"description", text},
                                 {"property_tag", tag},
                                 {"lines", Json::array({line(acct(code), amount, 0), line(acct("1000"), 0, amount)})}});
  }

  // A cost that serves both properties is split evenly between them, so that
  // every expense reaches a Schedule E column.
  void shared_spend(const std::string& on, const std::string& text, double amount, const std::string& code) {
    // Each half is a balanced entry of its own: 425 becomes two of 212.50. The total should be an
    // even number of cents, or the halves would not be whole cents.
    spend(on, "Maple St", text, amount / 2, code);
    spend(on, "Oak Ave", text, amount / 2, code);
  }

  void direct_spending() {
    for (const YearMonth& ym : cal.months()) {
      // In today's month the 7th and the 22nd may still be ahead, and spend() then leaves them
      // out.
      spend(iso_date(ym.year, ym.month, 7), "Maple St", "GreenLawn Services — lawn care", 85, "6420");
      spend(iso_date(ym.year, ym.month, 7), "Oak Ave", "GreenLawn Services — lawn care", 110, "6420");
      spend(iso_date(ym.year, ym.month, 22), "Oak Ave", "Georgia Power — common area", 64, "6010");
    }
    // Goes through both years in full and relies on spend() to cut off the future. With today on
    // May 10, this year gets the February dues and the March charge only.
    for (int year : {cal.y1(), cal.y2()}) {
      for (int month : {2, 5, 8, 11}) spend(iso_date(year, month, 18), "Maple St", "HOA quarterly dues", 210, "6440");
      for (int month : {3, 9}) shared_spend(iso_date(year, month, 30), "Bank service charge", 12, "6300");
    }
    // The work paid for in March concerns the year before, so the text names one year less than
    // the entry's date.
    shared_spend(y1(3, 4), "Tax preparation — " + std::to_string(cal.y1() - 1) + " Schedule E", 425, "6080");
    shared_spend(iso_date(cal.y2(), 3, 2), "Tax preparation — " + std::to_string(cal.y1()) + " Schedule E", 450, "6080");
    spend(y1(4, 14), "Oak Ave", "Advertised Unit A — listing photos", 180, "6050");
    spend(y1(6, 11), "Oak Ave", "Smoke alarm replacements", 96, "6410");
    // receipts() finds this entry by its text and its date, July 9; change them together or the
    // receipt is not attached.
    spend(y1(7, 9), "Maple St", "Gutter cleaning", 145, "6420");
  }

  void depreciation() {
    const auto item = [&](const char* tag, const char* text, const char* kind, double cost, double land,
                          const std::string& placed) {
      s.post("/api/depreciation", {{"property_tag", tag}, {"description", text}, {"kind", kind},
                                   {"cost", cost},        {"land", land},        {"placed_on", placed}});
    };
    // The costs include the land. Without it the buildings are 220000 + 260000 = 480000, and the
    // land is 55000 + 65000 = 120000, the amounts opening() puts in 1520 and 1530.
    item("Maple St", "Building", "residential_building", 275000, 55000, iso_date(cal.y1() - 6, 6, 15));
    item("Oak Ave", "Building", "residential_building", 325000, 65000, iso_date(cal.y1() - 6, 6, 15));
    item("Maple St", "Roof replacement", "improvement", 9800, 0, iso_date(cal.y1() - 1, 8, 1));
    item("Oak Ave", "Range and refrigerator, Unit B", "appliance", 3200, 0, y1(4, 10));
    // Sent after the items are in place, and for last year only; this year is left unposted.
    s.post("/api/depreciation/post", {{"year", cal.y1()}});
  }

  void mileage() {
    struct Trip {
      int year, month, day;
      const char *tag, *purpose;
      int miles;
    };
    const int a = cal.y1(), b = cal.y2();
    // Many trips share a day with another step: the plumber's bills on March 14 and September 8,
    // the deposit on May 28, the smoke alarms on June 11, the gutters on July 9 and the late fee's
    // payment on August 19. Move both when moving one.
    const Trip trips[] = {{a, 1, 20, "Maple St", "Annual inspection", 18},
                          {a, 3, 14, "Maple St", "Met the plumber for the water heater", 18},
                          {a, 4, 2, "Oak Ave", "Move-out inspection, Unit A", 26},
                          {a, 4, 21, "Oak Ave", "Met the handyman about the turnover", 26},
                          {a, 5, 9, "Oak Ave", "Showed Unit A, three viewings", 26},
                          {a, 5, 28, "Oak Ave", "Lease signing and key handover", 26},
                          {a, 6, 11, "Oak Ave", "Fitted smoke alarms", 26},
                          {a, 7, 9, "Maple St", "Waited for the gutter contractor", 18},
                          {a, 8, 19, "Oak Ave", "Collected late rent in person", 26},
                          {a, 9, 8, "Oak Ave", "Let the plumber in for the main line", 26},
                          {a, 11, 3, "Maple St", "Winterised outside taps", 18},
                          {b, 1, 20, "Maple St", "Annual inspection", 18},
                          {b, 5, 6, "Oak Ave", "Quarterly inspection, both units", 26},
                          {b, 9, 4, "Oak Ave", "Checked the rear roof section", 26}};
    // Declared outside the loop so that it carries over: when the route gives no number for a
    // date, the trip uses the last rate found, or 70 if there was none yet.
    Json rate = 70.0;
    int count = 0;
    for (const Trip& trip : trips) {
      const std::string on = iso_date(trip.year, trip.month, trip.day);
      if (!cal.arrived(on)) continue;
      const Json answer = s.get("/api/mileage/rate", {{"date", on}});
      if (answer.is_object() && answer.contains("rate_cpm") && answer["rate_cpm"].is_number()) rate = answer["rate_cpm"];
      s.post("/api/mileage", {{"trip_date", on}, {"property_tag", trip.tag}, {"purpose", trip.purpose},
                              {"miles", trip.miles}, {"vehicle", "2018 Tacoma"}, {"rate_cpm", rate}});
      // Counts the trips sent, not those listed. With today on May 10 that is last year's 11 and
      // two of this year's three.
      ++count;
    }
    s.post("/api/mileage/post", {{"year", cal.y1()}});
    tell("Mileage: " + std::to_string(count) + " trips, " + std::to_string(cal.y1()) + " posted");
  }

  // The first transaction whose description holds `text` (and dated `on`, when given).
  std::optional<std::int64_t> find_transaction(const std::string& text, const std::string& on) {
    // The range runs from the first day of the story to today, with a limit of 1000 rows, so an
    // entry beyond that many matches would not be seen.
    const Json answer = s.get("/api/transactions",
                              {{"search", text}, {"start", y1(1, 1)}, {"end", cal.today()}, {"limit", "1000"}});
    for (const Json& row : answer_rows(answer)) {
      // The description is compared again here, ignoring ASCII case, so a row the search returned
      // for some other reason is passed over.
      if (ascii_lower(row.value("description", std::string())).find(ascii_lower(text)) == std::string::npos) continue;
      if (!on.empty() && row.value("date", std::string()) != on) continue;
      return row.value("id", std::int64_t{0});
    }
    return std::nullopt;
  }

  void receipts() {
    // Each pair holds what to search for, with an empty date meaning any date, and the label,
    // which serves as both the PDF's text and its file name.
    const std::pair<std::pair<const char*, std::string>, const char*> wanted[] = {
        {{"Hartley Roofing", ""}, "Hartley Roofing invoice HR-8890"},
        {{"Gutter cleaning", y1(7, 9)}, "Gutter cleaning receipt"}};
    int attached = 0;
    for (const auto& [find, label] : wanted) {
      const auto id = find_transaction(find.first, find.second);
      // A receipt with no matching transaction is skipped, and the count told at the end is lower.
      if (!id) continue;
      std::string filename = ascii_lower(label);
      // "Gutter cleaning receipt" becomes gutter-cleaning-receipt.pdf.
      for (char& c : filename) c = c == ' ' ? '-' : c;
      const Answer answer = s.client().post_file(
          "/api/attachments", {{"entity_type", "transaction"}, {"entity_id", std::to_string(*id)}},
          filename + ".pdf", one_page_pdf(label));
      // The client returns the status instead of stopping the build, so a refused upload is just
      // not counted.
      attached += answer.status < 300 ? 1 : 0;
    }
    tell("Receipts: " + std::to_string(attached) + " attached");
  }

  void day_counts() {
    // With no personal days the fair days must cover the whole year, which is 366 days when last
    // year was a leap year.
    s.post("/api/property-days", {{"property_tag", "Maple St"}, {"year", cal.y1()},
                                  {"fair_days", leap_year(cal.y1()) ? 366 : 365}, {"personal_days", 0}});
  }

  void budget() {
    const std::string name = std::to_string(cal.y2()) + " Operating Budget";
    const std::int64_t id = s.create("/api/budgets", {{"name", name}, {"fiscal_year", cal.y2()}});
    Json lines = Json::array();
    // The rent figure is a full year at this year's rates: 12 * (1650 + 1200 + 1250) = 49200. If
    // rent() changes, change it here too.
    for (const auto& [code, amount] : std::vector<std::pair<const char*, double>>{
             {"4010", 49200}, {"6410", 3000}, {"6420", 2400}, {"6430", 5300}, {"6020", 2600}, {"6150", 22000}}) {
      lines.push_back({{"account_id", acct(code)}, {"period", 0}, {"amount", amount}});
    }
    // The lines are gathered first and sent in one request.
    s.put("/api/budgets/" + std::to_string(id) + "/lines", {{"lines", lines}});
  }

  void payment_1099() {
    // The amount is last year's lawn care from direct_spending(), 12 * (85 + 110) = 2340. spend()
    // sends no vendor with its entries, so the vendor's total is recorded here.
    s.post("/api/1099-payments", {{"vendor_id", who("GreenLawn Services")}, {"paid_date", y1(12, 31)},
                                  {"amount", 2340}, {"memo", "Lawn care paid directly through the year"}});
  }

  // Clears January of last year; a refusal here does not stop the build.
  void reconciliation() {
    const std::string until = y1(1, 31);
    const std::string bank = std::to_string(acct("1000"));
    const Answer prepared = s.client().get("/api/reconcile/prepare", {{"account_id", bank}, {"statement_date", until}});
    // Parsing with exceptions off gives a discarded value for text that is not JSON. That value is
    // not an object, so the next test returns and nothing is reconciled.
    const Json answer = Json::parse(prepared.body, nullptr, false);
    if (!answer.is_object() || !answer.contains("lines") || !answer["lines"].is_array()) return;
    // Kept in whole cents so that adding many amounts brings no rounding error.
    Cents balance = answer.contains("beginning_balance") ? to_cents(answer["beginning_balance"]) : 0;
    Json cleared = Json::array();
    for (const Json& row : answer["lines"]) {
      // A line after the statement date is left out of both the balance and the cleared list,
      // which keeps the two in agreement. ISO dates compare correctly as text.
      if (row.value("date", std::string()) > until) continue;
      const auto amount = [&](const char* key) { return row.contains(key) && !row[key].is_null() ? to_cents(row[key]) : 0; };
      // A debit raises a bank account and a credit lowers it: from 0, a debit of 8400 and a credit
      // of 85 leave 8315. A side that is absent or null counts as 0.
      balance += amount("debit") - amount("credit");
      cleared.push_back(row["line_id"]);
    }
    // The statement balance is the sum of the lines being cleared, so the two match by
    // construction. The answer is not examined.
    s.client().send_json("POST", "/api/reconcile/finish",
                         {{"account_id", acct("1000")}, {"statement_date", until},
                          {"statement_balance", from_cents(balance)}, {"cleared_line_ids", cleared}});
  }
};

}  // namespace

void build_sample(const Router& router, const std::string& password, std::optional<std::string> today,
                  const SampleProgress& say) {
  // A malformed `today` throws std::invalid_argument here, before anything has been created.
  const SampleCalendar cal(today.value_or(today_iso()));
  SampleSession session(router);
  const Answer created = session.client().post_form(
      "/create", {{"name", SAMPLE_NAME}, {"password", password}, {"confirm", password}});
  // A redirect is the only answer taken as success; anything else ends the build before the first
  // entry.
  if (created.status != 302) throw SampleError("Could not create the Sample database (one may already exist).");
  Builder b{session, cal, say, {}, {}};
  b.tell("Created the company \"" + std::string(SAMPLE_NAME) + "\" with the password " + password);
  // The order matters: accounts() must precede each step that calls acct(), payees() each that
  // calls who(), and bills() and direct_spending() must come before receipts(), which searches for
  // what they entered.
  b.properties();
  b.accounts();
  b.opening();
  b.payees();
  b.rent();
  b.deposits();
  b.loans();
  b.bills();
  b.direct_spending();
  b.depreciation();
  b.mileage();
  b.receipts();
  b.day_counts();
  b.budget();
  b.payment_1099();
  b.reconciliation();
  // Reached only when the steps above have returned without throwing.
  session.client().post_form("/lock", {});
  b.tell("The Sample company is ready; its password is " + password);
}

}  // namespace quilby
