/*
 * Finds the two places a config.txt may lie and reads settings out of them. Each lookup opens and
 * parses its file afresh, so nothing is cached or shared between calls and an edited file counts
 * at the next call. A lookup that gives nothing sends the caller on to the next file in the list,
 * so the list's order is the precedence.
 */
#include "shell/startup/config_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <fstream>

#include "base/text.h"

namespace quilby {
namespace {

struct ConfigLine {
  std::string key;  // trimmed, lower case
  std::string value;  // trimmed
};

// The file's `key=value` lines; blank, "#" and lines without "=" are left
// out. Nothing when the file cannot be read.
std::optional<std::vector<ConfigLine>> read_config_lines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<ConfigLine> lines;
  std::string raw;
  bool first = true;
  while (std::getline(in, raw)) {
    // Windows editors like to open the file with a byte-order mark.
    if (first && raw.starts_with("\xEF\xBB\xBF")) raw.erase(0, 3);
    first = false;
    std::string line = trimmed(raw);
    if (line.empty() || line.starts_with('#')) continue;
    auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c". A "#" after the
    // value is not cut off: "port=5967 # main" keeps "5967 # main", which whole_number then
    // refuses.
    lines.push_back({ascii_lower(trimmed(std::string_view(line).substr(0, equals))),
                     trimmed(std::string_view(line).substr(equals + 1))});
  }
  // Reaching the end of the file sets only eofbit and failbit; badbit means a real read error, and
  // then the lines already read are dropped too.
  if (in.bad()) return std::nullopt;
  return lines;
}

// from_chars takes a minus sign but no plus, so one "+" is removed by hand and "+-5" is refused.
// Empty text, trailing characters ("80x") and values too large for int give nothing; the range of
// a port is not checked here.
std::optional<int> whole_number(const std::string& text) {
  std::string_view digits = text;
  if (digits.starts_with('+')) {
    digits.remove_prefix(1);
    if (digits.starts_with('-')) return std::nullopt;
  }
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::filesystem::path user_config_dir(const EnvLookup& env, Platform platform) {
  switch (platform) {
    case Platform::windows:
      if (auto appdata = non_empty(env, "APPDATA")) return std::filesystem::path(*appdata) / "Quilby";
      return home_dir(env, platform) / "Quilby";
    case Platform::macos:
      return home_dir(env, platform) / "Library" / "Application Support" / "Quilby";
    case Platform::other:
      break;
  }
  if (auto config_home = non_empty(env, "XDG_CONFIG_HOME")) return std::filesystem::path(*config_home) / "quilby";
  return home_dir(env, platform) / ".config" / "quilby";
}

std::vector<std::filesystem::path> config_files(const std::filesystem::path& user_config_dir,
                                                const std::filesystem::path& base_dir) {
  return {user_config_dir / CONFIG_FILE_NAME, base_dir / CONFIG_FILE_NAME};
}

std::optional<int> read_port_from(const std::filesystem::path& path) {
  auto lines = read_config_lines(path);
  if (!lines) return std::nullopt;
  for (const auto& line : *lines) {
    if (line.key == "port") return whole_number(line.value);
  }
  return std::nullopt;
}

// A file whose first `port` line is malformed counts as having none: with "port=abc" in the first
// file and "port=5968" in the second, the result is 5968.
std::optional<int> configured_port(const std::vector<std::filesystem::path>& files) {
  for (const auto& file : files) {
    if (auto port = read_port_from(file)) return port;
  }
  return std::nullopt;
}

bool flag_word_is_on(std::string_view word) {
  static constexpr std::array<std::string_view, 4> off_words = {"0", "off", "false", "no"};
  const std::string value = ascii_lower(trimmed(word));
  return std::find(off_words.begin(), off_words.end(), value) == off_words.end();
}

std::optional<bool> read_flag_from(const std::filesystem::path& path, std::string_view key) {
  auto lines = read_config_lines(path);
  if (!lines) return std::nullopt;
  for (const auto& line : *lines) {
    if (line.key == key) return flag_word_is_on(line.value);
  }
  return std::nullopt;
}

bool resolve_app_window(const EnvLookup& env, const std::vector<std::filesystem::path>& files) {
  // A variable set to an empty string still decides, and gives on, because the empty word is not
  // among the off words.
  if (auto value = env("QUILBY_APP_WINDOW")) return flag_word_is_on(*value);
  for (const auto& file : files) {
    if (auto flag = read_flag_from(file, "app_window")) return *flag;
  }
  return true;
}

}  // namespace quilby
