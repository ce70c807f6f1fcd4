/*
 * Turns the command line into an exit status, or into no value when there are no arguments.
 * Checking and decrypting share one path: the password is read, the container is opened with it,
 * and a failure to authenticate ends the command with its own status. After that, one prints a
 * report on the decrypted image and the other writes the image to a new file. Results go to
 * standard output, while the prompt and errors go to standard error, so output can be redirected
 * cleanly.
 */
#include "commands.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "shell/version.h"
#include "vault/file_bytes.h"
#include "vault/key_derivation.h"
#include "vault/offline_container.h"

namespace quilby {
namespace {

// Exit statuses of verify and decrypt.
constexpr int SOUND = 0, USAGE = 1, NOT_OPENED = 2, DAMAGED = 3;

// Goes to standard output when asked for and to standard error after wrong usage. The statuses
// named at its end have to match the constants above.
constexpr const char* HELP =
    "Usage: quilby                          start Quilby and open it in the browser\n"
    "       quilby verify FILE.enc          check a company file: size, SHA-256, key\n"
    "                                       parameters, schema, health, row counts\n"
    "       quilby decrypt FILE.enc OUT.db  write the decrypted database to OUT.db\n"
    "                                       (never over an existing file; mode 0600)\n"
    "       quilby --version                the version\n"
    "       quilby --help                   this text\n"
    "\n"
    "verify and decrypt ask for the password without echo, or read one line\n"
    "from standard input when it is not a terminal. Exit status: 0 sound,\n"
    "1 usage or unreadable file, 2 wrong password or a file that does not\n"
    "authenticate, 3 a damaged database.\n";

// One line from the terminal with echo off, or from standard input.
std::string read_password() {
  std::string password;
  // Piped input gets no prompt, and the terminal calls, which would fail on it, are skipped.
  if (!isatty(STDIN_FILENO)) {
    std::getline(std::cin, password);
  } else {
    // Echo goes off before the prompt shows, so nothing typed on seeing it
    // is echoed or thrown away.
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios silent = saved;
    // Only ECHO is cleared, so the terminal still delivers whole lines and backspace works.
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    std::cerr << "Password: " << std::flush;
    std::getline(std::cin, password);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // The Enter key was not echoed either, so the cursor is still on the prompt line.
    std::cerr << "\n";
  }
  // Input with CRLF line ends leaves a carriage return behind: "abc\r\n" is read as "abc\r" and
  // becomes "abc".
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

// The container opened, or the message and status of why not.
std::optional<OfflineContainer> opened(const std::string& path, int& status) {
  // The password is an argument, so it is asked for before the file is opened, even when the path
  // turns out to be wrong.
  OfflineContainer container = open_container_file(path, read_password());
  if (!container.image) {
    std::cerr << "Wrong password, or the file is damaged or was altered: it does not authenticate.\n";
    status = NOT_OPENED;
    return std::nullopt;
  }
  return container;
}

int verify(const std::string& path) {
  int status = SOUND;
  const std::optional<OfflineContainer> container = opened(path, status);
  if (!container) return status;
  const ScryptParams& params = container->is_current ? SCRYPT : SCRYPT_LEGACY;
  const ImageReport report = inspect_image(*container->image);
  std::printf("File:            %s\n", path.c_str());
  std::printf("Size:            %llu bytes\n", static_cast<unsigned long long>(container->size));
  std::printf("SHA-256:         %s\n", container->sha256_hex.c_str());
  std::printf("Key:             scrypt N=%llu r=%u p=%u (%s)\n", static_cast<unsigned long long>(params.n), params.r,
              params.p, container->is_current ? "current" : "legacy");
  // A negative version stands for one that could not be read.
  if (report.schema_version >= 0) {
    std::printf("Schema version:  %d\n", report.schema_version);
  } else {
    std::printf("Schema version:  unreadable\n");
  }
  std::printf("Health check:    %s\n", report.health.c_str());
  for (const auto& [table, rows] : report.row_counts) {
    std::printf("  %-18s %lld rows\n", table.c_str(), static_cast<long long>(rows));
  }
  // Only the health text decides the status; the report is printed in full either way.
  return report.health == "ok" ? SOUND : DAMAGED;
}

int decrypt(const std::string& path, const std::string& out) {
  // Checked before the password is asked for, so nobody types it in vain.
  if (access(out.c_str(), F_OK) == 0) {
    std::cerr << out << " already exists; it is not overwritten.\n";
    return USAGE;
  }
  int status = SOUND;
  const std::optional<OfflineContainer> container = opened(path, status);
  if (!container) return status;
  // Created exclusively first, so that a file appearing meanwhile is not overwritten either.
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // The descriptor only claims the name with mode 0600 and is closed at once; the bytes are
  // written through the path below.
  if (fd < 0 || ::close(fd) != 0) {
    std::perror(out.c_str());
    return USAGE;
  }
  // A failed write removes the new file, which would otherwise block the next attempt as already
  // existing. The rethrown error is printed by run_command, which returns USAGE.
  try {
    write_file_bytes(out, *container->image);
  } catch (...) {
    ::unlink(out.c_str());
    throw;
  }
  std::printf("Decrypted -> %s\n", out.c_str());
  return SOUND;
}

int usage_error() {
  std::cerr << HELP;
  return USAGE;
}

}  // namespace

// No value means that no command was given and the caller carries on; any argument at all leads to
// a status.
std::optional<int> run_command(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args[0] == "--help" || args[0] == "-h") {
      std::cout << HELP;
      return SOUND;
    }
    if (args[0] == "--version") {
      std::cout << "Quilby " << APP_VERSION << "\n";
      return SOUND;
    }
    // A wrong number of arguments matches neither line and falls through to usage_error, so verify
    // with two files returns 1.
    if (args[0] == "verify" && args.size() == 2) return verify(args[1]);
    if (args[0] == "decrypt" && args.size() == 3) return decrypt(args[1], args[2]);
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return USAGE;
  }
  return usage_error();
}

}  // namespace quilby
