/*
 * Answers start-up's questions about the machine, giving a fallback value where the system has no
 * answer for a folder or name. Environment reads go through an EnvLookup, and home_dir builds on
 * non_empty so that an empty variable counts as unset. The program's folder and the system's name
 * come straight from the operating system.
 */
#include "shell/startup/platform.h"

#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace quilby {

EnvLookup process_env() {
  return [](const std::string& name) -> std::optional<std::string> {
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
  };
}

EnvLookup fixed_env(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

std::optional<std::string> non_empty(const EnvLookup& env, const std::string& name) {
  auto value = env(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::filesystem::path home_dir(const EnvLookup& env, Platform platform) {
  if (auto home = non_empty(env, platform == Platform::windows ? "USERPROFILE" : "HOME")) return *home;
#if !defined(_WIN32)
  // pw_dir points into storage that getpwuid reuses, so it is copied into the returned path at
  // once.
  if (const passwd* account = getpwuid(getuid()); account && account->pw_dir) return account->pw_dir;
#endif
  return ".";
}

std::filesystem::path program_dir() {
#if defined(_WIN32)
  std::wstring buffer(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // A path that was cut short gives a length equal to the buffer size, so that counts as failure
  // too.
  if (length == 0 || length >= buffer.size()) return ".";
  buffer.resize(length);
  std::filesystem::path exe(buffer);
#elif defined(__APPLE__)
  std::uint32_t size = 0;
  // This call has no room to write and only stores the needed size for the second one.
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buffer(size + 1, '\0');
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) return ".";
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::weakly_canonical(buffer.data(), ec);
  if (ec) return ".";
#else
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
#endif
  return exe.parent_path();
}

std::string platform_name() {
#if defined(_WIN32)
  return "Windows";
#else
  utsname info{};
  if (uname(&info) != 0) return "unknown";
  return info.sysname;
#endif
}

}  // namespace quilby
