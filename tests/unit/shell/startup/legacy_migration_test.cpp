/*
 * Runs the copy of an older data folder into the current one on real temporary files. The fixture
 * fills "old" with a registry, books, a nested backup and a stray file, and leaves "new" empty.
 * Each test then changes one side, migrates, and checks what arrived.
 */
#include "shell/startup/legacy_migration.h"

#include <gtest/gtest.h>

#include "startup/temp_dir.h"

namespace quilby {
namespace {

using testing::read_file;
using testing::TempDir;

class LegacyMigration : public ::testing::Test {
 protected:
  void SetUp() override {
    legacy = temp.path() / "old";
    base = temp.path() / "new";
    std::filesystem::create_directories(base);
    temp.write("old/companies.json", "[old registry]");
    temp.write("old/active_company.txt", "c1");
    temp.write("old/auth.json", "{}");
    temp.write("old/c1.db.enc", "books one");
    temp.write("old/c2.db.enc", "books two");
    temp.write("old/c1.db.enc.backups/2026/b1.db.enc", "backup one");
    temp.write("old/notes.txt", "not ours");
    std::filesystem::last_write_time(legacy / "c1.db.enc", stamp);
  }

  TempDir temp;
  std::filesystem::path legacy, base;
  // Two days in the past, so a copy that merely got the current time would fail the comparison of
  // modification times.
  const std::filesystem::file_time_type stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
};

TEST_F(LegacyMigration, CopiesTheBooksAndKeepsTheOldOnes) {
  // A books file alone does not stop the migration, since "new" still has no companies.json; the
  // file itself must keep its contents.
  temp.write("new/c2.db.enc", "newer books two");
  migrate_legacy_data(base, legacy);
  EXPECT_EQ(read_file(base / "companies.json"), "[old registry]");
  EXPECT_EQ(read_file(base / "active_company.txt"), "c1");
  EXPECT_EQ(read_file(base / "auth.json"), "{}");
  EXPECT_EQ(read_file(base / "c1.db.enc"), "books one");
  EXPECT_EQ(std::filesystem::last_write_time(base / "c1.db.enc"), stamp);
  EXPECT_EQ(read_file(base / "c2.db.enc"), "newer books two");  // never overwritten
  EXPECT_EQ(read_file(base / "c1.db.enc.backups/2026/b1.db.enc"), "backup one");
  EXPECT_FALSE(std::filesystem::exists(base / "notes.txt"));
  EXPECT_EQ(read_file(legacy / "c1.db.enc"), "books one");
}

TEST_F(LegacyMigration, DataDirectoryWithARegistryIsLeftAlone) {
  // The registry in the target is what decides: with it present, not even files the target lacks
  // are brought over.
  temp.write("new/companies.json", "[current]");
  migrate_legacy_data(base, legacy);
  EXPECT_EQ(read_file(base / "companies.json"), "[current]");
  EXPECT_FALSE(std::filesystem::exists(base / "c1.db.enc"));
  EXPECT_FALSE(std::filesystem::exists(base / "active_company.txt"));
}

TEST_F(LegacyMigration, LegacyFolderWithoutARegistryGivesNothing) {
  // Books and backups remain in "old", yet without its companies.json nothing is copied.
  std::filesystem::remove(legacy / "companies.json");
  migrate_legacy_data(base, legacy);
  EXPECT_TRUE(std::filesystem::is_empty(base));
}

}  // namespace
}  // namespace quilby
