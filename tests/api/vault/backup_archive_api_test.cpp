/*
 * Downloads or saves a company's backup archive through the API, then opens the zip and compares
 * its members with the files on disk. The suite shares one open company and one private temporary
 * folder, where leftovers() looks for what a download failed to remove. Other tests break
 * something first (the destination, the recovery page, the save of current data) and check both
 * the answer and what remains. Since the company is shared, a test undoes its changes, in places
 * before its first assertion, so that a failure does not spill into the next test.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/mount.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "open_company_suite.h"
#include "shell/db_lock.h"
#include "storage_faults.h"
#include "test_app.h"
#include "vault/active_company.h"
#include "vault/backup_archive.h"
#include "vault/backup_archive_names.h"
#include "vault/container.h"
#include "vault/get_db.h"
#include "vault/persist.h"
#include "zip_members.h"

namespace quilby::test {
namespace {

namespace fs = std::filesystem;

// Binary mode matters because containers and archives are compared byte for byte. A file that
// cannot be opened reads as empty.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// SHA-256 gives 32 bytes, so the result has 64 lower-case digits; %02x keeps the leading zero,
// turning the byte 10 into "0a".
std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

std::string base64(const std::string& bytes) {
  // EVP_EncodeBlock writes four characters for each started group of three bytes and then a NUL.
  // Four input bytes need 4 * 2 + 1 = 9 places; it returns 8, and the resize drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// The temporary folders a download left behind.
std::vector<fs::path> leftovers(const fs::path& tmp) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(tmp)) {
    if (entry.path().filename().string().starts_with("quilby_backup_")) found.push_back(entry.path());
  }
  return found;
}

// A company whose name needs every rule of the safe name; the system's
// temporary folder is a private one, so that what a download leaves there shows.
class BackupArchiveApiTest : public OpenCompanySuite<BackupArchiveApiTest> {
 protected:
  // TMPDIR is set before the company opens, and the application runs in this process, so it sees
  // the private folder from the start.
  static void SetUpTestSuite() {
    tmp = make_temp_dir("quilby-archive-tmp");
    setenv("TMPDIR", tmp.c_str(), 1);
    open_company(NAME, "archive password");
  }
  static fs::path enc() { return enc_path(get_db_path()); }
  // Receipts lie beside the database in a folder named after it without its extension: books.db
  // would have attachments/books.
  static fs::path receipts() { return get_db_path().parent_path() / "attachments" / get_db_path().stem(); }
  static Reply download() { return client->post("/api/backup/download"); }
  // A reply without an error field compares as an empty text, so the check fails with the body
  // shown.
  static void expect_error(const Reply& reply, int status, const std::string& error, const std::string& what) {
    EXPECT_EQ(reply.status, status) << what << ": " << reply.body;
    EXPECT_EQ(reply.json().value("error", ""), error) << what << ": " << reply.body;
  }

  static inline const std::string NAME = "Smith & Sons, LLC </script>";
  static inline fs::path tmp;
};

TEST_F(BackupArchiveApiTest, DownloadHoldsTheContainerToolsAndManifestInOrder) {
  const Reply reply = download();
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.header("content-type"), "application/zip");
  std::smatch name;
  const std::string disposition = reply.header("content-disposition");
  // The safe name puts an underscore for each character that is not allowed: " & " gives three, ",
  // " two, " </" three. The final ">" adds no second underscore before the date.
  ASSERT_TRUE(std::regex_search(disposition, name,
                                std::regex(R"(attachment; filename="(Quilby_Backup_Smith___Sons__LLC___script_\d{8}_\d{6}_[0-9a-f]{6}\.zip)\")")))
      << disposition;
  // front() on an empty list is not reached: the message is evaluated when the check fails, and
  // then there is an entry.
  EXPECT_TRUE(leftovers(tmp).empty()) << "the download left " << leftovers(tmp).front();

  const ZipMembers members = zip_members(reply.body);
  const std::string enc_name = enc().filename().string();
  // The order is part of the check: the container comes first and the manifest last.
  EXPECT_EQ(member_names(members), (std::vector<std::string>{enc_name, "restore_backup.py", "RESTORE_README.txt",
                                                              "restore_backup.html", "manifest.txt"}));
  const std::string container = read_text(enc());
  // Compared inside EXPECT_TRUE so that a mismatch does not print two binary containers.
  EXPECT_TRUE(member(members, enc_name) == container) << "the container is not byte for byte";

  const std::string manifest = member(members, "manifest.txt");
  // The underline has 28 signs, the length of the title above it.
  EXPECT_TRUE(std::regex_search(manifest, std::regex("^Quilby encrypted data backup\n={28}\nCreated:         "
                                                     R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)" "\n")))
      << manifest;
  // Version 1.8.2 and schema 6 are written out here, so raising either in the application means
  // changing these lines. The digest is computed from the file on disk, not taken from the
  // archive.
  for (const std::string& line : {"Company:         " + NAME + "\n", "Company ID:      " + get_active_id() + "\n",
                                 "Database file:   " + enc_name + "\n", std::string("App version:     1.8.2\n"),
                                 std::string("Schema version:  6\n"),
                                 "SHA-256(.enc):   " + sha256_hex(container) + "\n",
                                 std::string("Receipts:        0 encrypted attachment file(s)\n\nThis archive")}) {
    EXPECT_NE(manifest.find(line), std::string::npos) << line << " not in\n" << manifest;
  }

  const std::string& page = member(members, "restore_backup.html");
  EXPECT_NE(page.find("window.__ENC_B64__=\"" + base64(container) + "\""), std::string::npos);
  EXPECT_NE(page.find(R"(window.__COMPANY__="Smith & Sons, LLC \u003c/script>")"), std::string::npos)
      << "the name must not be able to close the script element";
  EXPECT_NE(member(members, "restore_backup.py").find("Usage: python restore_backup.py <file.db.enc>"),
            std::string::npos);
}

TEST_F(BackupArchiveApiTest, ReceiptsFollowInNameOrderAndAreCounted) {
  fs::create_directories(receipts());
  // Written out of order so that the sorting shows, with one name not ending in .enc, which must
  // be neither packed nor counted.
  for (const char* file : {"b_receipt.pdf.enc", "a_receipt.jpg.enc", "notes.txt"}) {
    std::ofstream(receipts() / file) << "sealed " << file;
  }
  const Reply reply = download();
  // Removed before the first assertion, which may end the test: the tests that expect no receipts
  // share this company.
  fs::remove_all(receipts().parent_path());
  ASSERT_EQ(reply.status, 200) << reply.body;
  const ZipMembers members = zip_members(reply.body);
  const std::vector<std::string> names = member_names(members);
  // The first four members are the container, the script, the readme and the recovery page;
  // receipts start at the fifth.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 4, names.end()),
            (std::vector<std::string>{"attachments/a_receipt.jpg.enc", "attachments/b_receipt.pdf.enc", "manifest.txt"}));
  EXPECT_EQ(member(members, "attachments/a_receipt.jpg.enc"), "sealed a_receipt.jpg.enc");
  // With receipts present the text after the count describes their folder; with none it goes on
  // with "This archive", as the first test expects.
  EXPECT_NE(member(members, "manifest.txt")
                .find("Receipts:        2 encrypted attachment file(s)\n\nThe attachments/ folder holds your receipts"),
            std::string::npos)
      << member(members, "manifest.txt");
}

TEST_F(BackupArchiveApiTest, TwoDownloadsOfOneSecondGetTheirOwnNames) {
  // Within one second the date and time in both names are equal, so the six hex digits at the end
  // have to tell them apart.
  const Reply first = download(), second = download();
  ASSERT_EQ(first.status, 200);
  ASSERT_EQ(second.status, 200);
  EXPECT_NE(first.header("content-disposition"), second.header("content-disposition"));
  EXPECT_TRUE(leftovers(tmp).empty());
}

TEST_F(BackupArchiveApiTest, SaveToAFolderExpandsHomeAndVariablesAndMakesParents) {
  const fs::path home = make_temp_dir("quilby-archive-home");
  setenv("HOME", home.c_str(), 1);
  setenv("QUILBY_ARCHIVE_SUB", "year end", 1);
  // Covers the outer blanks, the ~, and both ways to write a variable. The blank inside "year end"
  // must survive, which gives Backups/year end/year end under the home folder, and none of these
  // folders exists yet.
  const Reply reply = client->post("/api/backup", {{"dest_folder", "  ~/Backups/${QUILBY_ARCHIVE_SUB}/$QUILBY_ARCHIVE_SUB  "}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const Json answer = reply.json();
  const fs::path path = answer.value("path", "");
  EXPECT_EQ(path.parent_path(), home / "Backups" / "year end" / "year end");
  EXPECT_EQ(answer.value("filename", ""), path.filename().string());
  EXPECT_TRUE(answer.value("success", false));
  ASSERT_TRUE(fs::is_regular_file(path)) << path;
  EXPECT_EQ(answer.value("size", ""), fmt_size(fs::file_size(path)));
  // Five members, because the company has no receipts at this point.
  EXPECT_EQ(member_names(zip_members(read_text(path))).size(), 5u);
  fs::remove_all(home);
}

TEST_F(BackupArchiveApiTest, BadDestinationsAreRefused) {
  const fs::path dir = make_temp_dir("quilby-archive-dest");
  std::ofstream(dir / "a file") << "x";
  const struct {
    Json body;
    int status;
    // A missing, blank or non-text folder gets one common message. In the last two rows a regular
    // file is in the way, once as the destination itself and once as its parent, and both give the
    // same reason.
    std::string error;
  } cases[] = {
      {Json::object(), 400, "Destination folder is required"},
      {{{"dest_folder", "   "}}, 400, "Destination folder is required"},
      {{{"dest_folder", 7}}, 400, "Destination folder is required"},
      {{{"dest_folder", (dir / "a file").string()}}, 400, "Cannot create destination folder: Not a directory"},
      {{{"dest_folder", (dir / "a file" / "below").string()}}, 400, "Cannot create destination folder: Not a directory"},
  };
  for (const auto& c : cases) expect_error(client->post("/api/backup", c.body), c.status, c.error, c.body.dump());
  fs::remove_all(dir);
}

// A destination on a small file system: read-only, or with no byte left.
// Nothing of the archive remains and the answer is a 500 saying why.
TEST_F(BackupArchiveApiTest, AFullOrReadOnlyFolderLeavesNoPartialArchive) {
  for (const bool read_only : {false, true}) {
    const fs::path disk = make_temp_dir("quilby-archive-disk");
    // Mounting needs rights a normal test run may lack; the test is then skipped, after removing
    // the folder it made.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) {
      fs::remove_all(disk);
      GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights)";
    }
    // The file system is made read-only after mounting by a remount; otherwise the filler takes up
    // its space.
    if (read_only) {
      ::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
    } else {
      fill(disk / "filler");
    }
    const Reply reply = client->post("/api/backup", {{"dest_folder", disk.string()}});
    // Listed before unmounting, because the contents of a tmpfs disappear with it.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(disk)) left.push_back(entry.path().filename().string());
    unmount(disk);
    fs::remove_all(disk);
    EXPECT_EQ(reply.status, 500) << reply.body;
    EXPECT_TRUE(reply.json().value("error", "").starts_with("The archive could not be written: ")) << reply.body;
    // The filler is the test's own file, so it is the one name allowed to remain on the full disk.
    EXPECT_EQ(left, read_only ? std::vector<std::string>{} : std::vector<std::string>{"filler"});
  }
}

// Without its recovery page the archive is made all the same; a company of an
// older build with only a plaintext file gets that file alone.
TEST_F(BackupArchiveApiTest, WhatAnArchiveHoldsWhenPartsAreMissing) {
  const fs::path page = recovery_page_path();
  set_recovery_page_path(tmp / "no such page.html");
  const Reply reply = download();
  // Put back before the assertion, so that a failed download does not leave later tests without
  // the page.
  set_recovery_page_path(page);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(member_names(zip_members(reply.body)),
            (std::vector<std::string>{enc().filename().string(), "restore_backup.py", "RESTORE_README.txt",
                                      "manifest.txt"}));

  const fs::path dir = make_temp_dir("quilby-archive-older");
  std::ofstream(dir / "older.db") << "a plaintext database of an older build";
  const Json older = {{"id", "older"}, {"name", "Older"}, {"db", (dir / "older.db").string()}};
  // The archive writer is called directly here, not through a request, so the test takes the
  // database lock itself.
  std::lock_guard lock(DB_LOCK());
  write_backup_zip(dir / "older.zip", older);
  const ZipMembers members = zip_members(read_text(dir / "older.zip"));
  EXPECT_EQ(member_names(members), std::vector<std::string>{"older.db"});
  EXPECT_EQ(member(members, "older.db"), "a plaintext database of an older build");
  // With neither a container nor a plaintext file the result is still a readable zip, holding no
  // members.
  write_backup_zip(dir / "nothing.zip", Json{{"id", "gone"}, {"name", "Gone"}, {"db", (dir / "gone.db").string()}});
  EXPECT_TRUE(zip_members(read_text(dir / "nothing.zip")).empty());
  fs::remove_all(dir);
}

// A change that cannot be written first would make a stale archive: none is made.
TEST_F(BackupArchiveApiTest, APersistFailureAbortsWithTheStaleDataMessage) {
  // Changed through get_db without persist_active(), so the table is not yet in the encrypted file
  // and the download has to save it first.
  get_db([](SQLite::Database& db) { db.exec("CREATE TABLE pending_change (x)"); });
  Reply reply;
  {
    // The limit holds for the whole process, so its scope covers the request alone and ends before
    // the checks.
    const FileSizeLimit limit(1024);
    reply = download();
  }
  EXPECT_EQ(reply.status, 500);
  const std::string error = reply.json().value("error", "");
  EXPECT_TRUE(error.starts_with("Backup aborted: the current data could not be written to the encrypted file, so the "
                                "archive would have contained STALE data. (")) << reply.body;
  EXPECT_TRUE(leftovers(tmp).empty()) << leftovers(tmp).front();
  // The failed save must not have lost the change or blocked later ones: with the limit gone,
  // saving and downloading work again.
  persist_active();
  EXPECT_EQ(download().status, 200);
}

}  // namespace
}  // namespace quilby::test
