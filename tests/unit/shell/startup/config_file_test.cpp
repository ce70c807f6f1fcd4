/*
 * Checks how settings are read from key=value files and which source wins. Within a file the first
 * line with the key and an equals sign decides, even if its value is unusable; a file that gives
 * nothing leaves the answer to the next, the user's file coming before the data folder's. The
 * window flag consults the environment before the files and is on if none of them answers. The
 * last test covers where the user's configuration folder lies on each platform.
 */
#include "shell/startup/config_file.h"

#include <gtest/gtest.h>

#include "startup/temp_dir.h"

namespace quilby {
namespace {

using testing::TempDir;

// Blanks around key and value, the case of the key and a leading byte order mark are ignored, and
// a "port" line without an equals sign is skipped. The whole value must be an integer that fits:
// "60a0" gives nothing, and the valid line after it is not tried.
TEST(ConfigFile, ReadsThePortLine) {
  struct Case {
    const char* content;
    std::optional<int> port;
  };
  const Case cases[] = {
      {"port=6000\n", 6000},
      {"  PORT = 6000  \r\n", 6000},
      {"# port=7000\nport=6001\n", 6001},
      {"port=6002\nport=6003\n", 6002},
      {"\xEF\xBB\xBFport=6004\n", 6004},
      {"app_window=off\nport=+6005", 6005},
      {"port\nport=6006\n", 6006},
      {"Port=60a0\nport=6007\n", std::nullopt},
      {"port=\n", std::nullopt},
      {"port=60.5\n", std::nullopt},
      {"port=99999999999\n", std::nullopt},
      {"portx=6008\n", std::nullopt},
      {"", std::nullopt},
  };
  TempDir dir;
  for (const auto& c : cases) {
    auto file = dir.write("config.txt", c.content);
    EXPECT_EQ(read_port_from(file), c.port) << "config.txt: \"" << c.content << "\"";
  }
  // A missing file gives the same result as one without a port line.
  EXPECT_EQ(read_port_from(dir.path() / "missing.txt"), std::nullopt);
}

TEST(ConfigFile, FirstFileThatGivesAPortWins) {
  struct Case {
    // An empty optional means that the file is not created at all.
    std::optional<std::string> user, data;
    std::optional<int> port;
  };
  const Case cases[] = {
      {"port=6000\n", "port=7000\n", 6000},
      {"port=abc\n", "port=7000\n", 7000},  // a bad value makes only its own file give nothing
      {std::nullopt, "port=7000\n", 7000},
      {"app_window=on\n", "port=7000\n", 7000},
      {"port=abc\n", std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // A new folder for each case, because a file left by an earlier case would be read where this
    // one expects none.
    TempDir dir;
    if (c.user) dir.write("user/config.txt", *c.user);
    if (c.data) dir.write("data/config.txt", *c.data);
    EXPECT_EQ(configured_port(config_files(dir.path() / "user", dir.path() / "data")), c.port)
        << "user: " << c.user.value_or("(none)") << " data: " << c.data.value_or("(none)");
  }
}

// Only 0, off, false and no, in whatever case, turn a flag off; other values, such as "nope" or an
// empty one, turn it on. Without an equals sign the line says nothing, and of two lines the first
// wins.
TEST(ConfigFile, ReadsAFlag) {
  struct Case {
    const char* content;
    std::optional<bool> flag;
  };
  const Case cases[] = {
      {"app_window=on\n", true},     {"app_window=\n", true},        {"APP_WINDOW = Yes\n", true},
      {"app_window=0\n", false},     {"app_window= OFF \n", false},  {"app_window=False\n", false},
      {"app_window=no\n", false},    {"app_window=nope\n", true},    {"# app_window=off\n", std::nullopt},
      {"app_window\n", std::nullopt}, {"app_window=no\napp_window=on\n", false}, {"port=1\n", std::nullopt},
  };
  TempDir dir;
  for (const auto& c : cases) {
    auto file = dir.write("config.txt", c.content);
    EXPECT_EQ(read_flag_from(file, "app_window"), c.flag) << "config.txt: \"" << c.content << "\"";
  }
}

// A file that lacks the flag is passed over: with "port=6000" in the user's file, the "off" in the
// data folder's file decides.
TEST(ConfigFile, AppWindowFromEnvironmentThenFilesThenOn) {
  struct Case {
    std::optional<std::string> env;
    std::optional<std::string> user, data;
    bool on;
  };
  const Case cases[] = {
      {"", "app_window=off\n", std::nullopt, true},  // set but empty: on, the file is not read
      {"OFF", std::nullopt, std::nullopt, false},
      {"No", std::nullopt, std::nullopt, false},
      {"0", std::nullopt, std::nullopt, false},
      {"false", "app_window=on\n", std::nullopt, false},
      {"1", "app_window=off\n", std::nullopt, true},
      {std::nullopt, "app_window=off\n", "app_window=on\n", false},
      {std::nullopt, "port=6000\n", "app_window=off\n", false},
      {std::nullopt, std::nullopt, "app_window=\n", true},
      {std::nullopt, std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (c.user) dir.write("user/config.txt", *c.user);
    if (c.data) dir.write("data/config.txt", *c.data);
    std::map<std::string, std::string> env;
    // The variable is added only when the case supplies one, since unset and empty lead to
    // different answers.
    if (c.env) env["QUILBY_APP_WINDOW"] = *c.env;
    EXPECT_EQ(resolve_app_window(fixed_env(env), config_files(dir.path() / "user", dir.path() / "data")), c.on)
        << "env: " << c.env.value_or("(unset)") << " user: " << c.user.value_or("(none)")
        << " data: " << c.data.value_or("(none)");
  }
}

// An empty XDG_CONFIG_HOME counts as unset, so the path falls back to .config under HOME. Windows
// likewise turns to USERPROFILE when APPDATA is absent. The folder name is lower case only for
// Platform::other.
TEST(ConfigFile, UserConfigDirPerPlatform) {
  struct Case {
    Platform platform;
    std::map<std::string, std::string> env;
    std::filesystem::path dir;
  };
  const Case cases[] = {
      {Platform::other, {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}}, "/cfg/quilby"},
      {Platform::other, {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}}, "/home/u/.config/quilby"},
      {Platform::macos, {{"HOME", "/Users/u"}}, "/Users/u/Library/Application Support/Quilby"},
      {Platform::windows, {{"APPDATA", "/appdata"}, {"USERPROFILE", "/profile"}}, "/appdata/Quilby"},
      {Platform::windows, {{"USERPROFILE", "/profile"}}, "/profile/Quilby"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(user_config_dir(fixed_env(c.env), c.platform), c.dir) << "platform " << static_cast<int>(c.platform);
  }
}

}  // namespace
}  // namespace quilby
