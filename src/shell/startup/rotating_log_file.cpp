#include "shell/startup/rotating_log_file.h"

#include <cstdio>
#include <system_error>

namespace quilby {
namespace {

std::filesystem::path numbered(const std::filesystem::path& path, int index) {
  auto copy = path;
  copy += "." + std::to_string(index);
  return copy;
}

}  // namespace

RotatingLogFile::RotatingLogFile(std::filesystem::path path, std::size_t max_bytes, int backups)
    : path_(std::move(path)), max_bytes_(max_bytes), backups_(backups) {
  file_.open(path_.string(), false);
  size_ = file_.size();
}

void RotatingLogFile::sink_it_(const spdlog::details::log_msg& msg) {
  spdlog::memory_buf_t line;
  formatter_->format(msg, line);
  // An empty file takes even an oversized line, so one line never rotates in a loop.
  if (size_ > 0 && size_ + line.size() > max_bytes_) rotate();
  // Each line is flushed at once, so a full disk shows here; the line then
  // goes to standard error rather than nowhere.
  try {
    file_.write(line);
    file_.flush();
    size_ += line.size();
  } catch (const spdlog::spdlog_ex&) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
}

void RotatingLogFile::flush_() {
  try {
    file_.flush();
  } catch (const spdlog::spdlog_ex&) {
    // The lines that failed already went to standard error.
  }
}

void RotatingLogFile::rotate() {
  file_.close();
  std::error_code ec;
  std::filesystem::remove(numbered(path_, backups_), ec);
  for (int index = backups_ - 1; index >= 1; --index) {
    if (std::filesystem::exists(numbered(path_, index), ec)) {
      std::filesystem::rename(numbered(path_, index), numbered(path_, index + 1), ec);
    }
  }
  std::filesystem::rename(path_, numbered(path_, 1), ec);
  // When the file cannot be moved aside it is kept and written on.
  file_.open(path_.string(), !ec);
  size_ = file_.size();
}

}  // namespace quilby
