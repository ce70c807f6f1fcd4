/*
 * Maps a relative request path to a file below a root, picks a content type and loads the bytes.
 * The functions share no state: a caller resolves the path first, then passes the resulting path
 * to the other two.
 */
#include "shell/served_files.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace quilby {

namespace fs = std::filesystem;

std::optional<fs::path> resolve_inside(const fs::path& root, const std::string& relative) {
  // A backslash is refused on every platform: Windows reads it as a separator, other systems as
  // part of a name.
  if (relative.find('\0') != std::string::npos || relative.find('\\') != std::string::npos) return std::nullopt;
  fs::path rel(relative);
  if (rel.is_absolute() || rel.has_root_name()) return std::nullopt;
  for (const auto& part : rel) {
    if (part == "..") return std::nullopt;
  }
  std::error_code ec;
  fs::path base = fs::weakly_canonical(root, ec);
  if (ec) return std::nullopt;
  // The weak form accepts a path whose tail does not exist, so a result here does not prove that
  // the file exists.
  fs::path full = fs::weakly_canonical(base / rel, ec);
  if (ec) return std::nullopt;
  // A symbolic link inside the folder may not lead out of it.
  auto [root_end, unused] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  // Whole path components are compared, so a root /a/static does not accept /a/static2/x.
  if (root_end != base.end()) return std::nullopt;
  return full;
}

std::string content_type_for(const fs::path& file) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html"},       {".js", "text/javascript"},   {".mjs", "text/javascript"},
      {".css", "text/css"},         {".json", "application/json"}, {".map", "application/json"},
      {".svg", "image/svg+xml"},    {".png", "image/png"},        {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},      {".webp", "image/webp"},      {".gif", "image/gif"},
      {".ico", "image/x-icon"},     {".woff2", "font/woff2"},     {".woff", "font/woff"},
      {".txt", "text/plain"},       {".pdf", "application/pdf"},  {".webmanifest", "application/manifest+json"},
      {".xml", "application/xml"},  {".csv", "text/csv"},
  };
  std::string ext = file.extension().string();
  // tolower is undefined for negative values, hence the unsigned char parameter.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}

std::optional<std::string> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream data;
  data << in.rdbuf();
  // An empty file gives an empty string, not nullopt.
  return data.str();
}

}  // namespace quilby
