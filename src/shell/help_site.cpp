/*
 * Finds the help folder and serves its pages, mapping a requested path to a file: a folder means
 * its index.html, and a name without an extension may stand for an .html page. Paths pass through
 * resolve_inside, and whatever yields no regular file gets the site's 404 page.
 */
#include "shell/help_site.h"

#include "shell/served_files.h"

namespace quilby {

namespace fs = std::filesystem;

namespace {

const char* NOT_INSTALLED_PAGE =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Help is not installed</title></head>"
    "<body><h1>Help is not installed</h1><p>The help site has not been built for this copy of Quilby. "
    "Build it with <code>make</code> in the source folder, which copies the <code>help</code> folder "
    "beside the program.</p></body></html>";

Answer file_answer(const fs::path& file, int status) {
  auto content = read_file(file);
  if (!content) return Answer::text("Not found.", 404);
  Answer a;
  a.status = status;
  a.body = std::move(*content);
  a.content_type = content_type_for(file);
  return a;
}

}  // namespace

fs::path choose_help_dir(const std::vector<fs::path>& candidates) {
  for (const auto& dir : candidates) {
    if (fs::is_regular_file(dir / "index.html")) return dir;
  }
  // No candidate has an index.html here; the last one is returned anyway, and serve_help then
  // shows the not-installed page.
  return candidates.empty() ? fs::path() : candidates.back();
}

Answer serve_help(const fs::path& help_dir, const std::string& requested) {
  if (!fs::is_regular_file(help_dir / "index.html")) return Answer::html(NOT_INSTALLED_PAGE, 404);
  std::string path = requested;
  if (path.empty() || path.back() == '/') path += "index.html";
  // If 404.html itself cannot be read, file_answer falls back to the plain "Not found." text.
  auto not_found_page = [&] { return file_answer(help_dir / "404.html", 404); };
  auto file = resolve_inside(help_dir, path);
  if (!file) return not_found_page();
  if (fs::is_directory(*file)) {
    *file /= "index.html";
  } else if (!fs::exists(*file) && !file->has_extension()) {
    // So "setup" finds setup.html, while "setup.txt" is taken as written.
    fs::path page = *file;
    page += ".html";
    if (fs::is_regular_file(page)) *file = page;
  }
  if (!fs::is_regular_file(*file)) return not_found_page();
  return file_answer(*file, 200);
}

}  // namespace quilby
