/*
 * Composes the two texts packed beside the encrypted books. The manifest is put together anew from
 * the facts handed in, as a column of labels and values followed by restore instructions; the
 * README is one fixed string. Neither reads a file or the open company, so the caller must supply
 * facts that match the container it packs.
 */
#include "vault/backup_manifest.h"

namespace quilby {

namespace {

// Pads the label to 17 characters so the values line up: "Created:" gets nine spaces. A label
// longer than 17 would be cut, and one of exactly 17 would touch its value; the longest used here
// has 15.
std::string line(const std::string& label, const std::string& value) {
  std::string text = label;
  text.resize(17, ' ');
  return text + value + "\n";
}

// Used for the company's name and id alone; the other facts are printed as given, even when empty.
std::string or_unknown(const std::string& value) { return value.empty() ? "?" : value; }

}  // namespace

std::string manifest_text(const ManifestFacts& facts) {
  // The rule is as long as the title, 28 characters, so a new title needs a new count.
  std::string text = "Quilby encrypted data backup\n" + std::string(28, '=') + "\n";
  text += line("Created:", facts.created);
  text += line("Company:", or_unknown(facts.company_name));
  text += line("Company ID:", or_unknown(facts.company_id));
  text += line("Database file:", facts.db_file);
  text += line("App version:", facts.app_version);
  text += line("Schema version:", std::to_string(facts.schema_version));
  text += line("SHA-256(.enc):", facts.sha256_hex);
  text += line("Receipts:", std::to_string(facts.receipts) + " encrypted attachment file(s)");
  // With no receipts the line above still says 0, but the copying instructions are left out
  // because there is nothing to copy.
  if (facts.receipts > 0) {
    text +=
        "\n"
        "The attachments/ folder holds your receipts, each encrypted\n"
        "with the same password as the database. To restore them, copy\n"
        "them into the attachments/<database name>/ folder beside the\n"
        "restored .enc file.\n";
  }
  // The app version appears a second time here, as the lowest version that may restore: an archive
  // made by 2.0 asks for ">= 2.0". The script and README names are plain text and must be changed
  // together with the archive's entries.
  text +=
      "\n"
      "This archive contains ENCRYPTED DATA ONLY, not the Quilby\n"
      "application. To restore: install a compatible Quilby (version\n"
      ">= " + facts.app_version + "), then either open this .enc in the app or run\n"
      "restore_backup.py with your password (see RESTORE_README.txt).\n";
  return text;
}

const std::string& restore_readme_text() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The text promises file names, the cipher, a page with the backup already loaded and the
  // script's output formats; a change to the recovery tools or the container must be carried over
  // here, because users may have nothing else to read.
  static const std::string text =
      "Quilby - Encrypted Backup\n"
      "=================================\n"
      "\n"
      "The file in this archive whose name ends in \".db.enc\" holds your books,\n"
      "encrypted with AES-256-GCM under a key derived from your Quilby password.\n"
      "\n"
      "You can decrypt it without Quilby, in either of two ways.\n"
      "\n"
      "1. The easiest way, with nothing to install (Windows, Mac or Linux)\n"
      "\n"
      "   Double-click \"restore_backup.html\" to open it in any web browser.\n"
      "   Enter your Quilby password. The backup is already loaded into the\n"
      "   page, so there is no file to choose. Everything runs on your own\n"
      "   computer and nothing is uploaded. You can then download the\n"
      "   decrypted database and export each table to a CSV file for a\n"
      "   spreadsheet. Unlocking takes a few seconds.\n"
      "\n"
      "2. The alternative, with Python\n"
      "\n"
      "   Install Python 3 and its \"cryptography\" package (and, if you want\n"
      "   one workbook instead of CSV files, the \"openpyxl\" package):\n"
      "\n"
      "       pip install cryptography openpyxl\n"
      "\n"
      "   Then run the script with the path of the \".db.enc\" file:\n"
      "\n"
      "       python restore_backup.py <file.db.enc>\n"
      "\n"
      "   Enter your password when asked. A plaintext \".db\" file is written\n"
      "   next to the \".enc\" file, plus a spreadsheet export: an \".xlsx\"\n"
      "   workbook when openpyxl is installed, otherwise CSV files.\n"
      "\n"
      "To restore into Quilby instead, copy the \".db.enc\" file back into the\n"
      "Quilby data folder, replacing the existing one, and open the company\n"
      "as usual.\n"
      "\n"
      "Without the password the data cannot be decrypted. There is no way\n"
      "around the password, and no reset brings encrypted data back.\n";
  return text;
}

}  // namespace quilby
