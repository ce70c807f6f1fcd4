// The help site under /help/: pages of the shipped help folder, folder
// indexes, extension-less page names and the site's own 404 page.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/http.h"

namespace quilby {

// Chooses the help folder: the first candidate with an index.html, else the last.
std::filesystem::path choose_help_dir(const std::vector<std::filesystem::path>& candidates);

Answer serve_help(const std::filesystem::path& help_dir, const std::string& path);

}  // namespace quilby
