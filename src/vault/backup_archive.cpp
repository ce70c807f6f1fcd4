/*
 * Builds a zip of a company's encrypted container with recovery tools, receipts and a manifest,
 * streaming the large parts through callbacks instead of loading them whole. Working data is
 * persisted first, and a failure there aborts the backup. The container is then opened once and
 * shared by the digest, its own member and the recovery page, so all three draw on the same file.
 * Trouble with the page or the receipts is logged and does not stop the archive. A download is
 * built in a temporary folder that is removed before the open file is returned.
 */
#include "vault/backup_archive.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "books/dates.h"
#include "books/schema.h"
#include "shell/log.h"
#include "shell/pages.h"
#include "shell/version.h"
#include "vault/backup_archive_names.h"
#include "vault/backup_manifest.h"
#include "vault/container.h"
#include "vault/error_name.h"
#include "vault/file_digest.h"
#include "vault/get_db.h"
#include "vault/key.h"
#include "vault/persist.h"
#include "vault/recovery_script.h"
#include "vault/registry.h"
#include "vault/request_flags.h"
#include "vault/working_db.h"
#include "vault/zip_writer.h"

namespace quilby {

namespace {

namespace fs = std::filesystem;

// Both placeholders are matched character for character, empty quotes included, so they must
// change together with the recovery page.
constexpr const char* ENC_PLACEHOLDER = "window.__ENC_B64__=\"\"";
constexpr const char* COMPANY_PLACEHOLDER = "window.__COMPANY__=\"\"";
constexpr std::size_t CHUNK = 3 * 256 * 1024;  // a multiple of 3, so base64 pieces join

// Guards the override below, which may be set on one thread while another builds a backup.
std::mutex page_path_mutex;
std::optional<fs::path> page_path_override;

// A missing key and a value that is not a string both give empty text, so an incomplete company
// entry does not throw here.
std::string text_of(const Json& company, const char* key) {
  const auto it = company.find(key);
  return it != company.end() && it->is_string() ? it->get<std::string>() : "";
}

// `file` from its start, read piece by piece.
void add_file(ZipWriter& zip, const std::string& name, std::shared_ptr<const ReadOnlyFile> file) {
  const std::uint64_t size = file->size();
  // The outer function makes a new reader with its own offset at zero each time it is called. The
  // shared pointer keeps the file object alive until the last reader is gone.
  zip.add_member(name, [file] {
    return ZipChunks([file, at = std::uint64_t{0}](std::span<char> out) mutable {
      const std::size_t n = file->read_at(at, std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
      at += n;
      return n;
    });
  }, size);
}

// A JSON string that can stand inside a <script> element: "<" never
// appears literally, so no name can close the element.
std::string script_string(const std::string& value) {
  // Bytes that are not valid UTF-8 are replaced; the default handler would throw on them.
  const std::string json = Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string safe;
  for (char c : json) safe += c == '<' ? std::string("\\u003c") : std::string(1, c);
  return safe;
}

// The recovery page with the company filled in, split where the container's
// base64 text goes (`after` empty and `has_slot` false when the page has no slot).
struct PageParts {
  std::string before, after;
  bool has_slot = false;
};

PageParts page_parts(const std::string& page, const std::string& company_name) {
  std::string text = page;
  // The name goes in before the container's slot is looked up, because the replacement shifts
  // every position after it.
  if (const auto at = text.find(COMPANY_PLACEHOLDER); at != std::string::npos) {
    text.replace(at, std::strlen(COMPANY_PLACEHOLDER), "window.__COMPANY__=" + script_string(company_name));
  }
  const auto at = text.find(ENC_PLACEHOLDER);
  if (at == std::string::npos) return {text, "", false};
  // The first part ends with the opening quote and the second begins at the closing one, hence the
  // minus one. The base64 text lands between them.
  return {text.substr(0, at) + "window.__ENC_B64__=\"", text.substr(at + std::strlen(ENC_PLACEHOLDER) - 1), true};
}

// The page's text, then the container as base64, then the rest, produced as
// libzip reads them.
ZipMember page_member(std::shared_ptr<const PageParts> parts, std::shared_ptr<const ReadOnlyFile> file) {
  return [parts, file] {
    struct State {
      int stage = 0;  // 0 before, 1 the base64 text, 2 after, 3 done
      std::size_t text_at = 0;
      std::uint64_t file_at = 0;
      std::string pending;  // base64 text produced and not yet handed out
    };
    // Held by pointer so that copies of the callback advance one common position.
    auto state = std::make_shared<State>();
    if (!parts->has_slot) state->stage = 2;
    return ZipChunks([parts, file, state](std::span<char> out) -> std::size_t {
      std::size_t written = 0;
      // Carries on across stage borders until the buffer is full or the last stage is done, so an
      // empty piece of text in between does not look like the end of the member.
      while (written < out.size() && state->stage < 3) {
        if (state->stage == 1 && state->pending.empty()) {
          std::vector<std::uint8_t> raw(CHUNK);
          const std::size_t n = file->read_at(state->file_at, raw);
          if (n == 0) {
            state->stage = 2, state->text_at = 0;
            continue;
          }
          state->file_at += n;
          // Room for the padded text plus the terminating zero byte that EVP_EncodeBlock also
          // writes. For 4 bytes that is 4 * 2 + 1 = 9, and the resize below cuts it to the 8
          // characters returned.
          state->pending.resize(4 * ((n + 2) / 3) + 1);
          const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(state->pending.data()), raw.data(),
                                             static_cast<int>(n));
          state->pending.resize(static_cast<std::size_t>(length));
          state->text_at = 0;
        }
        const std::string& source = state->stage == 0 ? parts->before : state->stage == 2 ? parts->after : state->pending;
        const std::size_t n = std::min(out.size() - written, source.size() - state->text_at);
        std::memcpy(out.data() + written, source.data() + state->text_at, n);
        written += n;
        state->text_at += n;
        // A used-up base64 piece is cleared but the stage stays at 1, so the next pass reads more
        // of the container; only an empty read ends that stage. The text stages move on as soon as
        // their text is handed out.
        if (state->text_at == source.size()) {
          if (state->stage == 1) {
            state->pending.clear();
          } else {
            ++state->stage, state->text_at = 0;
          }
        }
      }
      return written;
    });
  };
}

void add_recovery_page(ZipWriter& zip, const Json& company, const std::shared_ptr<const ReadOnlyFile>& container) {
  try {
    const fs::path path = recovery_page_path();
    if (!fs::is_regular_file(path)) {
      log()->warn("restore_backup.html not found in bundle; backup omits the browser recovery tool");
      return;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream page;
    page << in.rdbuf();
    if (!in) throw std::runtime_error("cannot read " + path.filename().string());
    auto parts = std::make_shared<const PageParts>(page_parts(page.str(), text_of(company, "name")));
    // The base64 length is worked out from the container's size before anything is encoded,
    // rounding up to whole groups: 10 bytes make 4 * 4 = 16 characters.
    const std::uint64_t size = parts->before.size() + (parts->has_slot ? 4 * ((container->size() + 2) / 3) : 0) +
                               parts->after.size();
    zip.add_member("restore_backup.html", page_member(parts, container), size);
  } catch (const std::exception& error) {
    log()->warn("could not add restore_backup.html to backup: {}: {}", error_name(error), error.what());
  }
}

// Each receipt file, in name order; the count added.
std::size_t add_receipts(ZipWriter& zip, const fs::path& db_path) {
  // Counted outside the try, so a failure midway still returns the number of receipts already
  // added and the manifest can state it.
  std::size_t added = 0;
  try {
    const fs::path folder = db_path.parent_path() / "attachments" / db_path.stem();
    std::error_code missing;
    if (!fs::is_directory(folder, missing)) return 0;
    std::vector<fs::path> receipts;
    for (const auto& entry : fs::directory_iterator(folder)) {
      // Pending and ".tmp" files do not end in ".enc", so a receipt that has not yet got its final
      // name stays out.
      if (entry.is_regular_file() && entry.path().filename().string().ends_with(".enc")) receipts.push_back(entry.path());
    }
    std::sort(receipts.begin(), receipts.end());
    for (const fs::path& receipt : receipts) {
      add_file(zip, "attachments/" + receipt.filename().string(), std::make_shared<const ReadOnlyFile>(receipt));
      ++added;
    }
  } catch (const std::exception& error) {
    log()->warn("could not add attachments to backup: {}: {}", error_name(error), error.what());
  }
  return added;
}

// Read on the memory connection itself where there is one: a use through
// get_db in a writing request would copy the whole image as its preimage.
int schema_version_of_books() {
  try {
    if (company_unlocked() && db_mode() == DbMode::memory) {
      return mem_conn().execAndGet("PRAGMA user_version").getInt();
    }
    return get_db([](SQLite::Database& db) { return db.execAndGet("PRAGMA user_version").getInt(); });
  } catch (const std::exception&) {
    // When the query fails, the program's own schema version is reported, so that the manifest can
    // still be written.
    return SCHEMA_VERSION;
  }
}

void persist_first() {
  // With no company unlocked there is no working data to save, and the file on disk is archived as
  // it stands.
  if (!company_unlocked()) return;
  try {
    // A snapshot known to hold exactly the working database is not written again.
    if (!snapshot_current()) persist_active();
    // Reached only when the snapshot was already current or has just been written, since a throw
    // above skips it.
    mark_persisted();
  } catch (const std::exception& error) {
    log()->error("Backup aborted: persist failed: {}: {}", error_name(error), error.what());
    throw BackupAborted(
        "Backup aborted: the current data could not be written to the encrypted file, so the archive would have "
        "contained STALE data. (" + error_name(error) + ": " + error.what() + ")");
  }
}

}  // namespace

fs::path recovery_page_path() {
  std::lock_guard lock(page_path_mutex);
  return page_path_override ? *page_path_override : share_dir() / "recovery" / "restore_backup.html";
}

void set_recovery_page_path(const fs::path& path) {
  std::lock_guard lock(page_path_mutex);
  page_path_override = path;
}

std::uint64_t write_backup_zip(const fs::path& zip_path, const Json& company) {
  // Must come before the container is opened below, or the archive could hold a file that
  // persisting then replaces.
  persist_first();
  const fs::path db_path = db_path_for(company);
  const fs::path enc = enc_path(db_path);
  ZipWriter zip(zip_path);
  if (fs::exists(enc)) {
    auto container = std::make_shared<const ReadOnlyFile>(enc);
    // Hashed through the same file object that is streamed into the archive, so the digest in the
    // manifest belongs to that member even if another file takes over the name meanwhile.
    const std::string digest = sha256_hex(*container);
    add_file(zip, enc.filename().string(), container);
    zip.add_text("restore_backup.py", recovery_script_text());
    zip.add_text("RESTORE_README.txt", restore_readme_text());
    add_recovery_page(zip, company, container);
    // Added before the manifest, which states the count.
    const std::size_t receipts = add_receipts(zip, db_path);
    zip.add_text("manifest.txt", manifest_text({local_time_text(std::time(nullptr), "%Y-%m-%dT%H:%M:%S"),
                                                text_of(company, "name"), text_of(company, "id"),
                                                enc.filename().string(), APP_VERSION, schema_version_of_books(),
                                                digest, receipts}));
  } else if (fs::exists(db_path)) {
    // Without a container the database file goes in alone, with no recovery tools, receipts or
    // manifest.
    add_file(zip, db_path.filename().string(), std::make_shared<const ReadOnlyFile>(db_path));
  }
  // libzip produces the archive while closing it, pulling data through the callbacks added above.
  // Read errors can therefore surface here, and the size is final only afterwards.
  zip.close();
  return fs::file_size(zip_path);
}

BackupDownload build_backup_download(const Json& company) {
  // The random part keeps downloads built at the same time in separate folders.
  const fs::path folder = fs::temp_directory_path() / ("quilby_backup_" + random_hex(8));
  fs::create_directory(folder);
  // Restricted to the owner before anything is written inside.
  fs::permissions(folder, fs::perms::owner_all);
  BackupDownload download{backup_zip_filename(company), nullptr};
  std::error_code ignored;
  try {
    const fs::path zip_path = folder / download.filename;
    write_backup_zip(zip_path, company);
    // Opened before the folder is removed: on POSIX systems a deleted file stays readable through
    // an open descriptor, and its space is freed once the last one is closed.
    download.file = std::make_shared<const ReadOnlyFile>(zip_path);
  } catch (...) {
    // The error code overload keeps a failed clean-up from replacing the exception being passed
    // on.
    fs::remove_all(folder, ignored);
    throw;
  }
  fs::remove_all(folder, ignored);
  return download;
}

}  // namespace quilby
