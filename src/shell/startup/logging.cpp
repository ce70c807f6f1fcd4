/*
 * Builds the process's logger and turns exceptions into text for it. setup_logging joins a
 * rotating file and, when asked, standard error under one logger, each with its own pattern, and
 * makes it spdlog's default. For errors, log_with_trace takes the text from error_trace, which
 * follows nested exceptions through append_trace and names each with describe_error.
 */
#include "shell/startup/logging.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <typeinfo>

#include "shell/log.h"
#include "shell/startup/rotating_log_file.h"

#if defined(__GNUG__)
#include <cxxabi.h>

#include <cstdlib>
#endif

namespace quilby {
namespace {

// Puts level_name() into a pattern in place of spdlog's own level text; log_formatter ties it to
// the * flag.
class LevelNameFlag final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
    auto name = level_name(msg.level);
    dest.append(name.data(), name.data() + name.size());
  }
  // Cloning a pattern_formatter clones its custom flags through this.
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelNameFlag>(); }
};

std::string readable_type(const std::type_info& type) {
#if defined(__GNUG__)
  int status = 0;
  // __cxa_demangle allocates with malloc, so the name must go back through free, not delete.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  if (status == 0 && name) {
    // std::throw_with_nested wraps the thrown type; name the type thrown.
    std::string_view readable = name.get();
    constexpr std::string_view wrapper = "std::_Nested_exception<";
    if (readable.starts_with(wrapper) && readable.ends_with('>')) {
      // Drops the wrapper and its closing bracket: "std::_Nested_exception<std::runtime_error>"
      // becomes "std::runtime_error".
      readable = readable.substr(wrapper.size(), readable.size() - wrapper.size() - 1);
    }
    return std::string(readable);
  }
#endif
  return type.name();
}

// Adds this exception as "type: message", then calls itself for the one nested inside, so the
// outermost comes first and each cause follows on its own "caused by: " line.
void append_trace(std::string& trace, const std::exception_ptr& error, int depth) {
  if (depth > 0) trace += "\ncaused by: ";
  const auto described = describe_error(error);
  trace += described.type;
  if (!described.message.empty()) trace += ": " + described.message;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    try {
      // Does nothing when no exception is nested, which ends the recursion.
      std::rethrow_if_nested(e);
    } catch (...) {
      append_trace(trace, std::current_exception(), depth + 1);
    }
  } catch (...) {
  }
}

}  // namespace

std::filesystem::path log_file_path(const std::filesystem::path& base_dir) { return base_dir / LOG_FILE_NAME; }

std::string_view level_name(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
    case spdlog::level::debug:
      return "DEBUG";
    case spdlog::level::info:
      return "INFO";
    case spdlog::level::warn:
      return "WARNING";
    case spdlog::level::err:
      return "ERROR";
    case spdlog::level::critical:
      return "CRITICAL";
    default:
      return "";
  }
}

std::unique_ptr<spdlog::formatter> log_formatter(const std::string& pattern) {
  auto formatter = std::make_unique<spdlog::pattern_formatter>();
  // The flag has to be added before set_pattern, which parses the pattern and looks up custom
  // flags as it goes.
  formatter->add_flag<LevelNameFlag>('*').set_pattern(pattern);
  return formatter;
}

std::shared_ptr<spdlog::logger> setup_logging(const std::filesystem::path& base_dir, bool console) {
  // Keeps two first calls from both registering the name, which spdlog refuses with an exception.
  static std::mutex setup_mutex;
  std::lock_guard guard(setup_mutex);
  // A later call gets the first logger unchanged; its own base_dir and console have no effect.
  if (auto existing = spdlog::get("quilby")) return existing;

  std::vector<spdlog::sink_ptr> sinks;
  try {
    auto file = std::make_shared<RotatingLogFile>(log_file_path(base_dir), LOG_FILE_BYTES, LOG_FILE_BACKUPS);
    file->set_formatter(log_formatter(LOG_FILE_PATTERN));
    sinks.push_back(std::move(file));
  } catch (const spdlog::spdlog_ex&) {
    // Without a writable log file the process still runs.
  }
  if (console) {
    auto terminal = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    terminal->set_formatter(log_formatter(LOG_CONSOLE_PATTERN));
    sinks.push_back(std::move(terminal));
  }
  // With no file and no console the sink list is empty; the logger still works for its callers but
  // writes nowhere.
  auto logger = std::make_shared<spdlog::logger>("quilby", sinks.begin(), sinks.end());
  logger->set_level(spdlog::level::info);
  // Flushing at the same level that is let through means each logged message is flushed at once,
  // not left in a buffer if the process dies.
  logger->flush_on(spdlog::level::info);
  spdlog::register_logger(logger);
  spdlog::set_default_logger(logger);
  return logger;
}

ErrorDescription describe_error(const std::exception_ptr& error) {
  if (!error) return {"unknown error", ""};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // typeid of a reference to a polymorphic class gives the type really thrown, not
    // std::exception.
    return {readable_type(typeid(e)), e.what()};
  } catch (...) {
    return {"unknown error", ""};
  }
}

std::string error_trace(const std::exception_ptr& error) {
  if (!error) return "no error";
  std::string trace;
  append_trace(trace, error, 0);
  return trace;
}

void log_with_trace(spdlog::level::level_enum level, std::string_view message, const std::exception_ptr& error) {
  // Message and trace go in as arguments, so braces inside them are not read as format fields.
  log()->log(level, "{}\n{}", message, error_trace(error));
}

}  // namespace quilby
