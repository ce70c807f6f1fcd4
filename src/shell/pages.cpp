/*
 * Turns a template file and JSON values into an HTML page. render_template reads and parses the
 * file, converts the values to mustache data, adds the partials, the date format and the date
 * lambda, and then renders. Templates are read from disk on each render. The shared state here is
 * the folder path, which set_share_dir has to set before pages are rendered.
 */
#include "shell/pages.h"

#include <kainjow/mustache.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/text.h"
#include "shell/pipeline_hooks.h"

namespace quilby {

namespace mustache = kainjow::mustache;

namespace {

// Read and written without a lock, so it should not change while pages are being rendered. While
// empty, template paths are relative to the working directory.
std::filesystem::path share_folder;

// Converts recursively, so nested objects and lists can be used as sections.
mustache::data to_data(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      mustache::data object{mustache::data::type::object};
      for (const auto& [key, member] : value.items()) object.set(key, to_data(member));
      return object;
    }
    case Json::value_t::array: {
      mustache::data list{mustache::data::type::list};
      for (const auto& item : value) list.push_back(to_data(item));
      return list;
    }
    case Json::value_t::boolean:
      return value.get<bool>() ? mustache::data{mustache::data::type::bool_true}
                               : mustache::data{mustache::data::type::bool_false};
    case Json::value_t::string:
      return mustache::data{value.get<std::string>()};
    case Json::value_t::null:
      // An empty string, so that a null prints as nothing instead of the word null.
      return mustache::data{std::string()};
    // Numbers end here and are shown as JSON writes them.
    default:
      return mustache::data{value.dump()};
  }
}

std::string html_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string read_template(const std::string& name) {
  // A name must be a bare file name, so that it cannot lead out of the templates folder.
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
    throw std::invalid_argument("bad template name: " + name);
  }
  std::ifstream in(share_folder / "templates" / name, std::ios::binary);
  if (!in) throw std::runtime_error("template not found: " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every "_<name>.html" of the templates folder, offered to the pages as the
// partial {{> <name>}}.
void add_partials(mustache::data& data) {
  // With the error code, a templates folder that cannot be opened gives no partials instead of
  // throwing.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(share_folder / "templates", ec)) {
    const std::string file = entry.path().filename().string();
    if (!file.starts_with("_") || !file.ends_with(".html")) continue;
    // "_nav.html" has 9 characters; taking off 1 and 5 leaves 3, which gives "nav".
    const std::string name = file.substr(1, file.size() - 1 - std::string_view(".html").size());
    // The file is read only when a page uses the partial. The lambda copies the file name because
    // the loop variable is gone by then.
    data.set(name, mustache::partial{[file] { return read_template(file); }});
  }
}

}  // namespace

void set_share_dir(const std::filesystem::path& dir) { share_folder = dir; }

const std::filesystem::path& share_dir() { return share_folder; }

std::string render_template(const std::string& name, const Json& values) {
  mustache::mustache page{read_template(name)};
  if (!page.is_valid()) throw std::runtime_error("template " + name + ": " + page.error_message());
  mustache::data data = to_data(values.is_object() ? values : Json::object());
  // The additions come after the caller's values, so a value of the same name gives way to them.
  add_partials(data);
  const std::string format = pipeline_hooks().active_date_format();
  data.set("company_date_format", format);
  // {{#fmt_date}}{{some_date}}{{/fmt_date}} shows an ISO date in the company's format.
  data.set("fmt_date", mustache::lambda2{[format](const std::string& text, const mustache::renderer& render) {
             // The inner text is rendered first, which turns the placeholder into the date itself;
             // the result is then trimmed, formatted and escaped.
             return html_escape(pipeline_hooks().format_date(std::string(trimmed(render(text))), format));
           }});
  std::string html = page.render(data);
  // Checked a second time because rendering can fail even where parsing succeeded.
  if (!page.is_valid()) throw std::runtime_error("template " + name + ": " + page.error_message());
  return html;
}

Answer render_page(const std::string& name, const Json& values, int status) {
  return Answer::html(render_template(name, values), status);
}

}  // namespace quilby
