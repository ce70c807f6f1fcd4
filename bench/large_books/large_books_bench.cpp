// Ten years of books at 100,000 entries (and, on request, 1,000,000), with
// invoices, bills, reconciliations and a closing date among them: a first
// unlock (a file never checked), the unlock of books this program locked and
// of books it left without a lock, each beside the floor of one key
// derivation and one decryption and with its peak memory beside the
// database, lock with nothing changed and after a change, the check of a new
// snapshot, a writing request in file mode beside a bare write of the same
// size, a read sent while a write persists, and the first page of the busiest
// account's detail; then every screen that grows with the books beside the
// 100 ms target, streamed answers by their first part. Each ratio is measured
// in the same run as its floor.
// Exits non-zero when a step fails.
// Usage: bench_large_books [100k]   (or QUILBY_BENCH_MILLION=0) leaves out the
// 1M case, which takes some minutes.

#include <fcntl.h>
#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "books/dates.h"
#include "books/schema.h"
#include "bare_write.h"
#include "bench_memory.h"
#include "bench_timing.h"
#include "company_generator.h"
#include "shell/base_dir.h"
#include "shell/server.h"
#include "shell/session_cookie.h"
#include "statements/account_detail.h"
#include "statements/account_detail_page.h"
#include "statements/balance_sheet.h"
#include "statements/dashboard.h"
#include "statements/profit_loss.h"
#include "io/journal_export.h"
#include "ledger/accounts.h"
#include "ledger/payees.h"
#include "documents/document_payments.h"
#include "payables/bill_body.h"
#include "payables/bills.h"
#include "payables/payments.h"
#include "receivables/invoice_body.h"
#include "receivables/invoice_payments.h"
#include "receivables/invoice_posting.h"
#include "receivables/invoices.h"
#include "ledger/month_totals.h"
#include "ledger/transaction_list.h"
#include "reconcile/reconcile_views.h"
#include "reports/form_8825.h"
#include "reports/schedule_e.h"
#include "vault/active_company.h"
#include "vault/background_check.h"
#include "vault/container.h"
#include "vault/durable_file.h"
#include "vault/file_bytes.h"
#include "vault/get_db.h"
#include "vault/key_derivation.h"
#include "vault/lock.h"
#include "vault/open_company.h"
#include "vault/persist.h"
#include "vault/registry.h"
#include "vault/session_binding.h"
#include "vault/sqlite_image.h"
#include "vault/vault_setup.h"
#include "vault/working_db.h"

