/*
 * Exercises the single-instance lock across processes and within one. LockHolder forks a child
 * that takes the lock and reports back over a pipe, so the parent tries its own attempt only once
 * the child's outcome is known.
 */
#include "shell/startup/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "startup/temp_dir.h"

namespace quilby {
namespace {

using testing::TempDir;

// Another process that takes the lock and keeps it until told to go.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& dir) {
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // The child must drop its copy of the write end, or its read below would not see end of file
      // when the parent closes its own.
      close(go[1]);
      auto lock = acquire_single_instance_lock(dir);
      char held = lock && lock->held() ? 'y' : 'n';
      if (write(ready[1], &held, 1) != 1) _exit(2);
      char byte;
      (void)!read(go[0], &byte, 1);
      _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    go_ = go[1];
    char held = 'n';
    if (read(ready[0], &held, 1) == 1) child_holds_ = held == 'y';
    close(ready[0]);
  }
  ~LockHolder() { release(); }

  bool child_holds() const { return child_holds_; }
  void release() {
    if (pid_ <= 0) return;
    // Closing the pipe ends the child's read; waiting for its exit makes sure the lock is gone
    // before the caller tries again.
    close(go_);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool child_holds_ = false;
};

TEST(InstanceLock, RefusedWhileAnotherProcessHoldsIt) {
  TempDir dir;
  LockHolder other(dir.path());
  ASSERT_TRUE(other.child_holds());
  EXPECT_FALSE(acquire_single_instance_lock(dir.path()).has_value());

  other.release();
  auto lock = acquire_single_instance_lock(dir.path());
  ASSERT_TRUE(lock.has_value());
  EXPECT_TRUE(lock->held());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "quilby.lock"));
}

TEST(InstanceLock, ReleasedWhenTheHolderGoes) {
  TempDir dir;
  {
    auto first = acquire_single_instance_lock(dir.path());
    ASSERT_TRUE(first && first->held());
    // The lock must survive the move, and a second attempt is refused even inside the same
    // process.
    InstanceLock moved = std::move(*first);
    EXPECT_FALSE(acquire_single_instance_lock(dir.path()).has_value());
  }
  auto again = acquire_single_instance_lock(dir.path());
  EXPECT_TRUE(again && again->held());
}

TEST(InstanceLock, UnopenableFileLetsStartUpGoOn) {
  TempDir dir;
  auto lock = acquire_single_instance_lock(dir.path() / "missing-folder");
  // An empty result means refused; a lock that is not held means the file could not be opened and
  // start-up may go on.
  ASSERT_TRUE(lock.has_value());
  EXPECT_FALSE(lock->held());
}

}  // namespace
}  // namespace quilby
