/*
 * Checks the automatic copies that are kept beside a company's encrypted container. backup_enc
 * copies the container into a folder of its own, names the copy by time and tag, and removes the
 * oldest beyond the limit. list_backups and find_backup read that folder, and backup_meta turns a
 * file name into a readable time and label. The folder tests set modification times by hand,
 * because age is judged by those and not by the names.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../vault/vault_test_support.h"
#include "vault/backups.h"
#include "vault/container.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

struct MetaCase {
  std::string name;
  std::string when;
  std::string label;
};

TEST(BackupMeta, ShowsTimeAndLabelOfEachName) {
  // A name is split into time stamp, tag and an optional counter, and the counter never shows in
  // the label. A stamp with the right digits but no real date, such as 29 February 2023 or month
  // 13, is shown as digits. If the stamp has the wrong length, the whole name is shown. An unknown
  // tag serves as its own label.
  const std::vector<MetaCase> cases = {
      {"20260717-113340-unlock.enc", "Jul 17, 2026  11:33 AM", "When you opened it"},
      {"20260717-113340-unlock-1.enc", "Jul 17, 2026  11:33 AM", "When you opened it"},
      {"20260715-121734-pre-schema-v2-1.enc", "Jul 15, 2026  12:17 PM", "Before a data upgrade"},
      {"20260101-000500.enc", "Jan 01, 2026  12:05 AM", "Automatic snapshot"},
      {"20261231-235959-pre-import.ENC", "Dec 31, 2026  11:59 PM", "Before an import"},
      {"20240229-120000-pre-reset.enc", "Feb 29, 2024  12:00 PM", "Before a reset"},
      {"20230229-120000-pre-passwd.enc", "20230229 120000", "Before a password change"},
      {"20261317-113340-pre-restore-12.enc", "20261317 113340", "Before a restore"},
      {"20260717-246000-pre-cents-migration.enc", "20260717 246000", "Before a data upgrade"},
      {"20260717-113340-pre-schema-v4.enc", "Jul 17, 2026  11:33 AM", "Before a data upgrade"},
      {"20260717-113340-my-own-tag.enc", "Jul 17, 2026  11:33 AM", "my-own-tag"},
      {"2026071-113340-unlock.enc", "2026071-113340-unlock.enc", "Automatic snapshot"},
      {"copied by hand.enc", "copied by hand.enc", "Automatic snapshot"},
  };
  for (const MetaCase& c : cases) {
    const BackupMeta meta = backup_meta(c.name);
    EXPECT_EQ(meta.when, c.when) << c.name;
    EXPECT_EQ(meta.label, c.label) << c.name;
  }
}

// Two copies within one second share the time stamp; the later one gets a
// counter, and both are labelled alike.
TEST(BackupFileName, CountsUpWithinOneSecond) {
  TempDir dir;
  // One fixed time for all five names, so the result does not depend on the clock moving on during
  // the loop.
  const std::time_t when = std::time(nullptr);
  std::vector<std::string> names;
  for (const std::string tag : {"unlock", "unlock", "unlock", "", ""}) {
    names.push_back(backup_file_name(dir.path(), when, tag));
    // Each file has to exist before the next name is asked for, since the counter depends on what
    // is already in the folder. Tagged and untagged names count separately, so the first untagged
    // copy gets no number.
    test::write_file(dir.path() / names.back(), test::bytes_of("x"));
  }
  // Eight digits for the date, a hyphen and six for the time make 15 characters.
  const std::string stamp = names[0].substr(0, 15);
  EXPECT_EQ(names, (std::vector<std::string>{stamp + "-unlock.enc", stamp + "-unlock-1.enc", stamp + "-unlock-2.enc",
                                             stamp + ".enc", stamp + "-1.enc"}));
  EXPECT_EQ(backup_meta(names[0]).when, backup_meta(names[1]).when);
  EXPECT_EQ(backup_meta(names[1]).label, "When you opened it");
}

// A company file "books.db" whose container is written with a chosen time.
class BackupFolderTest : public ::testing::Test {
 protected:
  void write_enc_at(const std::string& content, int minute) {
    test::write_file(enc_path(db_), test::bytes_of(content));
    // Set after writing, because writing the file resets its modification time.
    fs::last_write_time(enc_path(db_), base_ + std::chrono::minutes(minute));
  }
  fs::path folder() const { return dir_.path() / "books.db.enc.backups"; }

  TempDir dir_;
  // Initialised from dir_, so it has to be declared after it.
  fs::path db_ = dir_.path() / "books.db";
  // Starting a day back keeps the times set by write_enc_at in the past, also with some minutes
  // added.
  fs::file_time_type base_ = fs::file_time_type::clock::now() - std::chrono::hours(24);
};

TEST_F(BackupFolderTest, NothingToCopyGivesNothing) {
  EXPECT_EQ(backup_enc(db_, "unlock"), std::nullopt);
  // Without a container not even the backup folder may be created.
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(BackupFolderTest, CopiesTheContainerByteForByteWithItsTime) {
  write_enc_at("container one", 5);
  const std::optional<fs::path> copy = backup_enc(db_, "pre-reset");
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->parent_path(), folder());
  EXPECT_TRUE(copy->filename().string().ends_with("-pre-reset.enc")) << *copy;
  EXPECT_EQ(test::read_file(*copy), test::bytes_of("container one"));
  // The copy takes over the container's time instead of the time of copying; pruning and listing
  // order depend on it.
  EXPECT_EQ(fs::last_write_time(*copy), base_ + std::chrono::minutes(5));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{copy->filename().string()}) << "no temporary file stays behind";
}

// Sixteen copies keep the fifteen most recently modified; files that are no
// backups are left alone.
TEST_F(BackupFolderTest, PrunesToTheNewestFifteenByModificationTime) {
  fs::create_directories(folder());
  test::write_file(folder() / "notes.txt", test::bytes_of("keep me"));
  std::vector<fs::path> copies;
  // Written newest first, so a name order would keep the wrong ones.
  for (int minute = 16; minute >= 1; --minute) {
    write_enc_at("container " + std::to_string(minute), minute);
    const auto copy = backup_enc(db_, "unlock");
    ASSERT_TRUE(copy.has_value()) << minute;
    copies.push_back(*copy);
  }
  const Json list = list_backups(db_);
  // Stops the test on a wrong count, so the loop below cannot index past the end of copies.
  ASSERT_EQ(list.size(), BACKUP_KEEP) << list.dump(1);
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i]["file"], copies[i].filename().string()) << list.dump(1);
  }
  EXPECT_FALSE(fs::exists(copies.back())) << "the oldest copy goes";
  EXPECT_TRUE(fs::exists(folder() / "notes.txt"));
}

TEST_F(BackupFolderTest, ACopyThatCannotBeWrittenGivesNothing) {
  write_enc_at("container", 1);
  // A plain file under the folder's name makes it impossible to create the folder. The failure has
  // to come back as an empty result, not as an exception, and the file must stay unchanged.
  test::write_file(folder(), test::bytes_of("a file where the folder belongs"));
  EXPECT_EQ(backup_enc(db_, "pre-passwd"), std::nullopt);
  EXPECT_EQ(test::read_file(folder()), test::bytes_of("a file where the folder belongs"));
}

TEST_F(BackupFolderTest, ListsOnlyBackupFilesWithTheirSize) {
  // The directory and the link both end in .enc but are not regular files, and the .tmp file has
  // the wrong ending; none of them may be listed.
  fs::create_directories(folder() / "folder.enc");
  test::write_file(dir_.path() / "outside.enc", test::bytes_of("outside"));
  fs::create_symlink(dir_.path() / "outside.enc", folder() / "link.enc");
  test::write_file(folder() / "20260717-113340-unlock.enc.tmp", test::bytes_of("partial"));
  // Sizes are in units of 1024 bytes with one decimal: 1587 / 1024 = 1.5498 gives 1.5, and 51 /
  // 1024 = 0.0498 gives 0.0.
  test::write_file(folder() / "20260717-113340-unlock.enc", Bytes(1587, 1));
  test::write_file(folder() / "20260718-090000-pre-import.ENC", Bytes(51, 1));
  fs::last_write_time(folder() / "20260717-113340-unlock.enc", base_);
  fs::last_write_time(folder() / "20260718-090000-pre-import.ENC", base_ + std::chrono::hours(1));

  const Json expected = Json::parse(R"([
    {"file": "20260718-090000-pre-import.ENC", "when": "Jul 18, 2026  09:00 AM", "label": "Before an import", "size_kb": 0.0},
    {"file": "20260717-113340-unlock.enc", "when": "Jul 17, 2026  11:33 AM", "label": "When you opened it", "size_kb": 1.5}
  ])");
  const Json list = list_backups(db_);
  // Comparing the text also tells 0.0 from 0, which count as equal when the JSON values themselves
  // are compared.
  EXPECT_EQ(list.dump(), expected.dump()) << list.dump(1);
  EXPECT_EQ(list_backups(dir_.path() / "other.db"), Json::array());
}

TEST_F(BackupFolderTest, FindsOnlyAListedBackupByItsExactName) {
  fs::create_directories(folder() / "folder.enc");
  test::write_file(folder() / "20260717-113340-unlock.enc", test::bytes_of("backup"));
  test::write_file(dir_.path() / "outside.enc", test::bytes_of("outside"));
  fs::create_symlink(dir_.path() / "outside.enc", folder() / "link.enc");

  EXPECT_EQ(find_backup(db_, "20260717-113340-unlock.enc"), folder() / "20260717-113340-unlock.enc");
  // Several of these lead to something that exists on disk: the file outside, the link, the
  // directory and, for an empty name or a dot, the folder itself. The name in capitals must fail
  // even where the file system ignores case.
  for (const std::string name : {"outside.enc", "../outside.enc", "link.enc", "folder.enc", "20260717-113340-UNLOCK.enc",
                                 "", "."}) {
    EXPECT_EQ(find_backup(db_, name), std::nullopt) << name;
  }
}

}  // namespace
}  // namespace quilby
