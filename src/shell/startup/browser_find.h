// Finding a Chromium-family browser that can open a bare app window: the
// default browser when it is one (Windows registry, macOS LaunchServices),
// else fixed install paths (Linux: commands on PATH). The text parsing and
// the candidate lists are plain functions. Thread-safe.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/startup/platform.h"

namespace quilby {

inline constexpr std::array<std::string_view, 6> CHROMIUM_EXES = {"chrome.exe",  "msedge.exe", "brave.exe",
                                                                  "vivaldi.exe", "opera.exe",  "chromium.exe"};

inline constexpr std::array<std::string_view, 4> MAC_BROWSER_PATHS = {
    "/Applications/Google Chrome.app/Contents/MacOS/Google Chrome",
    "/Applications/Microsoft Edge.app/Contents/MacOS/Microsoft Edge",
    "/Applications/Brave Browser.app/Contents/MacOS/Brave Browser",
    "/Applications/Vivaldi.app/Contents/MacOS/Vivaldi",
};

// macOS bundle id of a default browser -> its executable.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> MAC_BUNDLES = {{
    {"com.google.chrome", MAC_BROWSER_PATHS[0]},
    {"com.microsoft.edgemac", MAC_BROWSER_PATHS[1]},
    {"com.brave.browser", MAC_BROWSER_PATHS[2]},
    {"com.vivaldi.vivaldi", MAC_BROWSER_PATHS[3]},
}};

inline constexpr std::array<std::string_view, 5> LINUX_BROWSER_COMMANDS = {
    "google-chrome", "chromium", "chromium-browser", "microsoft-edge", "brave-browser"};

// The executable of a Windows command line: the text inside the first pair
// of quotes when it starts with one, else its first word.
std::string executable_from_command(std::string_view command);

// Whether a Windows path's file name is one of CHROMIUM_EXES (any case).
bool is_chromium_exe(std::string_view windows_path);

// Windows install paths to try, from PROGRAMFILES, PROGRAMFILES(X86), LOCALAPPDATA.
std::vector<std::string> windows_browser_candidates(const EnvLookup& env);

// The executable the LaunchServices preferences (XML property list) name
// for http, when that is one of MAC_BUNDLES. Only the first http entry counts.
std::optional<std::string> mac_browser_from_plist(std::string_view plist_xml);

// The first of LINUX_BROWSER_COMMANDS found in the folders of a PATH value.
std::optional<std::string> linux_browser_on_path(const std::string& path_value);

// The default browser when it is a Chromium-family one (Windows only).
std::optional<std::string> default_browser_command();

// The default browser when it is a Chromium-family one (macOS only).
std::optional<std::string> mac_default_browser();

// The first hit of: the default browser, the fixed candidates.
std::optional<std::string> find_app_window_browser();

}  // namespace quilby
