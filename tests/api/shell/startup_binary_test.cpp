// The real binary's start-up: the banner and port, a second copy handing
// over to the first, and a data directory that cannot be written.
#include <gtest/gtest.h>

#include <fstream>

#include "child_process.h"
#include "test_app.h"

namespace quilby::test {
namespace {

namespace fs = std::filesystem;

// The folder holds the data directory, the config directory and the captured output of one test;
// the test removes it at the end.
struct Started {
  fs::path dir;
  int port;
};

// The temporary stream closes at the end of its statement, so the port setting is on disk before
// any child starts.
Started prepare(const std::string& name) {
  Started s{make_temp_dir(name), free_port()};
  fs::create_directories(s.dir / "data");
  std::ofstream(s.dir / "data" / "config.txt") << "# test copy\nport = " << s.port << "\n";
  return s;
}

// Both copies get the same map, so they share one data directory and one port, which is what makes
// the second find the first.
std::map<std::string, std::string> env_for(const Started& s) {
  return {{"QUILBY_DATA_DIR", (s.dir / "data").string()}, {"QUILBY_APP_WINDOW", "0"},
          {"XDG_CONFIG_HOME", (s.dir / "config").string()}};
}

TEST(StartupBinary, ServesOnTheConfiguredPortAndASecondCopyExitsZero) {
  Started s = prepare("quilby-start");
  ChildProcess first(quilby_binary(), env_for(s), s.dir);
  // The first copy must be serving before the second starts, or it would be open which of them
  // takes the port.
  ASSERT_TRUE(wait_until_serving(s.port, 20)) << first.stderr_text();
  EXPECT_NE(first.stdout_text().find("Quilby  v1.8.2"), std::string::npos) << first.stdout_text();
  EXPECT_NE(first.stdout_text().find("http://localhost:" + std::to_string(s.port)), std::string::npos);

  // ChildProcess truncates stdout.txt and stderr.txt in its output folder, so a shared folder
  // would wipe the first copy's output.
  fs::create_directories(s.dir / "second");
  ChildProcess second(quilby_binary(), env_for(s), s.dir / "second");
  auto code = second.wait_for_exit(20);
  ASSERT_TRUE(code.has_value()) << "the second copy kept running";
  EXPECT_EQ(*code, 0);
  EXPECT_TRUE(first.running());

  std::ifstream log(s.dir / "data" / "quilby.log");
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("is already running on port " + std::to_string(s.port)), std::string::npos) << text;
  // This only sends the signal; the destructor of first reaps the child, with SIGKILL if it still
  // runs.
  first.kill_now(SIGTERM);
  fs::remove_all(s.dir);
}

TEST(StartupBinary, AnUnwritableDataDirectoryExitsOneWithTheMessage) {
  fs::path dir = make_temp_dir("quilby-unwritable");
  std::ofstream(dir / "plain-file") << "not a folder";
  // A path below a plain file cannot be created even by root, whom permission bits would not stop.
  fs::path bad = dir / "plain-file" / "data";
  ChildProcess child(quilby_binary(), {{"QUILBY_DATA_DIR", bad.string()}, {"QUILBY_APP_WINDOW", "0"}}, dir);
  auto code = child.wait_for_exit(20);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 1);
  // rfind with position 0 tests for a prefix, so further output may follow the message.
  EXPECT_EQ(child.stderr_text().rfind("FATAL: Quilby data directory is not writable: " + bad.string() + "\n", 0), 0u)
      << child.stderr_text();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quilby::test
