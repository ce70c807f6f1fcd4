/*
 * Checks how the data folder is chosen, created and proved writable. data_dir_location works out a
 * path from the environment and the build facts; try_resolve_data_dir also creates the folder and
 * probes it by writing a file. Failure comes back as text in the result, and an empty message
 * means success.
 */
#include "shell/startup/data_dir.h"

#include <gtest/gtest.h>

#include "startup/temp_dir.h"

namespace quilby {
namespace {

using testing::TempDir;

TEST(DataDir, LocationByEnvironmentAndBuild) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    BuildFacts build;
    std::filesystem::path dir;
  };
  // The second value is false for development builds and true for packaged ones. A development
  // build uses its third value as the data folder unless the fourth names another.
  const BuildFacts dev{Platform::other, false, "/opt/quilby/bin", std::nullopt};
  const BuildFacts dev_with_folder{Platform::other, false, "/opt/quilby/bin", "/src/.quilby-data"};
  const BuildFacts linux_pkg{Platform::other, true, "/usr/bin", std::nullopt};
  const BuildFacts mac_pkg{Platform::macos, true, "/Applications/Quilby.app", std::nullopt};
  const BuildFacts win_pkg{Platform::windows, true, "/progs/Quilby", std::nullopt};
  const Case cases[] = {
      {"environment wins", {{"QUILBY_DATA_DIR", "/books"}, {"XDG_DATA_HOME", "/xdg"}}, linux_pkg, "/books"},
      {"empty environment is unset", {{"QUILBY_DATA_DIR", ""}, {"HOME", "/home/u"}}, linux_pkg,
       "/home/u/.local/share/Quilby"},
      {"XDG_DATA_HOME", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}}, linux_pkg, "/xdg/Quilby"},
      {"macOS", {{"HOME", "/Users/u"}}, mac_pkg, "/Users/u/Library/Application Support/Quilby"},
      {"Windows", {{"LOCALAPPDATA", "/local"}, {"USERPROFILE", "/profile"}}, win_pkg, "/local/Quilby"},
      {"Windows without LOCALAPPDATA", {{"USERPROFILE", "/profile"}}, win_pkg, "/profile/Quilby"},
      {"development build", {{"HOME", "/home/u"}}, dev, "/opt/quilby/bin"},
      {"development folder", {{"HOME", "/home/u"}}, dev_with_folder, "/src/.quilby-data"},
      {"environment in development", {{"QUILBY_DATA_DIR", "/books"}}, dev_with_folder, "/books"},
  };
  // QUILBY_DATA_DIR beats everything, in development too, but an empty value counts as unset: with
  // HOME "/home/u" the Linux package then gets "/home/u/.local/share/Quilby".
  for (const auto& c : cases) EXPECT_EQ(data_dir_location(fixed_env(c.env), c.build), c.dir) << c.what;
}

TEST(DataDir, CreatesTheFolderAndLeavesNoProbe) {
  TempDir temp;
  // Neither level exists yet, so missing parents must be created as well.
  const auto dir = temp.path() / "a" / "b";
  auto result = try_resolve_data_dir(fixed_env({{"QUILBY_DATA_DIR", dir.string()}}), BuildFacts{});
  EXPECT_EQ(result.fatal_message, "");
  EXPECT_EQ(result.dir, dir);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  // The probe file must be gone after a successful check, or it would stay among the user's data.
  EXPECT_FALSE(std::filesystem::exists(dir / ".write_test"));
}

TEST(DataDir, UnwritableFolderGivesTheFatalMessage) {
  // Under a regular file nothing can be created, even for root.
  TempDir temp;
  const auto file = temp.write("plain-file", "x");
  // The parent is a regular file, so the system error is "Not a directory", which the message must
  // carry as its last line.
  const auto dir = file / "books";
  auto result = try_resolve_data_dir(fixed_env({{"QUILBY_DATA_DIR", dir.string()}}), BuildFacts{});
  const std::string head = "FATAL: Quilby data directory is not writable: " + dir.string() + "\n";
  ASSERT_TRUE(result.fatal_message.starts_with(head)) << result.fatal_message;
  EXPECT_TRUE(result.fatal_message.ends_with("Not a directory\n")) << result.fatal_message;
  EXPECT_EQ(data_dir_fatal_message("/x", "boom"), "FATAL: Quilby data directory is not writable: /x\nboom\n");
}

TEST(DataDir, ProbeThatCannotBeWrittenIsReported) {
  // A folder named .write_test stands where the probe file must go.
  TempDir temp;
  // Opening a directory for writing fails even for root, whereas permission bits would not stop
  // root.
  std::filesystem::create_directory(temp.path() / ".write_test");
  auto error = prove_writable(temp.path());
  // Stops the test here if no error came back, because the next line dereferences the optional.
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, "Cannot write " + (temp.path() / ".write_test").string() + ": Is a directory");
}

}  // namespace
}  // namespace quilby
