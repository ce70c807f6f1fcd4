/*
 * Serves the backup archive in two ways. A download is built first and then streamed from its open
 * file; a save expands the folder the user typed, creates it, writes the archive there and answers
 * with its path, name and size. Folder problems are refused as bad requests, while failures to
 * build the archive go through one wrapper that turns them into a 500.
 */
#include "vault/backup_archive_routes.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/refusal.h"
#include "vault/registry.h"
#include "vault/active_company.h"
#include "vault/backup_archive.h"
#include "vault/backup_archive_names.h"
#include "vault/session_binding.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// An empty HOME counts as unset and the user database is asked next; with neither, "~" comes back
// and the path keeps its tilde.
std::string home_dir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "~";
}

// The cast is needed because isalnum is undefined for negative char values, which UTF-8 bytes can
// be.
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// "$NAME" and "${NAME}" replaced by the variable's value; a reference to a
// variable that is not set stays as written.
std::string expand_variables(const std::string& path) {
  std::string out;
  for (std::size_t at = 0; at < path.size();) {
    if (path[at] != '$') {
      out += path[at++];
      continue;
    }
    const bool braced = at + 1 < path.size() && path[at + 1] == '{';
    const std::size_t start = at + (braced ? 2 : 1);
    std::size_t end = start;
    while (end < path.size() && name_char(path[end])) ++end;
    // An opening brace without its closing one makes no reference: "${HOME" is copied as written.
    const bool closed = !braced || (end < path.size() && path[end] == '}');
    const char* value = end > start && closed ? std::getenv(path.substr(start, end - start).c_str()) : nullptr;
    const std::size_t next = end + (braced && closed ? 1 : 0);
    // For "${HOME}/x" the name spans 2 to 6 and `next` is 7, so reading resumes at "/x". The
    // inserted value is not scanned again, so a "$" inside it stays.
    out += value ? std::string(value) : path.substr(at, next - at);
    at = next > at ? next : at + 1;
  }
  return out;
}

fs::path expand_folder(std::string folder) {
  // Only the user's own tilde is expanded; "~other/x" stays as typed. Dropping one character keeps
  // the slash: "~/b" under "/home/u" gives "/home/u/b".
  if (folder == "~" || folder.starts_with("~/")) folder = home_dir() + folder.substr(1);
  return fs::path(expand_variables(folder));
}

// A failure to build is the user's 500, with its own sentence.
template <class Build>
auto building(Build&& build) {
  try {
    // A Refusal keeps the status it was thrown with, so its handler has to stand before the
    // general one.
    return build();
  } catch (const Refusal&) {
    throw;
  } catch (const std::exception& error) {
    throw Refusal(500, error.what());
  }
}

// An attachment name any browser reads: an ASCII fallback and the UTF-8 name.
std::string attachment_header(const std::string& filename) {
  std::string ascii, encoded;
  static constexpr char hex[] = "0123456789ABCDEF";
  for (unsigned char c : filename) {
    // A quote or backslash would break the quoted string, so both become "_". The replacement is
    // per byte: "é" gives two underscores here and "%C3%A9" in the encoded name.
    ascii += c < 0x80 && c != '"' && c != '\\' ? static_cast<char>(c) : '_';
    if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
      encoded += static_cast<char>(c);
    } else {
      encoded += {'%', hex[c >> 4], hex[c & 15]};
    }
  }
  return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

Answer download_backup(Request&) {
  const BackupDownload download = building([] { return build_backup_download(get_active_company()); });
  Answer answer;
  answer.content_type = "application/zip";
  answer.set_header("Content-Disposition", attachment_header(download.filename));
  // The reader holds its own share of the file, which keeps it open after `download` goes out of
  // scope; the temporary folder is already gone by then.
  answer.stream = std::make_shared<const AnswerStream>(AnswerStream{
      download.file->size(), [file = download.file](std::uint64_t offset, std::span<char> out) {
        return file->read_at(offset, std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
      }});
  return answer;
}

Answer save_backup(Request& request) {
  const Json& body = request.json();
  const auto field = body.find("dest_folder");
  // A missing field, one that is not text and an empty one all end in the same refusal.
  const std::string given = field != body.end() && field->is_string() ? trim_name(field->get<std::string>()) : "";
  if (given.empty()) throw bad_request("Destination folder is required");
  const fs::path folder = expand_folder(given);
  std::error_code error;
  fs::create_directories(folder, error);
  // No error is not enough: the path must now really be a directory before an archive is written
  // into it.
  if (!error && !fs::is_directory(folder)) error = std::make_error_code(std::errc::not_a_directory);
  if (error) throw bad_request("Cannot create destination folder: " + error.message());
  const Json company = get_active_company();
  // A relative folder is resolved against the process's current directory, so the answer shows the
  // user a full path.
  const fs::path path = fs::absolute(folder) / backup_zip_filename(company);
  const std::uint64_t size = building([&] { return write_backup_zip(path, company); });
  return Answer::success({{"path", path.string()}, {"filename", path.filename().string()}, {"size", fmt_size(size)}});
}

}  // namespace

void register_backup_archive_routes(Router& r) {
  r.post("/api/backup/download", "download_backup", with_db_binding(download_backup));
  r.post("/api/backup",          "save_backup",     with_db_binding(save_backup));
}

}  // namespace quilby
