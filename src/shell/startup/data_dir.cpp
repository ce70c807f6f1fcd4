/*
 * Works out where the program's data lives and proves the folder usable before anything relies on
 * it. The location functions depend only on the environment lookup and BuildFacts passed in, while
 * resolve_data_dir feeds them the real ones and ends the process on failure. An error travels as
 * text from prove_writable into DataDirResult, where an empty message means success.
 */
#include "shell/startup/data_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

#include "shell/startup/fatal_dialog.h"

namespace quilby {

BuildFacts this_build() {
  BuildFacts build;
#if defined(QUILBY_PACKAGED)
  build.packaged = true;
#endif
  build.program_dir = program_dir();
#if defined(QUILBY_DEV_DATA_DIR)
  build.dev_data_dir = std::filesystem::path(QUILBY_DEV_DATA_DIR);
#endif
  return build;
}

std::filesystem::path share_dir_location(const BuildFacts& build) {
  // A packaged binary in /usr/bin gives /usr/share/quilby.
  if (build.packaged) return build.program_dir.parent_path() / "share" / "quilby";
  return build.program_dir / "share";
}

std::filesystem::path data_dir_location(const EnvLookup& env, const BuildFacts& build) {
  if (auto dir = non_empty(env, "QUILBY_DATA_DIR")) return *dir;
  // Every platform case returns, so a packaged build never reaches dev_data_dir below.
  if (build.packaged) {
    switch (build.platform) {
      case Platform::windows:
        if (auto local = non_empty(env, "LOCALAPPDATA")) return std::filesystem::path(*local) / "Quilby";
        return home_dir(env, build.platform) / "Quilby";
      case Platform::macos:
        return home_dir(env, build.platform) / "Library" / "Application Support" / "Quilby";
      case Platform::other:
        if (auto data_home = non_empty(env, "XDG_DATA_HOME")) return std::filesystem::path(*data_home) / "Quilby";
        return home_dir(env, build.platform) / ".local" / "share" / "Quilby";
    }
  }
  if (build.dev_data_dir) return *build.dev_data_dir;
  return build.program_dir;
}

std::optional<std::string> prove_writable(const std::filesystem::path& dir) {
  std::error_code ec;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(dir, ec);
  if (ec) return "Cannot create " + dir.string() + ": " + ec.message();
  const auto probe = dir / ".write_test";
#if defined(_WIN32)
  std::FILE* out = _wfopen(probe.c_str(), L"wb");
#else
  std::FILE* out = std::fopen(probe.c_str(), "wb");
#endif
  if (!out) return "Cannot write " + probe.string() + ": " + std::strerror(errno);
  const bool written = std::fputs("ok", out) >= 0;
  // Saved before fclose, which may overwrite errno.
  const int write_errno = errno;
  // fclose stands first so that the file is closed even after a failed write. It also flushes the
  // buffered "ok", so a full disk may show only here.
  if (std::fclose(out) != 0 || !written) {
    return "Cannot write " + probe.string() + ": " + std::strerror(written ? errno : write_errno);
  }
  // remove gives false without an error code when the probe is already gone; that counts as a
  // failure too, reported without a reason.
  if (!std::filesystem::remove(probe, ec) || ec) {
    return "Cannot delete " + probe.string() + (ec ? ": " + ec.message() : std::string());
  }
  return std::nullopt;
}

std::string data_dir_fatal_message(const std::filesystem::path& base, const std::string& error) {
  return "FATAL: Quilby data directory is not writable: " + base.string() + "\n" + error + "\n";
}

DataDirResult try_resolve_data_dir(const EnvLookup& env, const BuildFacts& build) {
  DataDirResult result;
  std::error_code ec;
  const auto location = data_dir_location(env, build);
  result.dir = std::filesystem::absolute(location, ec);
  // Without an absolute path the location is tried as it stands, so dir may then be relative.
  if (ec) result.dir = location;
  if (auto error = prove_writable(result.dir)) result.fatal_message = data_dir_fatal_message(result.dir, *error);
  return result;
}

std::filesystem::path resolve_data_dir() {
  auto result = try_resolve_data_dir(process_env(), this_build());
  if (result.fatal_message.empty()) {
    // Files an earlier copy left under a looser umask become the user's alone too.
    std::error_code ec;
    // This replaces the folder's mode rather than adding to it, giving 0700 on POSIX systems. A
    // failure is ignored, since the folder has already proved writable.
    std::filesystem::permissions(result.dir, std::filesystem::perms::owner_all, ec);
    return result.dir;
  }
  std::cerr << result.fatal_message << std::flush;
  fatal_dialog(result.fatal_message);
  std::exit(1);
}

}  // namespace quilby