namespace {

namespace fs = std::filesystem;
using namespace quilby;
using bench::reset_peak;
using bench::status_kib;

// Builds encrypted books of a given size in a temporary folder and takes them through unlock and
// lock, writes over HTTP, and the screens read in process, printing figures beside their targets.
// main starts one server for the whole run and calls bench_books per size, which hands the Books
// record from make_books to each step. Every step unlocks the books itself and ends with lock_all,
// so the next one starts from a locked file. Missed targets are only printed, except for screens
// at a million entries. Failures throw through require and end in exit status 1.
constexpr const char* PASSWORD = "ten years of books";
// An odd count, so that median returns a true middle value: index 2 of the five sorted times.
constexpr int WRITE_ROUNDS = 5;
constexpr int FIRST_WRITE_AFTER_S = 5;

// Runs the step once on the monotonic clock. An exception passes straight through, so a failed
// step never yields a figure.
double ms_of(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Works on its own copy and needs at least one value. An even count would give the upper of the
// two middle values.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The way a step reports failure here: the exception leaves the step, and main still stops the
// server and removes the folder before it exits.
void require(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// A value equal to the target passes. The result is only text for the printed line and does not
// stop the run.
const char* verdict(double value, double target) { return value <= target ? "ok" : "OVER TARGET"; }

// The generated books, encrypted under PASSWORD as the company's `<db>.enc`.
struct Books {
  // The registry entry, passed as it is to unlock_company at each unlock.
  Json company;
  // The path without the .enc ending. Only the encrypted file is left there once make_books is
  // done, and enc_path gives its name.
  fs::path db_path;
  // Size of the plain database image before encryption, the divisor for the peak memory ratio. It
  // is not updated when later steps add notes.
  std::uintmax_t bytes = 0;
  std::int64_t checking_id = 0;
};

// Two invoices to tenants and two bills from contractors each month of the
// ten years, posted through their own workflows, nearly all of them paid
// into or from checking: the documents' entries among the ledger's.
void add_documents(SQLite::Database& db, const std::string& first_day) {
  // One transaction around all documents: a throw on the way rolls everything back, and there is a
  // single commit instead of one per document.
  SQLite::Transaction transaction(db);
  // Finds an account by its code in the chart already in the database. A code that is not there
  // throws, because execAndGet has no row to return.
  const auto id_of = [&](const std::string& code) {
    return db.execAndGet("SELECT id FROM accounts WHERE code = '" + code + "'").getInt64();
  };
  const std::int64_t checking = id_of("1000");
  const std::int64_t rent = id_of("4500");
  const std::int64_t repairs = id_of("6400");
  const auto payee = [&](const std::string& name, const std::string& role) {
    PayeeInput input;
    input.name = name;
    input.role = role;
    return create_payee(db, input);
  };
  const std::int64_t tenants[] = {payee("Harbor View Tenants LLC", "customer"), payee("Oak Avenue Lease", "customer")};
  const std::int64_t vendors[] = {payee("Ridge Roofing", "vendor"), payee("Pine Plumbing", "vendor")};
  const int first_year = std::stoi(first_day.substr(0, 4));
  const std::string last_day = today_iso();
  // Numbers the invoice and bill pairs across all months. It sets the amount, the bill number and
  // which pairs stay unpaid.
  int n = 0;
  for (int month = 0; month < 12 * 10; ++month) {
    char day[40];
    // The 15th of each month, from February of the first year: month 0 gives 02, month 10 gives
    // 12, and month 11 gives 01 of the next year, since (11 + 1) / 12 is 1 and 12 % 12 + 1 is 1.
    std::snprintf(day, sizeof day, "%04d-%02d-15", first_year + (month + 1) / 12, (month + 1) % 12 + 1);
    // ISO dates sort as text in date order, so this stops before the first 15th that is today or
    // later.
    if (day >= last_day) break;
    for (int k = 0; k < 2; ++k, ++n) {
      // Spreads the amounts over 400 to 1299: n = 0 gives 400, and n = 25 gives 400 + 925 % 900 =
      // 425. The invoice, the bill and both payments use the same value, so a paid document is
      // paid in full.
      const Json amount = 400 + (n * 37) % 900;
      const std::int64_t invoice = create_invoice(db, read_invoice_body({{"customer_id", tenants[k]},
                                                                         {"invoice_date", day},
                                                                         {"terms", "Net 30"},
                                                                         {"lines", Json::array({{{"description", "Rent"},
                                                                                                 {"qty", 1},
                                                                                                 {"rate", amount},
                                                                                                 {"income_account_id", rent}}})}}))
                                       .id;
      finalize_invoice(db, invoice);
      // Every tenth pair stays open: n = 0, 10, 20 and so on. Since n is even whenever k is 0, the
      // open ones all belong to the first customer and the first vendor.
      if (n % 10 != 0) record_payment(db, invoice, read_payment_body({{"paid_date", day}, {"amount", amount}, {"bank_account_id", checking}}));
      const std::int64_t bill = create_bill(db, read_bill_body({{"vendor_id", vendors[k]},
                                                               {"bill_number", "B-" + std::to_string(n)},
                                                               {"bill_date", day},
                                                               {"lines", Json::array({{{"description", "Work"},
                                                                                       {"expense_account_id", repairs},
                                                                                       {"amount", amount}}})}}));
      // Each bill is approved before it is paid, just as each invoice above is finalized before
      // its payment.
      approve_bill(db, bill);
      if (n % 10 != 0) pay_bill(db, bill, read_payment_body({{"paid_date", day}, {"amount", amount}, {"bank_account_id", checking}}));
    }
  }
  transaction.commit();
}

// Checking reconciled month by month over the three years before the last
// two months, the first reconciliation catching up on all the years before
// it, and the books closed through the end of the year before last.
void add_reconciliations_and_close(SQLite::Database& db, std::int64_t checking) {
  SQLite::Transaction transaction(db);
  const std::string today = today_iso();
  const int year = std::stoi(today.substr(0, 4));
  const int month = std::stoi(today.substr(5, 2));
  Cents previous = 0;
  // 38 down to 3 months back makes 36 statements, oldest first. The order matters because each one
  // takes the lines that earlier ones left.
  for (int back = 38; back >= 3; --back) {
    // Months counted from year 0, so that going back crosses year ends. For a run in March 2026,
    // back = 38 gives 24276, which is January 2023, and back = 3 gives 24311, which is December
    // 2025.
    const int index = year * 12 + (month - 1) - back;
    char end[40];
    // Day 31 serves as an upper bound in text comparison: it is not below any day of its month,
    // and it sorts before the first of the next, whatever the month's length.
    std::snprintf(end, sizeof end, "%04d-%02d-31", index / 12, index % 12 + 1);
    // A running balance over all lines up to the month's end, not the month's movement alone.
    // Debits count as positive, as suits a bank account.
    SQLite::Statement sum(db, "SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM transaction_lines l "
                              "JOIN transactions t ON t.id = l.transaction_id WHERE l.account_id = ? AND t.date <= ?");
    sum.bind(1, checking);
    sum.bind(2, end);
    sum.executeStep();
    const Cents balance = sum.getColumn(0).getInt64();
    SQLite::Statement add(db, "INSERT INTO reconciliations (account_id, statement_date, statement_balance_cents, "
                              "beginning_balance_cents, cleared_balance_cents) VALUES (?, ?, ?, ?, ?)");
    // The statement and cleared balances are the same sum, so no difference is left, and the
    // beginning balance is the previous statement's balance, 0 for the first.
    add.bind(1, checking);
    add.bind(2, end);
    add.bind(3, balance);
    add.bind(4, previous);
    add.bind(5, balance);
    add.exec();
    // Only lines without a reconciliation are taken, so each line stays with the earliest
    // statement that covers it. The first statement therefore gets all the older years, and
    // bench_screens looks for it as the catch-up.
    SQLite::Statement mark(db, "UPDATE transaction_lines SET cleared = 1, reconciliation_id = ? WHERE account_id = ? "
                               "AND reconciliation_id IS NULL AND transaction_id IN "
                               "(SELECT id FROM transactions WHERE date <= ?)");
    // The id of the reconciliation just inserted. It has to be read before another insert on this
    // connection replaces it.
    mark.bind(1, db.getLastInsertRowid());
    mark.bind(2, checking);
    mark.bind(3, end);
    mark.exec();
    previous = balance;
  }
  // For a run in 2026 this closes the books through 2024-12-31. It is an UPDATE, so it relies on
  // the row with id 1 being there already.
  db.exec("UPDATE book_close SET closed_through = '" + std::to_string(year - 2) + "-12-31' WHERE id = 1");
  transaction.commit();
}

// Generates the books in a plain file, encrypts that file's bytes under PASSWORD and keeps only
// the encrypted copy. The registry is rewritten to hold this one company.
Books make_books(const fs::path& dir, std::int64_t entries) {
  const std::string id = "books" + std::to_string(entries);
  const Json company = {{"id", id}, {"name", "Books " + std::to_string(entries)}, {"db", id + ".db"},
                        {"properties", Json::array()}};
  write_companies(Json::array({company}));
  const fs::path db_path = db_path_for(company);
  const fs::path plain = dir / "generated.db";
  GeneratedCompany generated;
  const double ms = ms_of([&] {
    // The connection lives only inside this lambda, so the database is closed and complete on disk
    // before its bytes are read below.
    SQLite::Database db(plain.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    init_db(db);
    generated = generate_company(db, entries, today_iso(), 10);
    add_documents(db, generated.first_date);
    add_reconciliations_and_close(db, generated.checking_id);
  });
  const Bytes image = read_file_bytes(plain);
  // The whole image is in memory by now, so the plain copy can go before the encrypted one is
  // written.
  fs::remove(plain);
  const Salt salt = new_salt();
  const Key key = derive_key(PASSWORD, salt);
  // The salt goes in with the image, because unlocking has to derive the same key from the
  // password again.
  write_enc(db_path, encrypt_bytes(image, key, salt));
  std::printf("\n%lld entries, %lld lines over ten years: %.1f MiB, generated in %.0f s\n",
              static_cast<long long>(generated.entries), static_cast<long long>(generated.lines),
              image.size() / 1048576.0, ms / 1000);
  return Books{company, db_path, image.size(), generated.checking_id};
}

// One scrypt derivation and one AES-GCM decryption of the file as read.
double unlock_floor_ms(const Books& books) {
  // Reading the file stays outside the clock, so the floor covers derivation and decryption only.
  const Bytes blob = read_file_bytes(enc_path(books.db_path));
  Salt salt{};
  // The file begins with its salt, so the first salt.size() bytes are enough to derive the key.
  std::copy_n(blob.begin(), salt.size(), salt.begin());
  return ms_of([&] {
    const Key key = derive_key(PASSWORD, salt);
    require(decrypt_bytes(blob, key).has_value(), "the generated books do not decrypt");
  });
}

struct Unlocked {
  double ms = 0;
  long peak_kib = -1;  // above the resident size before; -1: not measured
};

// Leaves the books unlocked, and the callers rely on that: they go on to change or lock them.
Unlocked timed_unlock(const Books& books) {
  // The baseline for the peak. With 300,000 KiB resident here and a high-water mark of 500,000 KiB
  // afterwards, the unlock is charged 200,000 KiB.
  const long rss_before = status_kib("VmRSS:");
  const bool peak_known = reset_peak();
  Unlocked unlocked;
  unlocked.ms = ms_of([&] {
    const OpenOutcome outcome = unlock_company(books.company, PASSWORD, "");
    require(outcome.ok(), "unlock failed: " + outcome.error);
  });
  // The high-water mark keeps its value when memory is given back, so it can be read after the
  // unlock has finished.
  if (peak_known) unlocked.peak_kib = status_kib("VmHWM:") - rss_before;
  return unlocked;
}

void print_unlock(const char* what, const Unlocked& unlocked, const Books& books, double floor, double target) {
  // The mode is asked for at printing time, so the books must still be open. They are, since
  // timed_unlock runs as an argument of this call.
  std::printf("  %-52s %9.0f ms   (%s mode)\n", what, unlocked.ms, to_string(db_mode()));
  std::printf("  %-52s %9.2fx   target <= %.1fx  %s\n", "  / floor", unlocked.ms / floor, target,
              verdict(unlocked.ms / floor, target));
  if (unlocked.peak_kib > 0) {
    // KiB against bytes, hence the 1024: 200,000 KiB over a database of 102,400,000 bytes is
    // 2.00x.
    const double ratio = unlocked.peak_kib * 1024.0 / static_cast<double>(books.bytes);
    std::printf("  %-52s %9.2fx   target <= 2.0x  %s   (%ld MB)\n", "  peak memory above the baseline / database size",
                ratio, verdict(ratio, 2.0), unlocked.peak_kib / 1024);
  } else {
    std::printf("  %-52s   not measured (no peak reset on this kernel)\n", "  peak memory / database size");
  }
}

// Locks and says whether `<db>.enc` was written.
bool lock_rewrites(const Books& books, double& ms) {
  // The file's identity is taken before and after the lock, outside the clock. A difference
  // between the two means the file was written.
  const auto before = identity_of(enc_path(books.db_path));
  bool locked = false;
  ms = ms_of([&] { locked = lock_all(); });
  require(locked, "lock failed");
  return identity_of(enc_path(books.db_path)) != before;
}

// A first unlock checks the file in full; books this program locked were
// checked at their lock and open without it.
void bench_unlock_and_lock(const Books& books, double target) {
  // Measured once, and the divisor for all three unlocks below.
  const double floor = unlock_floor_ms(books);
  std::printf("  %-52s %9.0f ms\n", "floor: one scrypt + one AES-GCM decrypt", floor);
  print_unlock("unlock, first time (a file never checked)", timed_unlock(books), books, floor, target);

  double lock = 0;
  // Nothing has touched the books since the unlock above. A rewrite here is printed as over target
  // but does not end the run.
  const bool rewritten = lock_rewrites(books, lock);
  std::printf("  %-52s %9.0f ms   %s   target: not rewritten  %s\n", "lock with no change since unlock", lock,
              rewritten ? "rewrote the file" : "file untouched", rewritten ? "OVER TARGET" : "ok");

  // An unlock without a clock, needed only to have open books to change.
  require(unlock_company(books.company, PASSWORD, "").ok(), "unlock failed");
  get_db([](SQLite::Database& db) {
    // The same table that add_note uses, so whichever comes later finds it already there.
    db.exec("CREATE TABLE IF NOT EXISTS bench_notes (id INTEGER PRIMARY KEY, text TEXT)");
    db.exec("INSERT INTO bench_notes (text) VALUES ('changed before the lock')");
  });
  // Here an untouched file is an error, because the inserted row would have been lost.
  require(lock_rewrites(books, lock), "a changed book was not written at lock");
  std::printf("  %-52s %9.0f ms   (writes the snapshot and checks it)\n", "lock after a change", lock);
  print_unlock("unlock of books this program locked", timed_unlock(books), books, floor, target);

  // Books the program left without a lock (Ctrl+C, a crash): their last
  // snapshot was checked once writes paused.
  get_db([](SQLite::Database& db) { db.exec("INSERT INTO bench_notes (text) VALUES ('left unlocked')"); });
  // Writes the snapshot that the last unlock below will open. The row inserted above is in it.
  persist_active();
  // Waits for the check to end, so the unlock below meets a snapshot that has already been
  // checked.
  const double background = ms_of([] { finish_background_checks(); });
  std::printf("  %-52s %9.0f ms   (on a thread of its own, once writes pause)\n",
              "check of a new snapshot after it was written", background);
  // Drops the unlocked state without going through lock_all, which stands in for a program that
  // ended early.
  clear_unlock_state();
  print_unlock("unlock after the program ended without a lock", timed_unlock(books), books, floor, target);
  require(lock_all(), "lock failed");
}

// The writing request under test: one small row per call. The body is parsed before get_db is
// entered, and a body without "text" stores an empty string.
Answer add_note(Request& request) {
  const Json body = request.json();
  get_db([&](SQLite::Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS bench_notes (id INTEGER PRIMARY KEY, text TEXT)");
    SQLite::Statement insert(db, "INSERT INTO bench_notes (text) VALUES (?)");
    insert.bind(1, body.value("text", ""));
    insert.exec();
  });
  return Answer::success();
}

// The reading request that bench_writes sends while a write is under way. The count is copied out,
// and the answer is built after get_db has returned.
Answer count_entries(Request&) {
  std::int64_t count = 0;
  get_db([&](SQLite::Database& db) { count = db.execAndGet("SELECT COUNT(*) FROM transactions").getInt64(); });
  return Answer::json(Json{{"entries", count}});
}

// A connection together with the session cookie that each of its requests must send.
struct Client {
  httplib::Client http;
  httplib::Headers headers;
};

// Binds the session to one company and one unlock generation, so it can be called only once the
// unlock has returned both.
std::unique_ptr<Client> client_for(int port, const std::string& cid, std::int64_t generation) {
  Session session;
  session.bind(cid, generation);
  auto client = std::make_unique<Client>(Client{httplib::Client("127.0.0.1", port), {}});
  // Ten minutes, so that a slow write of the largest books is measured rather than cut off.
  client->http.set_read_timeout(600, 0);
  client->http.set_keep_alive(true);
  client->headers = {{"Cookie", std::string(SESSION_COOKIE) + "=" + encode_session(session)}};
  return client;
}

void post_note(Client& client) {
  auto reply = client.http.Post("/api/bench/notes", client.headers, R"({"text":"rent received"})", "application/json");
  // The reply is empty when the connection itself failed, so it is tested before its status is
  // read.
  require(reply && reply->status == 200, "the writing request failed");
}

void bench_writes(const Books& books, int port) {
  // File mode whatever the size, as the largest books are kept.
  const std::int64_t limit = mem_limit_bytes();
  // The limit is changed only around the unlock.
  set_mem_limit_bytes(0);
  const OpenOutcome outcome = unlock_company(books.company, PASSWORD, "");
  // Put back before the check below can throw, so the unlocks of later steps see the usual limit.
  set_mem_limit_bytes(limit);
  require(outcome.ok(), "unlock failed: " + outcome.error);
  auto writer = client_for(port, outcome.company_id, outcome.generation);
  // A connection of its own: on the writer's, the read would have to wait for the write's answer.
  auto reader = client_for(port, outcome.company_id, outcome.generation);
  // As a person would: the books are looked at for a few seconds before the
  // first change, while the working file written at unlock goes to the disk.
  std::this_thread::sleep_for(std::chrono::seconds(FIRST_WRITE_AFTER_S));
  // Timed by itself and kept out of the median below.
  const double first = ms_of([&] { post_note(*writer); });
  std::printf("  %-52s %9.0f ms   (%d s after the unlock)\n", "first writing request after the unlock", first,
              FIRST_WRITE_AFTER_S);
  // The size of the encrypted file after the first write, which the bare writes then copy.
  const std::size_t size = fs::file_size(enc_path(books.db_path));
  std::vector<double> writes;
  std::vector<double> bare;
  for (int i = 0; i < WRITE_ROUNDS; ++i) {
    writes.push_back(ms_of([&] { post_note(*writer); }));
    // Taken right after each request and in the books' own folder, so both numbers of a round come
    // from the same disk in much the same state.
    bare.push_back(bench::bare_write_ms(books.db_path.parent_path(), size));
  }
  const double write = median(writes);
  const double floor = median(bare);
  std::printf("  %-52s %9.0f ms   (%s mode, %.0f MiB)\n", "writing request", write, to_string(db_mode()),
              size / 1048576.0);
  std::printf("  %-52s %9.0f ms\n", "floor: bare write + fsync + rename, same size", floor);
  std::printf("  %-52s %9.2fx   target <= 1.5x  %s\n", "writing request / bare write", write / floor,
              verdict(write / floor, 1.5));

  // A read sent a third of the way into a write's persist.
  std::future<void> writing = std::async(std::launch::async, [&] { post_note(*writer); });
  // Uses the median just measured: with writes of 900 ms the read leaves after 300 ms.
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(write / 3));
  const double read = ms_of([&] {
    auto reply = reader->http.Get("/api/bench/entries", reader->headers);
    require(reply && reply->status == 200, "the reading request failed");
  });
  // Waits for the write and rethrows its failure here. It has to end before the books are locked
  // and the clients go away.
  writing.get();
  std::printf("  %-52s %9.0f ms   (the write takes %.0f ms)\n", "a read sent while a write persists", read, write);
  require(lock_all(), "lock failed");
}

// What a streamed answer costs: the first part (the first byte the browser
// waits for), the whole, and the largest part held at once.
struct Streamed {
  double first_ms = 0;
  double whole_ms = 0;
  std::size_t bytes = 0;
  std::size_t largest = 0;
  double peak_mb = -1;  // above the memory held before the first part; -1 where the kernel cannot tell
};

// Calls next until it returns false. The last call may still bring data, so its part is counted
// too. Each part is dropped before the next is made, so the peak shows what the producer itself
// holds.
Streamed stream_to_end(SQLite::Database& db, const std::function<bool(SQLite::Database&, std::string&)>& next) {
  Streamed streamed;
  const bool peak_known = bench::reset_peak();
  const long held_kib = bench::status_kib("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  for (bool more = true; more;) {
    std::string part;
    more = next(db, part);
    // Set again until some bytes have arrived, so empty leading parts do not count as the first
    // byte.
    if (streamed.bytes == 0) streamed.first_ms = bench::elapsed_ms(start);
    streamed.bytes += part.size();
    streamed.largest = std::max(streamed.largest, part.size());
  }
  streamed.whole_ms = bench::elapsed_ms(start);
  if (peak_known) streamed.peak_mb = (bench::status_kib("VmHWM:") - held_kib) / 1024.0;
  return streamed;
}

void print_streamed(const std::string& what, const Streamed& streamed) {
  std::printf("  %-52s %9.0f ms   %.0f MB in parts of at most %.2f MB, peak memory +%.0f MB   target < 50 MB  %s\n",
              (what + ", to the end").c_str(), streamed.whole_ms, streamed.bytes / 1e6, streamed.largest / 1e6,
              streamed.peak_mb, streamed.peak_mb < 0 ? "unknown" : verdict(streamed.peak_mb, 50));
}

void bench_account_detail(const Books& books) {
  const OpenOutcome outcome = unlock_company(books.company, PASSWORD, "");
  require(outcome.ok(), "unlock failed: " + outcome.error);
  const std::string today = today_iso();
  std::size_t whole_bytes = 0;
  std::size_t page_bytes = 0;
  std::int64_t line_count = 0;
  double whole = 0;
  double page = 0;
  get_db([&](SQLite::Database& db) {
    // Covers the query, the JSON tree and its text, since the length is taken from the finished
    // body.
    whole = ms_of([&] {
      whole_bytes = Answer::json(account_detail_json(account_detail(db, books.checking_id, {"", today, ""}))).body.size();
    });
    page = ms_of([&] {
      const Json answer = account_detail_page_json(db, books.checking_id, {"", today, ""}, DetailWindow{});
      // The number of lines in the whole detail, not just in this window.
      line_count = answer.value("line_count", std::int64_t{0});
      page_bytes = Answer::json(answer).body.size();
    });
  });
  std::printf("  %-52s %9.0f ms   %.1f MB answer, held whole\n", "account detail, checking, whole history in one piece",
              whole, whole_bytes / 1e6);
  std::printf("  %-52s %9.1f ms   %.1f kB answer, %lld lines in all   target < 100 ms  %s\n",
              "account detail, checking, first page", page, page_bytes / 1e3, static_cast<long long>(line_count),
              verdict(page, 100));
  require(lock_all(), "lock failed");
}

// The median of a few runs of one screen's domain call, beside the 100 ms target.
struct ScreenFigures {
  // The names of figures over 100 ms, in the order measured. bench_books decides whether they fail
  // the run.
  std::vector<std::string> missed;
  // Takes the middle of three runs, so one slow run does not decide the figure.
  void time(const std::string& what, const std::function<void()>& step) {
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(ms_of(step));
    record(what, median(runs));
  }
  // Also called directly for streamed answers, whose first part is timed in a single run.
  void record(const std::string& what, double ms) {
    std::printf("  %-52s %9.1f ms   target < 100 ms  %s\n", what.c_str(), ms, verdict(ms, 100));
    // The exact opposite of the test in verdict, so the printed word and the list agree, at
    // exactly 100 ms too.
    if (ms > 100) missed.push_back(what);
  }
};

// The screens that once grew with the books, read in process under the database lock.
std::vector<std::string> bench_screens(const Books& books) {
  const OpenOutcome outcome = unlock_company(books.company, PASSWORD, "");
  require(outcome.ok(), "unlock failed: " + outcome.error);
  const std::string today = today_iso();
  ScreenFigures figures;
  get_db([&](SQLite::Database& db) {
    const std::string first = db.execAndGet("SELECT MIN(date) FROM transactions").getString();
    // The date of the middle entry by count, not by calendar: with 100,000 entries it skips 50,000
    // and takes the next.
    const std::string middle =
        db.execAndGet("SELECT date FROM transactions ORDER BY date LIMIT 1 OFFSET (SELECT COUNT(*) / 2 FROM "
                      "transactions)")
            .getString();
    // Any property that has entries will do. Books without a tagged entry would throw here.
    const std::string property =
        db.execAndGet("SELECT property_tag FROM transactions WHERE property_tag <> '' LIMIT 1").getString();
    // The JSON is built and dropped, because only the time it takes is wanted.
    figures.time("balance sheet today", [&] { balance_sheet_json(balance_sheet(db, today)); });
    figures.time("balance sheet mid-history (" + middle + ")", [&] { balance_sheet_json(balance_sheet(db, middle)); });
    figures.time("profit and loss, whole history", [&] { profit_loss_json(profit_loss(db, {first, today, ""})); });
    figures.time("dashboard and its six month-end balance sheets", [&] {
      dashboard_json(dashboard(db, std::nullopt, today));
      const std::chrono::year_month current{std::chrono::year{std::stoi(today.substr(0, 4))},
                                            std::chrono::month{static_cast<unsigned>(std::stoi(today.substr(5, 2)))}};
      for (int back = 0; back < 6; ++back) {
        // The last calendar day of the month, with year ends handled by year_month: in March 2026,
        // back = 0 gives 2026-03-31 and back = 5 gives 2025-10-31.
        const std::chrono::year_month_day end{(current - std::chrono::months{back}) / std::chrono::last};
        char date[40];
        std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(end.year()),
                      static_cast<unsigned>(end.month()), static_cast<unsigned>(end.day()));
        balance_sheet_json(balance_sheet(db, date));
      }
    });
    figures.time("register of checking: line count + newest window", [&] {
      TransactionFilter filter;
      filter.account_id = books.checking_id;
      account_lines(db, books.checking_id);
      list_transactions(db, filter);
    });
    // Counted outside the clock, only to place the window below.
    const std::int64_t checking_lines = account_lines(db, books.checking_id);
    figures.time("account detail, checking, last 1000-line window", [&] {
      // The offset that leaves exactly the last 1000 lines: 120,500 lines give 119,500. The max
      // keeps it at 0 when there are fewer than 1000.
      account_detail_page_json(db, books.checking_id, {"", today, ""},
                               DetailWindow{1000, std::max<std::int64_t>(checking_lines - 1000, 0)});
    });
    figures.time("check-info of checking", [&] { account_check_info(db, books.checking_id); });
    const TaxPeriod last_year = tax_period(std::nullopt, std::nullopt, std::nullopt);
    figures.time("Schedule E, last year, cash", [&] { schedule_e_report(db, last_year); });
    figures.time("Form 8825, last year, cash", [&] { form_8825_report(db, last_year); });
    figures.time("account detail, checking, first page", [&] {
      account_detail_page_json(db, books.checking_id, {"", today, ""}, DetailWindow{});
    });
    const auto detail_parts = [&] {
      // The producer remembers its place between calls. It is held by shared_ptr because
      // std::function needs a callable that can be copied, and all copies must share that place.
      auto parts = std::make_shared<AccountDetailParts>(books.checking_id, EntryFilter{"", today, ""});
      return [parts](SQLite::Database& in, std::string& out) { return parts->next(in, out); };
    };
    const Streamed detail = stream_to_end(db, detail_parts());
    // Only the first part is held to 100 ms. The whole stream is printed separately, against the
    // memory target.
    figures.record("account detail, checking, whole history: first part", detail.first_ms);
    print_streamed("account detail, checking, whole history", detail);
    // The first reconciliation inserted has the lowest id, and it is the one that took all the
    // older years.
    const std::int64_t catch_up = db.execAndGet("SELECT MIN(id) FROM reconciliations").getInt64();
    std::size_t report_bytes = 0;
    figures.time("reconciliation report of the catch-up, first window", [&] {
      report_bytes = Answer::json(reconciliation_report_page(db, catch_up, LinesWindow{})).body.size();
    });
    std::printf("  %-52s %9.1f kB\n", "  its answer", report_bytes / 1e3);
    // Asks for a one-line window, just to read the total count that places the last window.
    const std::int64_t cleared = reconciliation_report_page(db, catch_up, LinesWindow{1, 0, 0})["cleared_count"];
    figures.time("  and its last window", [&] {
      reconciliation_report_page(
          db, catch_up, LinesWindow{REPORT_PAGE_DEFAULT, std::max<std::int64_t>(cleared - REPORT_PAGE_DEFAULT, 0), 0});
    });
    const auto report_parts = [&] {
      auto parts = std::make_shared<ReconciliationReportParts>(catch_up);
      return [parts](SQLite::Database& in, std::string& out) { return parts->next(in, out); };
    };
    const Streamed report = stream_to_end(db, report_parts());
    figures.record("reconciliation report of the catch-up, whole: first part", report.first_ms);
    print_streamed("reconciliation report of the catch-up, whole", report);
    figures.time("reconcile prepare of checking, this month, first window", [&] {
      report_bytes = Answer::json(prepare_statement_page(db, books.checking_id, today, LinesWindow{})).body.size();
    });
    std::printf("  %-52s %9.1f kB\n", "  its answer", report_bytes / 1e3);
    // Timed once and outside figures, so it has no target and cannot be listed as missed.
    const double whole_prepare = ms_of([&] {
      report_bytes = Answer::json(prepare_statement(db, books.checking_id, today)).body.size();
    });
    std::printf("  %-52s %9.0f ms   %.1f MB answer (no screen asks for it)\n",
                "reconcile prepare of checking, this month, whole", whole_prepare, report_bytes / 1e6);
    figures.time("journal of one property", [&] {
      TransactionFilter filter;
      filter.property = property;
      list_transactions(db, filter);
    });
    figures.time("journal search with no hit", [&] {
      TransactionFilter filter;
      // With nothing to find, the search has no early hit to stop at.
      filter.search = "qqzx-nothing";
      list_transactions(db, filter);
    });
    const auto journal_parts = [] {
      auto parts = std::make_shared<JournalParts>(std::nullopt, std::nullopt);
      return [parts](SQLite::Database& in, std::string& out) { return parts->next(in, out); };
    };
    const Streamed journal = stream_to_end(db, journal_parts());
    figures.record("export of the whole journal: its first part", journal.first_ms);
    print_streamed("export of the whole journal", journal);
    // The only stream whose memory can count as missed; for the other two it is only printed. An
    // unknown peak is -1 and passes.
    if (journal.peak_mb > 50) figures.missed.push_back("export of the whole journal: peak memory");
  });
  require(lock_all(), "lock failed");
  return figures.missed;
}

void bench_books(const fs::path& dir, std::int64_t entries, double unlock_target, int port) {
  const Books books = make_books(dir, entries);
  bench_unlock_and_lock(books, unlock_target);
  bench_writes(books, port);
  // Left out above 100,000 entries, since this step builds the whole history as one answer in
  // memory.
  if (entries <= 100000) bench_account_detail(books);
  const std::vector<std::string> missed = bench_screens(books);
  // Clears this size's files before the next is generated. This also comes before the throw below.
  fs::remove_all(books.db_path.string() + ".enc.backups");
  fs::remove(enc_path(books.db_path));
  // At 100,000 entries a missed screen is only printed. From a million on, the names are joined
  // with commas and thrown as one failure.
  if (entries >= 1000000 && !missed.empty()) {
    std::string list;
    for (const std::string& what : missed) list += (list.empty() ? "" : ", ") + what;
    throw std::runtime_error("missed at 1M entries: " + list);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* million_env = std::getenv("QUILBY_BENCH_MILLION");
  // Only the exact argument "100k" or the exact value "0" leaves the million out. An unset
  // variable is a null pointer, so it is tested before it becomes a string.
  const bool million = !(argc > 1 && std::string(argv[1]) == "100k") && !(million_env && std::string(million_env) == "0");
  try {
    std::string pattern = (fs::temp_directory_path() / "quilby-bench-books-XXXXXX").string();
    require(mkdtemp(pattern.data()) != nullptr, "mkdtemp failed");
    const fs::path dir = pattern;
    set_base_dir(dir);
    init_session_key();
    Router router;
    register_vault_routes(router);
    router.post("/api/bench/notes", "bench_note", add_note);
    router.get("/api/bench/entries", "bench_entries", count_entries);
    install_vault_hooks();
    Server server(router);
    std::string error;
    // require takes its message by reference, so it sees the text that bind has put into error.
    require(server.bind(0, error), error);
    std::thread serving([&] { server.serve(); });
    while (!server.running()) std::this_thread::yield();

    std::printf("Large books in %s\n", dir.c_str());
    // Keeps the first failure as text, so that the server is stopped, the thread joined and the
    // folder removed before it is reported. Destroying a thread that was not joined would end the
    // program at once.
    std::string failure;
    try {
      // The unlock may take 1.5 times the floor at this size, and 2.0 times at a million entries.
      bench_books(dir, 100000, 1.5, server.port());
      if (million) {
        bench_books(dir, 1000000, 2.0, server.port());
      } else {
        std::printf("\nthe 1,000,000-entry case was left out\n");
      }
    } catch (const std::exception& error) {
      failure = error.what();
    }
    server.stop();
    serving.join();
    fs::remove_all(dir);
    // Raised again only after the cleanup, so that the outer handler prints it and returns 1.
    require(failure.empty(), failure);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_large_books: %s\n", error.what());
    return 1;
  }
  return 0;
}
