/*
 * Looks for an installed Chromium-family browser and gives the path of its executable, or nothing.
 * find_app_window_browser() drives the search: on Windows and macOS it asks the system for the
 * default browser and then tries fixed install paths, elsewhere it goes straight to the commands
 * on PATH. The system lookups fetch raw text, a registry command line or a property list, and hand
 * it to parsing functions that touch neither registry nor disk and compile on every platform.
 */
#include "shell/startup/browser_find.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/text.h"
#include "shell/startup/process.h"

#if defined(_WIN32)
#include <windows.h>

#include <cwchar>
#endif

namespace quilby {
namespace {

#if defined(__APPLE__)
// The error_code overload makes a path that cannot be examined count as absent instead of
// throwing.
bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}
#endif

// The value element that follows <key>name</key> directly inside a <dict>.
pugi::xml_node dict_value(const pugi::xml_node& dict, std::string_view name) {
  // A property list dict holds keys and values as alternating siblings, so the value is the
  // element right after its key. With no match the result is a null node, whose name and text read
  // as empty, so callers can chain calls without testing it.
  for (auto key = dict.child("key"); key; key = key.next_sibling("key")) {
    if (name == key.child_value()) return key.next_sibling();
  }
  return {};
}

#if defined(_WIN32)
// The first call measures, the second converts. The length is passed explicitly, so no terminator
// is counted, and empty or unconvertible text gives an empty string.
std::wstring widen(std::string_view text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string narrow(const std::wstring& text) {
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
  }
  return out;
}

// Reads a string value in two calls, size first; a null value name reads the key's default value.
// If the value grows between the calls, the second one fails and the result is nothing.
std::optional<std::wstring> registry_text(HKEY root, const std::wstring& key, const wchar_t* value) {
  DWORD bytes = 0;
  const DWORD flags = RRF_RT_REG_SZ;  // an expandable value comes back expanded
  if (RegGetValueW(root, key.c_str(), value, flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  if (RegGetValueW(root, key.c_str(), value, flags, nullptr, text.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The buffer is longer than the text: ten characters are reported as 22 bytes with the
  // terminator, which makes 12 elements. Cutting at the first null leaves the ten, so that
  // appending to the result works.
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}
#endif

}  // namespace

std::string executable_from_command(std::string_view command) {
  auto first = command.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  command.remove_prefix(first);
  if (command.front() == '"') {
    command.remove_prefix(1);
    // Without a closing quote, find gives npos and the whole rest is taken.
    return std::string(command.substr(0, command.find('"')));
  }
  return std::string(command.substr(0, command.find_first_of(" \t")));
}

bool is_chromium_exe(std::string_view windows_path) {
  auto slash = windows_path.find_last_of("\\/");
  const std::string name = ascii_lower(std::string(slash == std::string_view::npos ? windows_path : windows_path.substr(slash + 1)));
  // The name was lower-cased and the comparison is exact, so entries of CHROMIUM_EXES must be
  // lower case.
  return std::find(CHROMIUM_EXES.begin(), CHROMIUM_EXES.end(), name) != CHROMIUM_EXES.end();
}

std::vector<std::string> windows_browser_candidates(const EnvLookup& env) {
  static constexpr std::array<std::string_view, 4> sub_paths = {
      "Google\\Chrome\\Application\\chrome.exe", "Microsoft\\Edge\\Application\\msedge.exe",
      "BraveSoftware\\Brave-Browser\\Application\\brave.exe", "Vivaldi\\Application\\vivaldi.exe"};
  std::vector<std::string> roots = {non_empty(env, "PROGRAMFILES").value_or("C:\\Program Files"),
                                    non_empty(env, "PROGRAMFILES(X86)").value_or("C:\\Program Files (x86)")};
  // The two program folders have fallbacks; this one is left out when unset, giving 8 candidates
  // instead of 12.
  if (auto local = non_empty(env, "LOCALAPPDATA")) roots.push_back(*local);
  std::vector<std::string> candidates;
  // The folder outranks the browser: all four browsers are tried under one root before the next,
  // so Edge in the first root comes before Chrome in the second.
  for (const auto& root : roots) {
    const bool has_separator = !root.empty() && (root.back() == '\\' || root.back() == '/');
    for (auto sub : sub_paths) candidates.push_back(root + (has_separator ? "" : "\\") + std::string(sub));
  }
  return candidates;
}

std::optional<std::string> mac_browser_from_plist(std::string_view plist_xml) {
  pugi::xml_document document;
  if (!document.load_buffer(plist_xml.data(), plist_xml.size())) return std::nullopt;
  auto handlers = dict_value(document.child("plist").child("dict"), "LSHandlers");
  // This also catches a missing LSHandlers entry, as the name of a null node is empty.
  if (std::string_view(handlers.name()) != "array") return std::nullopt;
  for (auto handler = handlers.child("dict"); handler; handler = handler.next_sibling("dict")) {
    if (std::string_view(dict_value(handler, "LSHandlerURLScheme").child_value()) != "http") continue;
    const std::string bundle = ascii_lower(dict_value(handler, "LSHandlerRoleAll").child_value());
    for (const auto& [id, path] : MAC_BUNDLES) {
      if (bundle == id) return std::string(path);
    }
    // The user's choice is a browser outside MAC_BUNDLES, so later entries are not consulted.
    return std::nullopt;
  }
  return std::nullopt;
}

// The order of the command list decides before the order of the folders, since each command is
// looked up with the full PATH value before the next is tried.
std::optional<std::string> linux_browser_on_path(const std::string& path_value) {
  for (auto command : LINUX_BROWSER_COMMANDS) {
    if (auto found = find_on_path(std::string(command), path_value)) return found->string();
  }
  return std::nullopt;
}

std::optional<std::string> default_browser_command() {
#if defined(_WIN32)
  // The per-user choice names a ProgId, and the open command registered under that ProgId holds
  // the executable: two lookups, either of which may end the search.
  auto prog_id = registry_text(HKEY_CURRENT_USER,
                               L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice",
                               L"ProgId");
  if (!prog_id) return std::nullopt;
  auto command = registry_text(HKEY_CLASSES_ROOT, *prog_id + L"\\shell\\open\\command", nullptr);
  if (!command) return std::nullopt;
  std::string exe = executable_from_command(narrow(*command));
  // The path is UTF-8 here and is widened for the file system, since a narrow string would be read
  // in the active code page.
  if (is_chromium_exe(exe) && std::filesystem::is_regular_file(widen(exe))) return exe;
#endif
  return std::nullopt;
}

std::optional<std::string> mac_default_browser() {
#if defined(__APPLE__)
  const auto plist = home_dir(process_env(), Platform::macos) / "Library" / "Preferences" /
                     "com.apple.LaunchServices" / "com.apple.launchservices.secure.plist";
  std::ifstream in(plist, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  std::string text = content.str();
  // The file is normally kept in the binary form; plutil turns it into XML.
  if (text.starts_with("bplist")) {
    text.clear();
    // The "-o -" arguments send the XML to standard output, which is collected in text; without
    // them plutil would convert the preferences file in place.
    auto status = run_and_wait({"/usr/bin/plutil", "-convert", "xml1", "-o", "-", plist.string()},
                               std::chrono::seconds(5), &text);
    if (status != 0) return std::nullopt;
  }
  auto path = mac_browser_from_plist(text);
  // The path comes from a fixed table, not from the preferences, so the browser may be installed
  // elsewhere and the file has to be checked.
  if (path && file_exists(*path)) return path;
#endif
  return std::nullopt;
}

std::optional<std::string> find_app_window_browser() {
  try {
#if defined(_WIN32)
    if (auto browser = default_browser_command()) return browser;
    for (const auto& candidate : windows_browser_candidates(process_env())) {
      if (std::filesystem::is_regular_file(widen(candidate))) return candidate;
    }
#elif defined(__APPLE__)
    if (auto browser = mac_default_browser()) return browser;
    for (auto candidate : MAC_BROWSER_PATHS) {
      if (file_exists(std::string(candidate))) return std::string(candidate);
    }
#else
    // An unset PATH is searched as an empty one.
    return linux_browser_on_path(process_env()("PATH").value_or(""));
#endif
  } catch (...) {
    // Browser discovery never stops start-up.
  }
  return std::nullopt;
}

}  // namespace quilby
