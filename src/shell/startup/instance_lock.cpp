/*
 * Takes an exclusive lock on a file so that a second process can tell that one is already running.
 * The InstanceLock owns the open handle or descriptor, and closing that is what frees the lock, so
 * moves hand it over and release() is the one place that closes a held one.
 */
#include "shell/startup/instance_lock.h"

#include <cerrno>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace quilby {

// The source is left empty, so its destructor closes nothing and the lock is never let go during
// the move.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept {
#if defined(_WIN32)
  handle_ = std::exchange(other.handle_, nullptr);
#else
  fd_ = std::exchange(other.fd_, -1);
#endif
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    // What this object held is closed first; otherwise its lock would stay taken with no owner to
    // free it.
    release();
#if defined(_WIN32)
    handle_ = std::exchange(other.handle_, nullptr);
#else
    fd_ = std::exchange(other.fd_, -1);
#endif
  }
  return *this;
}

InstanceLock::~InstanceLock() { release(); }

#if defined(_WIN32)

bool InstanceLock::held() const { return handle_ != nullptr; }

void InstanceLock::release() {
  if (handle_) CloseHandle(static_cast<HANDLE>(std::exchange(handle_, nullptr)));
}

std::optional<InstanceLock> acquire_single_instance_lock(const std::filesystem::path& base_dir) {
  const auto path = base_dir / INSTANCE_LOCK_FILE;
  // Full sharing lets a second process open the file too, so its answer comes from the lock and
  // not from a failed open.
  HANDLE file = CreateFileW(path.wstring().c_str(), FILE_APPEND_DATA | GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return InstanceLock();
  OVERLAPPED first_byte{};
  // Locks one byte at offset 0, which works even while the file is empty.
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first_byte)) {
    InstanceLock lock;
    lock.handle_ = file;
    return lock;
  }
  // Read before CloseHandle, which may change the last error.
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return std::nullopt;
  return InstanceLock();
}

#else

bool InstanceLock::held() const { return fd_ >= 0; }

void InstanceLock::release() {
  if (fd_ >= 0) close(std::exchange(fd_, -1));
}

std::optional<InstanceLock> acquire_single_instance_lock(const std::filesystem::path& base_dir) {
  const auto path = base_dir / INSTANCE_LOCK_FILE;
  // Close-on-exec: a browser started later must not inherit and keep the lock.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return InstanceLock();
  int locked;
  // A signal can break off flock with EINTR, so it is tried again; LOCK_NB makes a lock held
  // elsewhere fail at once instead of waiting.
  do {
    locked = flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    InstanceLock lock;
    lock.fd_ = fd;
    return lock;
  }
  // Kept because close may change errno, which tells another holder from other failures.
  const int error = errno;
  close(fd);
  if (error == EWOULDBLOCK) return std::nullopt;
  return InstanceLock();
}

#endif

}  // namespace quilby
