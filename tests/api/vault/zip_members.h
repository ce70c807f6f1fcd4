// The members of a ZIP file in their stored order, read with libzip, for
// tests that open the archives the server makes.
#pragma once

#include <zip.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quilby::test {

using ZipMembers = std::vector<std::pair<std::string, std::string>>;  // name, content

// Throws if the bytes do not open as an archive or a member yields fewer bytes than its recorded
// size.
inline ZipMembers zip_members(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves ownership of the buffer with the caller, so bytes must stay alive until the
  // archive is closed.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (!zip) {
    // libzip takes over the source only when opening succeeds, so after a failed open it must be
    // freed here.
    if (source) zip_source_free(source);
    // Copied first, because the message text belongs to the error object released next.
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error("not a ZIP: " + reason);
  }
  ZipMembers members;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
    std::string content(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    const zip_int64_t read = file ? zip_fread(file, content.data(), content.size()) : -1;
    if (file) zip_fclose(file);
    if (read != static_cast<zip_int64_t>(stat.size)) throw std::runtime_error(std::string("cannot read ") + stat.name);
    members.emplace_back(stat.name, std::move(content));
  }
  zip_close(zip);
  return members;
}

inline std::vector<std::string> member_names(const ZipMembers& members) {
  std::vector<std::string> names;
  for (const auto& member : members) names.push_back(member.first);
  return names;
}

// Returns the first member with that name. The reference points into members, so the list must
// outlive it; a missing name throws.
inline const std::string& member(const ZipMembers& members, const std::string& name) {
  for (const auto& [n, content] : members) {
    if (n == name) return content;
  }
  throw std::runtime_error("no member " + name);
}

}  // namespace quilby::test
