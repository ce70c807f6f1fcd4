// Quilby: start-up, then the HTTP server on 127.0.0.1 until the user quits.
#include <filesystem>
#include <iostream>

#include "application.h"
#include "shell/pages.h"
#include "shell/router.h"
#include "shell/server.h"
#include "shell/session_cookie.h"

namespace {

std::filesystem::path program_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace

int main() {
  quilby::set_share_dir(program_dir() / "share");
  quilby::init_session_key();
  quilby::Router router;
  quilby::register_all_routes(router);
  quilby::install_all_hooks();
  quilby::Server server(router);
  std::string error;
  if (!server.bind(5967, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  server.serve();
  return 0;
}
