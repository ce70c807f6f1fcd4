#include "vault/background_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace quilby {
namespace {

struct Flush {
  std::thread thread;
  std::atomic<bool> done{false};
};

// Every flush still to be joined; each ends on its own, the last at exit.
class Flushes {
 public:
  ~Flushes() {
    std::lock_guard lock(mutex_);
    for (auto& flush : running_) flush->thread.join();
  }

  void start(int fd) {
    std::lock_guard lock(mutex_);
    running_.remove_if([](const std::unique_ptr<Flush>& flush) {
      if (!flush->done) return false;
      flush->thread.join();
      return true;
    });
    auto flush = std::make_unique<Flush>();
    Flush& started = *flush;
    started.thread = std::thread([fd, &started] {
      ::fdatasync(fd);  // a failure is the next commit's to report
      ::close(fd);
      started.done = true;
    });
    running_.push_back(std::move(flush));
  }

 private:
  std::mutex mutex_;
  std::list<std::unique_ptr<Flush>> running_;
};

Flushes& flushes() {
  static Flushes instance;
  return instance;
}

}  // namespace

void flush_in_background(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) flushes().start(fd);
}

}  // namespace quilby
