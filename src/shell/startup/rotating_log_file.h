// A log sink that writes one file and, when a line would take it past its
// size limit, renames it to name.1 (older copies to .2 ... .N, the oldest
// dropped) and starts afresh. A line the file cannot take (a full disk) goes
// to standard error instead. Thread-safe (spdlog's sink mutex).
#pragma once

#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>

#include <cstddef>
#include <filesystem>
#include <mutex>

namespace quilby {

class RotatingLogFile final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Opens (appends to) the file; throws spdlog::spdlog_ex when it cannot.
  RotatingLogFile(std::filesystem::path path, std::size_t max_bytes, int backups);

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;

 private:
  void rotate();

  std::filesystem::path path_;
  std::size_t max_bytes_;
  int backups_;
  std::size_t size_ = 0;
  spdlog::details::file_helper file_;
};

}  // namespace quilby
