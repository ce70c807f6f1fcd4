/*
 * Checks how other programs are started: detached, or run to the end with a time limit and
 * captured output. Small shell scripts in a temporary folder stand in for a browser. The quoting
 * of Windows command lines is plain text work and is tested here too.
 */
#include "shell/startup/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <thread>

#include "startup/temp_dir.h"

namespace quilby {
namespace {

using testing::read_file;
using testing::TempDir;

std::filesystem::path script(const TempDir& temp, const std::string& name, const std::string& body) {
  auto file = temp.write(name, "#!/bin/sh\n" + body);
  chmod(file.c_str(), 0755);
  return file;
}

// Waits (bounded) for a file another process writes.
std::string wait_for_file(const std::filesystem::path& file) {
  // The script creates the ".done" file after its output, so the output is complete once that
  // exists. The wait gives up after about ten seconds (200 times 50 ms).
  for (int i = 0; i < 200 && !std::filesystem::exists(file.string() + ".done"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return read_file(file);
}

TEST(Process, DetachedProgramGetsItsArgumentsAndLeavesNoChild) {
  TempDir temp;
  const auto out = temp.path() / "seen";
  auto browser = script(temp, "browser",
                        "echo \"$#|$1\" > '" + out.string() + "'\ntouch '" + out.string() + ".done'\n");
  ASSERT_TRUE(spawn_detached({browser.string(), "--app=http://localhost:5967"}));
  EXPECT_EQ(wait_for_file(out), "1|--app=http://localhost:5967\n");
  int status = 0;
  // A positive result would be the id of an exited child still waiting to be reaped; -1 means
  // there are no children.
  EXPECT_LE(waitpid(-1, &status, WNOHANG), 0) << "a finished child was left unreaped";
}

TEST(Process, ProgramThatCannotStartIsReported) {
  TempDir temp;
  auto not_executable = temp.write("plain", "#!/bin/sh\n");
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7f
  // escape.
  auto bad_format = temp.write("garbage", "\x7f" "ELF not really");
  chmod(bad_format.c_str(), 0755);
  struct Case {
    const char* what;
    std::string program;
  };
  const Case cases[] = {
      {"missing file", (temp.path() / "missing").string()},
      {"not executable", not_executable.string()},
      {"not a program", bad_format.string()},
      {"command not on PATH", "quilby-no-such-command"},
  };
  for (const auto& c : cases) EXPECT_FALSE(spawn_detached({c.program, "--app=x"})) << c.what;
}

TEST(Process, RunAndWaitGivesStatusAndOutput) {
  std::string output;
  EXPECT_EQ(run_and_wait({"sh", "-c", "echo hello; exit 3"}, std::chrono::seconds(30), &output), 3);
  EXPECT_EQ(output, "hello\n");
  // A program that outlives its limit gives no status, unlike the exit code 3 above.
  EXPECT_EQ(run_and_wait({"sleep", "30"}, std::chrono::milliseconds(200)), std::nullopt);
}

TEST(Process, WindowsCommandLineKeepsEachArgument) {
  struct Case {
    std::vector<std::string> argv;
    const char* line;
  };
  // Arguments with spaces, quotes or no characters at all are quoted. A backslash before the
  // closing quote is doubled, or it would escape that quote and run into the next argument.
  const Case cases[] = {
      {{"C:\\Apps\\chrome.exe", "--app=http://localhost:5967"}, "C:\\Apps\\chrome.exe --app=http://localhost:5967"},
      {{"C:\\Program Files\\Edge\\msedge.exe", "--app=x"}, "\"C:\\Program Files\\Edge\\msedge.exe\" --app=x"},
      {{"a", ""}, "a \"\""},
      {{"a", "say \"hi\""}, "a \"say \\\"hi\\\"\""},
      {{"a", "C:\\dir with space\\"}, "a \"C:\\dir with space\\\\\""},
  };
  for (const auto& c : cases) EXPECT_EQ(windows_command_line(c.argv), c.line) << c.line;
}

}  // namespace
}  // namespace quilby
