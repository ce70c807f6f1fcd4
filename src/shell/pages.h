// Server-rendered pages: a template of the program's templates folder, by
// file name, filled with named values. Every page also receives
// company_date_format and fmt_date (a lambda that shows a date in it).
#pragma once

#include <filesystem>
#include <string>

#include "base/json.h"
#include "shell/http.h"

namespace quilby {

// Folders of the data the program ships: templates/, static/, help/.
void set_share_dir(const std::filesystem::path& dir);
const std::filesystem::path& share_dir();

std::string render_template(const std::string& name, const Json& values);
Answer render_page(const std::string& name, const Json& values, int status = 200);

}  // namespace quilby
