/*
 * Checks how a Chromium-family browser is located on Windows, macOS and Linux without one being
 * installed. The functions take command lines, environment values, property list text or a search
 * path as arguments, so the rules of all three systems can be tried on one machine. Only the Linux
 * search needs real files, which are made in a scratch folder. Where no suitable browser is found,
 * the macOS and Linux functions return an empty optional.
 */
#include "shell/startup/browser_find.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "startup/temp_dir.h"

namespace quilby {
namespace {

using testing::TempDir;

// A quoted path may contain spaces and ends at the closing quote, or at the end of the text if
// that quote is missing. Leading blanks are skipped, and an unquoted path stops before its
// arguments.
TEST(BrowserFind, ExecutableFromWindowsCommand) {
  struct Case {
    const char* command;
    const char* exe;
  };
  const Case cases[] = {
      {R"("C:\Program Files\Google\Chrome\Application\chrome.exe" --single-argument %1)",
       R"(C:\Program Files\Google\Chrome\Application\chrome.exe)"},
      {R"(C:\Apps\brave.exe -- "%1")", R"(C:\Apps\brave.exe)"},
      {R"(  "C:\Edge\msedge.exe")", R"(C:\Edge\msedge.exe)"},
      {R"("C:\No End\vivaldi.exe)", R"(C:\No End\vivaldi.exe)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(executable_from_command(c.command), c.exe) << c.command;
}

// Only the last path component counts, and its case is ignored: a folder called chrome.exe does
// not make launcher.exe a match.
TEST(BrowserFind, ChromiumExecutableNames) {
  struct Case {
    const char* path;
    bool chromium;
  };
  const Case cases[] = {
      {R"(C:\Google\Chrome\Application\chrome.exe)", true}, {R"(C:\Edge\MSEDGE.EXE)", true},
      {"opera.exe", true},  {R"(C:\Mozilla Firefox\firefox.exe)", false},
      {R"(C:\chrome.exe\launcher.exe)", false},  {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_chromium_exe(c.path), c.chromium) << c.path;
}

TEST(BrowserFind, WindowsCandidatesFromEnvironment) {
  // LOCALAPPDATA ends in a backslash here, which must not be doubled in the joined path.
  auto with_local = windows_browser_candidates(
      fixed_env({{"PROGRAMFILES", "D:\\Programs"}, {"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local\\"}}));
  // Three roots times four browsers. Each root fills four places in the order Chrome, Edge, Brave,
  // Vivaldi, so index 5 is Edge under the second root (4 + 1) and index 10 is Brave under the
  // third (8 + 2).
  ASSERT_EQ(with_local.size(), 12u);
  EXPECT_EQ(with_local[0], "D:\\Programs\\Google\\Chrome\\Application\\chrome.exe");
  EXPECT_EQ(with_local[3], "D:\\Programs\\Vivaldi\\Application\\vivaldi.exe");
  EXPECT_EQ(with_local[5], "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe");
  EXPECT_EQ(with_local[10], "C:\\Users\\u\\AppData\\Local\\BraveSoftware\\Brave-Browser\\Application\\brave.exe");

  auto defaults = windows_browser_candidates(fixed_env({}));
  // Both Program Files roots have defaults, which leaves two times four.
  ASSERT_EQ(defaults.size(), 8u);  // LOCALAPPDATA unset: skipped
  EXPECT_EQ(defaults[0], "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe");
  EXPECT_EQ(defaults[4], "C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe");
}

std::string plist(const std::string& handlers) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>LSHandlers</key><array>)" +
         handlers + "</array></dict></plist>";
}

// The nested dictionary repeats LSHandlerRoleAll with "-", so a reader that ignores nesting would
// pick up the wrong value. The role also comes before the scheme, so an entry can be judged only
// once it has been read whole.
std::string handler(const std::string& scheme, const std::string& role) {
  return "<dict><key>LSHandlerPreferredVersions</key><dict><key>LSHandlerRoleAll</key><string>-</string></dict>"
         "<key>LSHandlerRoleAll</key><string>" + role + "</string>"
         "<key>LSHandlerURLScheme</key><string>" + scheme + "</string></dict>";
}

// The first entry for the http scheme settles the answer: an https entry before it is passed over,
// and Safari there gives nothing even though Brave follows. Bundle identifiers are compared
// without regard to case.
TEST(BrowserFind, MacDefaultBrowserFromLaunchServices) {
  struct Case {
    const char* what;
    std::string xml;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"chrome", plist(handler("https", "com.apple.safari") + handler("http", "com.google.Chrome")),
       std::string(MAC_BROWSER_PATHS[0])},
      {"edge", plist(handler("http", "com.microsoft.edgemac")), std::string(MAC_BROWSER_PATHS[1])},
      {"vivaldi", plist(handler("http", "COM.VIVALDI.VIVALDI")), std::string(MAC_BROWSER_PATHS[3])},
      {"first http entry decides", plist(handler("http", "com.apple.safari") + handler("http", "com.brave.browser")),
       std::nullopt},
      {"content-type handler without scheme", plist("<dict><key>LSHandlerContentType</key><string>public.html</string>"
                                                    "<key>LSHandlerRoleAll</key><string>com.google.chrome</string></dict>"),
       std::nullopt},
      {"no http handler", plist(handler("mailto", "com.google.chrome")), std::nullopt},
      {"not a plist", "bplist00\x01\x02", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(mac_browser_from_plist(c.xml), c.path) << c.what;
}

TEST(BrowserFind, LinuxCommandsOnPathInOrder) {
  TempDir temp;
  auto tool = [&](const std::string& relative, mode_t mode) {
    auto file = temp.write(relative, "#!/bin/sh\n");
    chmod(file.c_str(), mode);
    return file;
  };
  tool("a/chromium-browser", 0755);
  tool("a/google-chrome", 0644);  // not executable: skipped
  auto chromium = tool("b/chromium", 0755);
  const std::string a = (temp.path() / "a").string(), b = (temp.path() / "b").string();
  // Folder a comes first and holds a runnable chromium-browser, yet b/chromium wins: the order of
  // command names outranks the order of folders.
  EXPECT_EQ(linux_browser_on_path(a + ":" + b), chromium.string());
  EXPECT_EQ(linux_browser_on_path(a), (temp.path() / "a" / "chromium-browser").string());
  EXPECT_EQ(linux_browser_on_path((temp.path() / "none").string()), std::nullopt);
  EXPECT_EQ(linux_browser_on_path(""), std::nullopt);
}

}  // namespace
}  // namespace quilby
