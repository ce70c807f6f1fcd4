/*
 * Checks the texts that go with a backup archive: its file name, the size shown to the user, the
 * manifest and the restore instructions. Names are made from a company name, a time and a random
 * part, with the last two passed in where an exact result is compared. The manifest is compared
 * whole, while the instructions are checked for line length and for phrases they must contain.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>

#include "vault/backup_archive_names.h"
#include "vault/backup_manifest.h"

namespace quilby {
namespace {

TEST(BackupArchiveNames, SafeNameKeepsLettersAndDigitsOnly) {
  // Each character that is neither letter nor digit becomes one underscore, then underscores at
  // both ends go: "../../etc/passwd" ends as "etc_passwd". If nothing is left, the name is
  // "database". The invisible direction marks and the invalid byte count as one character each.
  // The explicit length 9 keeps the text after the zero byte, and the split literal stops \xff
  // from taking the b as another hex digit.
  const struct {
    std::string name, safe;
  } cases[] = {
      {"Smith & Sons, LLC", "Smith___Sons__LLC"},
      {"!!! ... ???", "database"},
      {"", "database"},
      {"a/b", "a_b"},
      {"..", "database"},
      {"../../etc/passwd", "etc_passwd"},
      {std::string("evil\0name", 9), "evil_name"},
      {"Rent\u200F\u202Egpj.exe", "Rent__gpj_exe"},
      {"Café Größe 2026", "Café_Größe_2026"},
      {"東京 Rentals", "東京_Rentals"},
      {"__Oak__", "Oak"},
      {"bad\xff" "byte", "bad_byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(backup_safe_name(c.name), c.safe) << "name: " << c.name;
}

TEST(BackupArchiveNames, FileNameCarriesTimeAndRandomPart) {
  std::tm local{};
  // tm counts years from 1900 and months from 0, so this is 5 January 2026, 09:07:03. With
  // tm_isdst at -1, mktime works out daylight saving itself, and the name shows the same local
  // time again.
  local.tm_year = 2026 - 1900, local.tm_mon = 0, local.tm_mday = 5, local.tm_hour = 9, local.tm_min = 7, local.tm_sec = 3;
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  EXPECT_EQ(backup_zip_filename(Json{{"name", "Smith & Sons, LLC"}}, when, "a1b2c3"),
            "Quilby_Backup_Smith___Sons__LLC_20260105_090703_a1b2c3.zip");
  EXPECT_EQ(backup_zip_filename(Json::object(), when, "000000"), "Quilby_Backup_database_20260105_090703_000000.zip");
  const std::string drawn = backup_zip_filename(Json{{"name", "Oak"}});
  EXPECT_TRUE(std::regex_match(drawn, std::regex(R"(Quilby_Backup_Oak_\d{8}_\d{6}_[0-9a-f]{6}\.zip)"))) << drawn;
  // Both calls may fall in the same second, so the six random hex digits have to make the
  // difference.
  EXPECT_NE(drawn, backup_zip_filename(Json{{"name", "Oak"}})) << "two archives of one second must differ";
}

TEST(BackupArchiveNames, SizeText) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {{0, "0.0 KB"}, {1536, "1.5 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {734003200, "700.0 MB"}};
  for (const auto& c : cases) EXPECT_EQ(fmt_size(c.bytes), c.text) << c.bytes;
}

const char* const CLOSING =
    "\n"
    "This archive contains ENCRYPTED DATA ONLY, not the Quilby\n"
    "application. To restore: install a compatible Quilby (version\n"
    ">= 1.8.2), then either open this .enc in the app or run\n"
    "restore_backup.py with your password (see RESTORE_README.txt).\n";

TEST(BackupManifest, LinesInOrder) {
  // The values follow the field order of ManifestFacts; the last one is the number of receipts,
  // which decides whether the paragraph about the attachments folder appears.
  ManifestFacts facts{"2026-01-05T09:07:03", "Oak & Elm", "oak_elm", "oak_elm.db.enc", "1.8.2", 6,
                      std::string(64, 'a'), 0};
  const std::string head =
      "Quilby encrypted data backup\n"
      "============================\n"
      "Created:         2026-01-05T09:07:03\n"
      "Company:         Oak & Elm\n"
      "Company ID:      oak_elm\n"
      "Database file:   oak_elm.db.enc\n"
      "App version:     1.8.2\n"
      "Schema version:  6\n"
      "SHA-256(.enc):   " + std::string(64, 'a') + "\n";
  EXPECT_EQ(manifest_text(facts), head + "Receipts:        0 encrypted attachment file(s)\n" + CLOSING);

  facts.receipts = 2;
  EXPECT_EQ(manifest_text(facts), head +
                                      "Receipts:        2 encrypted attachment file(s)\n"
                                      "\n"
                                      "The attachments/ folder holds your receipts, each encrypted\n"
                                      "with the same password as the database. To restore them, copy\n"
                                      "them into the attachments/<database name>/ folder beside the\n"
                                      "restored .enc file.\n" +
                                      CLOSING);

  // An empty name or id is printed as a question mark, so the line keeps its label and a value.
  facts.company_name.clear(), facts.company_id.clear();
  EXPECT_NE(manifest_text(facts).find("Company:         ?\nCompany ID:      ?\n"), std::string::npos);
}

TEST(BackupManifest, ReadmeLinesStayShort) {
  const std::string& text = restore_readme_text();
  EXPECT_TRUE(text.starts_with("Quilby - Encrypted Backup\n" + std::string(33, '=') + "\n"));
  std::size_t start = 0;
  // Walks from line break to line break; end - start is the length in bytes without the break.
  // Afterwards start stands behind the last break, which equals the text size only if nothing
  // follows it.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 75u) << text.substr(start, end - start);
  }
  EXPECT_EQ(start, text.size()) << "the last line ends with a line break";
  for (const char* said : {".db.enc", "AES-256-GCM", "restore_backup.html", "restore_backup.py", "cryptography",
                           "data folder", "no reset"}) {
    EXPECT_NE(text.find(said), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace quilby
