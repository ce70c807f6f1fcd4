/*
 * Checks the log file's line format, its rotation, the shared process logger and the text made
 * from exceptions. The tests write through spdlog into a temporary folder, then read the files
 * back with the time stamps stripped, so that expectations do not depend on the clock.
 */
#include "shell/startup/logging.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <vector>

#include "shell/log.h"
#include "shell/startup/rotating_log_file.h"
#include "startup/temp_dir.h"

namespace quilby {
namespace {

using testing::read_file;
using testing::TempDir;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line without its "2026-12-20 19:56:43,123 " stamp; whole when it has none.
std::string without_stamp(const std::string& line) {
  // In the shape, d stands for a digit and other characters must match exactly. Continuation lines
  // of a trace have no stamp and so come back whole.
  const std::string shape = "dddd-dd-dd dd:dd:dd,ddd ";
  if (line.size() < shape.size()) return line;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool ok = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == shape[i];
    if (!ok) return line;
  }
  return line.substr(shape.size());
}

std::string messages(const std::filesystem::path& file) {
  std::string found;
  for (const auto& line : lines_of(read_file(file))) found += without_stamp(line) + ";";
  return found;
}

std::shared_ptr<spdlog::logger> file_logger(const std::filesystem::path& file, std::size_t max_bytes, int backups) {
  auto sink = std::make_shared<RotatingLogFile>(file, max_bytes, backups);
  sink->set_formatter(log_formatter(LOG_FILE_PATTERN));
  // Built directly rather than through spdlog's registry, so several tests can use the same name.
  auto logger = std::make_shared<spdlog::logger>("test", sink);
  // A new spdlog logger starts at info, which would drop the debug line.
  logger->set_level(spdlog::level::debug);
  return logger;
}

TEST(Logging, LineFormatAndLevelNames) {
  TempDir temp;
  const auto file = temp.path() / "quilby.log";
  {
    auto logger = file_logger(file, LOG_FILE_BYTES, LOG_FILE_BACKUPS);
    logger->debug("fine detail");
    logger->info("Quilby v{} starting", "1.8.2");
    logger->warn("odd");
    logger->error("failed");
    logger->critical("data at risk");
    logger->flush();
  }
  EXPECT_EQ(messages(file), "DEBUG fine detail;INFO Quilby v1.8.2 starting;WARNING odd;ERROR failed;CRITICAL data at risk;")
      << read_file(file);
}

TEST(Logging, RotatesIntoNumberedCopiesDroppingTheOldest) {
  TempDir temp;
  const auto file = temp.path() / "quilby.log";
  {
    // Each line is 37 bytes, so two fit under 100.
    auto logger = file_logger(file, 100, 2);
    for (int i = 1; i <= 10; ++i) logger->info("line {:02}", i);
    logger->flush();
  }
  EXPECT_EQ(messages(file), "INFO line 09;INFO line 10;");
  EXPECT_EQ(messages(temp.path() / "quilby.log.1"), "INFO line 07;INFO line 08;");
  EXPECT_EQ(messages(temp.path() / "quilby.log.2"), "INFO line 05;INFO line 06;");
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "quilby.log.3"));
}

TEST(Logging, SetupIsIdempotentAndFeedsTheProcessLog) {
  TempDir temp;
  auto previous_default = spdlog::default_logger();
  auto first = setup_logging(temp.path(), false);
  // The second call gets a different folder and flag, yet must return the first logger with its
  // single sink.
  auto second = setup_logging(temp.path() / "elsewhere", true);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->sinks().size(), 1u);
  EXPECT_EQ(log(), first);
  try {
    throw std::runtime_error("disk full");
  } catch (...) {
    // Called inside the handler, where the exception is still current. The trace follows on its
    // own line, without stamp or level.
    log_with_trace(spdlog::level::err, "Unhandled error on POST /api/x");
  }
  // The registry and default logger belong to the whole process, so both are put back before later
  // tests run.
  spdlog::drop("quilby");
  spdlog::set_default_logger(previous_default);
  EXPECT_EQ(messages(temp.path() / "quilby.log"), "ERROR Unhandled error on POST /api/x;std::runtime_error: disk full;");
}

TEST(Logging, TraceNamesTheErrorAndItsCauses) {
  std::exception_ptr error;
  try {
    try {
      throw std::invalid_argument("bad port");
    } catch (...) {
      // This throws a type derived from both runtime_error and nested_exception, yet the trace
      // must name the plain std::runtime_error.
      std::throw_with_nested(std::runtime_error("config failed"));
    }
  } catch (...) {
    error = std::current_exception();
  }
  EXPECT_EQ(error_trace(error),
            "std::runtime_error: config failed\ncaused by: std::invalid_argument: bad port");
  EXPECT_EQ(error_trace(std::make_exception_ptr(42)), "unknown error");
}

}  // namespace
}  // namespace quilby
