/*
 * Runs the recovery tools as child processes on a real downloaded backup: the restore_backup.py
 * packed in the archive, and the program's own verify and decrypt commands. The suite setup opens
 * one company, downloads its archive once and keeps the archive members, the container's name and
 * its decrypted image for the tests to read. Each test unpacks a fresh folder from these and
 * removes it at the end. Passwords are given either at a terminal prompt or through a shell pipe,
 * and the results are judged by exit status, printed text and the files written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "open_company_suite.h"
#include "shell/db_lock.h"
#include "terminal_run.h"
#include "test_app.h"
#include "child_process.h"
#include "vault/active_company.h"
#include "vault/container.h"
#include "vault/key.h"
#include "vault/key_derivation.h"
#include "vault/working_db.h"
#include "zip_members.h"

namespace quilby::test {
namespace {

namespace fs = std::filesystem;

// Debian's own Python, with the packages scripts/install-deps installs.
constexpr const char* PYTHON = "/usr/bin/python3";
// The shell commands below put this between single quotes, so it must not contain one itself.
constexpr const char* PASSWORD = "recovery password";
// The comma and quotes force CSV quoting and the ampersand forces XML escaping, so both export
// formats are tested on this one name.
constexpr const char* PAYEE = "Ortega, \"Rosa\" & Daughters";

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a tool reads it. Existing content is replaced.
void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The tables of a database file, in name order.
std::vector<std::string> tables_of(const fs::path& db_path) {
  SQLite::Database db(db_path.string(), SQLite::OPEN_READONLY);
  // An underscore is a wildcard in LIKE, so it is escaped: sqlite_sequence is left out, but a
  // table called sqlitex would still be listed.
  SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                              "ESCAPE '\\' ORDER BY name");
  std::vector<std::string> names;
  while (query.executeStep()) names.push_back(query.getColumn(0).getString());
  return names;
}

// A shell command's exit status, its output in `output`.
int run_shell(const std::string& command, std::string& output, const fs::path& dir) {
  const fs::path out = dir / "shell-output.txt";
  // In a pipeline both the redirection and the exit status belong to the last command, so "echo
  // ... | tool" reports on the tool and not on echo.
  const int status = std::system((command + " > '" + out.string() + "' 2>&1").c_str());
  output = read_text(out);
  // Any ending other than a normal exit, such as a shell killed by a signal, gives -1, which no
  // expected status equals.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One company with a payee, and a real archive of it unpacked into a folder
// as a user would: the tools are run on that.
class RecoveryToolsTest : public OpenCompanySuite<RecoveryToolsTest> {
 protected:
  // Runs once, ahead of the first test. The payee has to be stored before the archive is
  // downloaded, or the exports would not contain it.
  static void SetUpTestSuite() {
    open_company("Recovery Tools Co", PASSWORD);
    ASSERT_EQ(client->post("/api/payees", {{"name", PAYEE}}).status, 200);
    const Reply archive = client->post("/api/backup/download");
    ASSERT_EQ(archive.status, 200) << archive.body;
    members = zip_members(archive.body);
    enc_name = enc_path(get_db_path()).filename().string();
    std::lock_guard lock(DB_LOCK());
    // The reference image is decrypted from the archive's own member, not read from the live
    // database, so the tools' output can be compared with it byte for byte.
    image = decrypt_bytes(ByteView(reinterpret_cast<const std::uint8_t*>(member(members, enc_name).data()),
                                   member(members, enc_name).size()),
                          db_key())
                .value();
  }
  // A fresh folder holding the archive's container and script.
  static fs::path unpacked() {
    const fs::path dir = make_temp_dir("quilby-recovery");
    write_text(dir / enc_name, member(members, enc_name));
    write_text(dir / "restore_backup.py", member(members, "restore_backup.py"));
    return dir;
  }
  static TerminalRun run_script(const fs::path& dir, const std::string& password,
                                const std::map<std::string, std::string>& env = {}) {
    // The script and the container are named relative to the unpacked folder, as a user working in
    // it would type them.
    return run_on_terminal({PYTHON, "restore_backup.py", enc_name}, dir, "Password: ", password, env);
  }
  // Cuts the seven characters of the suffix, so "books.db.enc" gives "books"; the exports are
  // named after this.
  static std::string base() { return enc_name.substr(0, enc_name.size() - std::string(".db.enc").size()); }

  static inline ZipMembers members;
  static inline std::string enc_name;
  static inline Bytes image;
};

TEST_F(RecoveryToolsTest, ScriptDecryptsAndExportsAWorkbook) {
  const fs::path dir = unpacked();
  const TerminalRun run = run_script(dir, PASSWORD);
  ASSERT_EQ(run.status, 0) << run.screen;
  // The screen text includes what the terminal echoes, so finding the password there would mean
  // echo was left on.
  EXPECT_EQ(run.screen.find(PASSWORD), std::string::npos) << "the password was echoed:\n" << run.screen;
  // Dropping the four characters of ".enc" gives the script's output name: "books.db.enc" becomes
  // "books.db".
  const fs::path db = dir / enc_name.substr(0, enc_name.size() - 4);
  EXPECT_NE(run.screen.find("Decrypted -> " + db.filename().string()), std::string::npos) << run.screen;
  // A plain truth check keeps a failure from printing two whole databases.
  EXPECT_TRUE(read_text(db) == std::string(image.begin(), image.end())) << "the .db is not the decrypted container";
  EXPECT_EQ(fs::status(db).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

  // The expected count comes from the decrypted file itself, so a new table in the schema needs no
  // change here.
  const std::size_t tables = tables_of(db).size();
  const ZipMembers workbook = zip_members(read_text(dir / (base() + ".xlsx")));
  std::size_t sheets = 0;
  // A workbook is a zip archive with one such member per sheet; each match adds one.
  for (const auto& [name, content] : workbook) sheets += name.starts_with("xl/worksheets/sheet");
  EXPECT_EQ(sheets, tables);
  EXPECT_NE(run.screen.find("(" + std::to_string(tables) + " sheets)"), std::string::npos) << run.screen;
  bool payee_found = false;
  for (const auto& [name, content] : workbook) {
    // Quotes may stand bare or escaped in XML text, but an ampersand must be escaped, so two
    // spellings are accepted. Every member is searched because a workbook can keep its strings
    // outside the sheets.
    payee_found |= content.find("Ortega, &quot;Rosa&quot; &amp; Daughters") != std::string::npos ||
                   content.find("Ortega, \"Rosa\" &amp; Daughters") != std::string::npos;
  }
  EXPECT_TRUE(payee_found) << "the payee is in no sheet";
  fs::remove_all(dir);
}

TEST_F(RecoveryToolsTest, ScriptWritesCsvFilesWithoutTheSpreadsheetPackage) {
  const fs::path dir = unpacked();
  // A package that cannot be imported, as on a machine where it is not installed.
  fs::create_directories(dir / "hidden" / "openpyxl");
  // Folders in PYTHONPATH are searched before the installed packages, so this stub is imported in
  // place of the real one and fails.
  write_text(dir / "hidden" / "openpyxl" / "__init__.py", "raise ImportError('not installed')\n");
  const TerminalRun run = run_script(dir, PASSWORD, {{"PYTHONPATH", (dir / "hidden").string()}});
  ASSERT_EQ(run.status, 0) << run.screen;
  const fs::path db = dir / enc_name.substr(0, enc_name.size() - 4);
  const fs::path csv = dir / (base() + "_csv");
  const std::vector<std::string> tables = tables_of(db);
  EXPECT_FALSE(fs::exists(dir / (base() + ".xlsx")));
  EXPECT_NE(run.screen.find("(" + std::to_string(tables.size()) + " tables)"), std::string::npos) << run.screen;
  for (const std::string& table : tables) EXPECT_TRUE(fs::is_regular_file(csv / (table + ".csv"))) << table;
  const std::string payees = read_text(csv / "payees.csv");
  EXPECT_TRUE(payees.starts_with("id,name,")) << payees;
  // CSV doubles the quotes inside a quoted field and leaves the ampersand alone. The commas on
  // both sides show that the name stayed a single field.
  EXPECT_NE(payees.find(",\"Ortega, \"\"Rosa\"\" & Daughters\","), std::string::npos) << payees;
  fs::remove_all(dir);
}

TEST_F(RecoveryToolsTest, ScriptRefusesAWrongPasswordAndAWrongCall) {
  const fs::path dir = unpacked();
  const TerminalRun wrong = run_script(dir, "not the password");
  EXPECT_EQ(wrong.status, 2) << wrong.screen;
  EXPECT_NE(wrong.screen.find("Wrong password, or the file is corrupted/tampered."), std::string::npos) << wrong.screen;
  // A failed decryption must not leave a database file behind.
  EXPECT_FALSE(fs::exists(dir / enc_name.substr(0, enc_name.size() - 4)));
  // In turn: no file name, a name without the .enc ending, and one argument too many. These give
  // status 1, apart from the 2 of a wrong password.
  for (const std::vector<std::string>& argv : {std::vector<std::string>{PYTHON, "restore_backup.py"},
                                               {PYTHON, "restore_backup.py", "books.db"},
                                               {PYTHON, "restore_backup.py", enc_name, "extra"}}) {
    const TerminalRun usage = run_on_terminal(argv, dir, "Password: ", "");
    EXPECT_EQ(usage.status, 1) << usage.screen;
    EXPECT_NE(usage.screen.find("Usage: python restore_backup.py <file.db.enc>"), std::string::npos) << usage.screen;
  }
  fs::remove_all(dir);
}

TEST_F(RecoveryToolsTest, VerifyReportsASoundFileAskingOnItsTerminal) {
  const fs::path dir = unpacked();
  const TerminalRun run =
      run_on_terminal({quilby_binary().string(), "verify", (dir / enc_name).string()}, dir, "Password: ", PASSWORD);
  EXPECT_EQ(run.status, 0) << run.screen;
  EXPECT_EQ(run.screen.find(PASSWORD), std::string::npos) << "the password was echoed:\n" << run.screen;
  // Labels are matched with their exact padding. The size is computed and the single payee comes
  // from the setup, but the key parameters and schema version are fixed text that must change
  // along with the program.
  for (const std::string& line :
       {"Size:            " + std::to_string(member(members, enc_name).size()) + " bytes",
        std::string("Key:             scrypt N=131072 r=8 p=1 (current)"), std::string("Schema version:  6"),
        std::string("Health check:    ok"), std::string("  payees             1 rows")}) {
    EXPECT_NE(run.screen.find(line), std::string::npos) << line << " not in\n" << run.screen;
  }
  EXPECT_NE(run.screen.find("SHA-256:         "), std::string::npos);
  fs::remove_all(dir);
}

TEST_F(RecoveryToolsTest, VerifyTellsAWrongPasswordAndADamagedDatabaseApart) {
  const fs::path dir = unpacked();
  std::string output;
  EXPECT_EQ(run_shell("echo 'not it' | '" + quilby_binary().string() + "' verify '" + (dir / enc_name).string() + "'",
                      output, dir),
            2)
      << output;
  std::string flipped = member(members, enc_name);
  // Flips the lowest bit of the middle byte and keeps the length. The password piped in below is
  // the right one, so the refusal can only come from the content.
  flipped[flipped.size() / 2] ^= 1;
  write_text(dir / "flipped.db.enc", flipped);
  EXPECT_EQ(run_shell("echo '" + std::string(PASSWORD) + "' | '" + quilby_binary().string() + "' verify '" +
                          (dir / "flipped.db.enc").string() + "'",
                      output, dir),
            2)
      << "a container altered by one bit does not authenticate: " << output;

  // Well sealed under the legacy parameters, but no database inside.
  const Salt salt = new_salt();
  // Repeated letters lack the header of a SQLite file, so decryption succeeds and the failure
  // comes later, which the separate status 3 reports.
  const std::string junk(8192, 'j');
  const Bytes sealed = encrypt_bytes(ByteView(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()),
                                     derive_key(PASSWORD, salt, SCRYPT_LEGACY), salt);
  write_text(dir / "junk.db.enc", std::string(sealed.begin(), sealed.end()));
  EXPECT_EQ(run_shell("echo '" + std::string(PASSWORD) + "' | '" + quilby_binary().string() + "' verify '" +
                          (dir / "junk.db.enc").string() + "'",
                      output, dir),
            3)
      << output;
  // The key's age is reported even though the database check fails.
  EXPECT_NE(output.find("(legacy)"), std::string::npos) << output;
  fs::remove_all(dir);
}

TEST_F(RecoveryToolsTest, DecryptWritesAPrivateFileAndNeverOverwrites) {
  const fs::path dir = unpacked();
  const fs::path out = dir / "books.db";
  // The same command runs twice: first with no output file present, then with one in the way.
  const std::string command =
      "echo '" + std::string(PASSWORD) + "' | '" + quilby_binary().string() + "' decrypt '" + (dir / enc_name).string() + "' '" + out.string() + "'";
  std::string output;
  ASSERT_EQ(run_shell(command, output, dir), 0) << output;
  EXPECT_TRUE(read_text(out) == std::string(image.begin(), image.end()));
  // Exactly read and write for the owner, a stricter check than the script's, which looks only at
  // group and others.
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  write_text(out, "the user's own file");
  // Password and container are unchanged from the run that succeeded, so the existing file is the
  // one reason to refuse, and its text must survive.
  EXPECT_EQ(run_shell(command, output, dir), 1) << output;
  EXPECT_NE(output.find("already exists"), std::string::npos) << output;
  EXPECT_EQ(read_text(out), "the user's own file");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quilby::test
