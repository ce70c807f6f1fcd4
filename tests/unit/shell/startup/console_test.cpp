#include "shell/startup/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quilby {
namespace {

// Runs the check in a child whose descriptors can be closed freely; the
// child's exit code is the number of the first failed step.
int in_child(int (*check)()) {
  pid_t pid = fork();
  if (pid == 0) _exit(check());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(Console, ClosedStandardStreamsAreReservedAndMeanNoConsole) {
  EXPECT_EQ(in_child([] {
              close(1);
              close(2);
              auto missing = reserve_standard_streams();
              if (!missing.out || !missing.err) return 1;
              if (has_console()) return 2;
              // A file opened now must not become standard output or error.
              int fd = open("/dev/null", O_RDONLY);
              if (fd <= 2) return 3;
              if (fcntl(1, F_GETFD) == -1 || fcntl(2, F_GETFD) == -1) return 4;
              return 0;
            }),
            0);
  EXPECT_EQ(in_child([] {
              auto missing = reserve_standard_streams();
              return missing.out || missing.err ? 1 : 0;
            }),
            0);
}

}  // namespace
}  // namespace quilby
