// Files served from a folder of the shipped data (static files, the help
// site): a request path is resolved only inside its folder, and a content
// type is chosen by extension.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quilby {

// The file under root that a relative request path names, when the path
// stays inside root; nothing for "..", absolute paths, NUL bytes and links
// that lead outside.
std::optional<std::filesystem::path> resolve_inside(const std::filesystem::path& root,
                                                    const std::string& relative);

// Content type by lower-cased extension, for the help site and static files.
std::string content_type_for(const std::filesystem::path& file);

std::optional<std::string> read_file(const std::filesystem::path& file);

}  // namespace quilby
