// The machine-wide single-instance lock on "quilby.lock" in the data
// directory. The lock lives as long as its InstanceLock object: keep it
// for the life of the process.
#pragma once

#include <filesystem>
#include <optional>

namespace quilby {

inline constexpr const char* INSTANCE_LOCK_FILE = "quilby.lock";

class InstanceLock {
 public:
  InstanceLock() = default;  // start-up goes on without a lock
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  // Whether a file lock is really held (false when the file could not be
  // opened or locked for a reason other than another holder).
  bool held() const;

 private:
  friend std::optional<InstanceLock> acquire_single_instance_lock(const std::filesystem::path& base_dir);
#if defined(_WIN32)
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  void release();
};

// Nothing when another process holds the lock; otherwise the lock, which
// may be empty when the file could not be opened or locked.
std::optional<InstanceLock> acquire_single_instance_lock(const std::filesystem::path& base_dir);

}  // namespace quilby
