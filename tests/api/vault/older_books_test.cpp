// A company file written by an older version, opened through the unlock page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <SQLiteCpp/SQLiteCpp.h>

#include "test_app.h"
#include "older_books.h"
#include "vault/backups.h"
#include "vault/container.h"
#include "vault/durable_file.h"
#include "vault/get_db.h"
#include "vault/key_derivation.h"
#include "vault/unlock.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;
using test::TestApp;

constexpr const char* PASSWORD = "correct horse";

// A file that cannot be opened reads as empty, with no error raised.
Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Encrypts an older company database as the default company's file.
void write_older_company(const fs::path& data_dir, int version,
                         const std::function<void(SQLite::Database&)>& change = {}) {
  const fs::path plain = data_dir / "older.sqlite";
  {
    // The inner scope closes the connection before the file is read below, so the bytes that get
    // encrypted are a finished database.
    SQLite::Database db(plain.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    testing::write_older_books(db, version);
    // The change runs once the older rows are in place, so it can alter them. The default empty
    // function tests false and is skipped.
    if (change) change(db);
  }
  // The same salt goes into the key derivation and the container; with two different ones the
  // password could not yield the key again at unlock.
  const Salt salt = new_salt();
  write_enc(data_dir / "accounting.db",
            encrypt_bytes(read_file(plain), derive_key(PASSWORD, salt, SCRYPT), salt));
  fs::remove(plain);
}

std::vector<std::string> backup_names(const fs::path& data_dir) {
  std::vector<std::string> names;
  const fs::path folder = data_dir / "accounting.db.enc.backups";
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool has_backup_tagged(const std::vector<std::string>& names, const std::string& tag) {
  // For the tag "pre-schema-v4" a name must end in "-pre-schema-v4.enc"; whatever stands ahead of
  // that is ignored.
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return name.ends_with("-" + tag + ".enc"); });
}

TEST(OlderCompanyFile, InvoicesOfAVersion3FileOpenAfterTheirBackup) {
  TestApp app;
  write_older_company(app.data_dir(), 3);
  const Bytes before = read_file(app.data_dir() / "accounting.db.enc");
  test::Client browser = app.client();
  const test::Reply opened = browser.post_form("/unlock/default", {{"password", PASSWORD}});
  // A redirect means the unlock succeeded, while a refusal shows the page again with 200. The
  // queries below need the open company, so the test stops here without it.
  ASSERT_EQ(opened.status, 302) << opened.body;

  const auto names = backup_names(app.data_dir());
  ASSERT_TRUE(has_backup_tagged(names, "pre-schema-v4")) << ::testing::PrintToString(names);
  // The folder may hold other backups too, so only the tagged ones are compared; the assertion
  // above ensures there is at least one.
  for (const auto& name : names) {
    if (name.ends_with("-pre-schema-v4.enc")) {
      EXPECT_EQ(read_file(app.data_dir() / "accounting.db.enc.backups" / name), before)
          << "the backup holds the file as it was before the step";
    }
  }
  get_db([](SQLite::Database& db) {
    // The file began at version 3, so reaching 6 shows that the later schema steps ran as well as
    // the one to 4.
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 6);
    EXPECT_EQ(db.execAndGet("SELECT group_concat(status, ' ') FROM (SELECT status FROM invoices "
                            "ORDER BY id)").getString(),
              "open draft");
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM invoice_lines l JOIN invoices i ON i.id = "
                            "l.invoice_id WHERE i.invoice_number = '1001'").getInt(),
              2);
    EXPECT_EQ(db.execAndGet("SELECT invoice_id FROM invoice_payments").getInt(), 7);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM pragma_foreign_key_check").getInt(), 0);
  });
  EXPECT_EQ(browser.post("/lock").status, 302);
}

TEST(OlderCompanyFile, UnreadableDatesRefuseTheUnlockAndLeaveTheFileAsItWas) {
  TestApp app;
  write_older_company(app.data_dir(), 2, [](SQLite::Database& db) {
    // Month and day lack their leading zeros; the refusal must name this very row and value.
    db.exec("UPDATE transactions SET date = '2024-1-5' WHERE id = 2");
  });
  const Bytes before = read_file(app.data_dir() / "accounting.db.enc");
  test::Client browser = app.client();
  const test::Reply refused = browser.post_form("/unlock/default", {{"password", PASSWORD}});
  EXPECT_EQ(refused.status, 200) << "the unlock page is shown again";
  // The page escapes the message for HTML, so the quotes around the date are matched as entities.
  EXPECT_NE(refused.body.find("This database contains dates that cannot be understood: "
                              "transactions id=2: &apos;2024-1-5&apos;. Restore a backup"),
            std::string::npos)
      << refused.body;
  // A refusal must leave no company open, the container's bytes unchanged and no accounting.db
  // beside it.
  EXPECT_FALSE(company_unlocked());
  EXPECT_EQ(read_file(app.data_dir() / "accounting.db.enc"), before);
  EXPECT_FALSE(fs::exists(app.data_dir() / "accounting.db"));
}

}  // namespace
}  // namespace quilby
