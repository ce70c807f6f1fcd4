// Quilby: start-up in its fixed order, then the HTTP server on 127.0.0.1
// until the user quits (the heartbeat ends the process) or presses Ctrl+C.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "application.h"
#include "commands.h"
#include "io/import_file.h"
#include "shell/base_dir.h"
#include "shell/heartbeat.h"
#include "shell/log.h"
#include "shell/pages.h"
#include "shell/router.h"
#include "shell/server.h"
#include "shell/session_cookie.h"
#include "shell/startup/browser_find.h"
#include "shell/startup/browser_open.h"
#include "shell/startup/config_file.h"
#include "shell/startup/console.h"
#include "shell/startup/data_dir.h"
#include "shell/startup/fatal_dialog.h"
#include "shell/startup/instance_lock.h"
#include "shell/startup/legacy_migration.h"
#include "shell/startup/log_stream.h"
#include "shell/startup/logging.h"
#include "shell/startup/platform.h"
#include "shell/startup/port_choice.h"
#include "shell/startup/running_copy.h"
#include "shell/startup/startup_text.h"
#include "shell/startup/unhandled_error.h"
#include "shell/version.h"
#include "vault/sqlite_memory.h"
#include "vault/stale_temps.h"
#include "vault/working_db.h"

namespace {

using namespace quilby;

constexpr auto UI_DELAY = std::chrono::milliseconds(1500);

// Ctrl+C is taken by a thread of its own (sigwait), which stops the server
// from outside the signal context.
void stop_on_interrupt(Server& server, bool& interrupted) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set, &server, &interrupted] {
    int signal = 0;
    if (sigwait(&set, &signal) == 0) {
      interrupted = true;
      server.stop();
    }
  }).detach();
}

// A running copy on one of the ports: show it and end this copy.
void hand_over_to_running_copy(const PortChoice& choice, bool app_window) {
  for (int port : probe_ports(choice)) {
    auto reply = instance_already_serving(port);
    if (!reply) continue;
    std::string version = (*reply)["app"].is_string() ? (*reply)["app"].get<std::string>() : (*reply)["app"].dump();
    log()->info(already_running_line(version, port));
    if (!(app_window && open_app_window(local_url(port)))) open_default_browser(local_url(port));
    log()->flush();
    std::exit(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A command (verify, decrypt, --help) runs alone: no data directory, log or server.
  if (const auto status = run_command(argc, argv)) return *status;
  // Books, log, lock and backups are the user's alone, whatever the session's umask.
  umask(S_IRWXG | S_IRWXO);
  // A write past a file-size limit then fails with EFBIG, which the persist
  // step answers and rolls back, instead of ending the process.
  signal(SIGXFSZ, SIG_IGN);
  wipe_sqlite_memory_on_free();
  MissingStreams missing = reserve_standard_streams();

  // Load time: data directory, log, console streams, the web layer.
  const std::filesystem::path base = resolve_data_dir();
  set_base_dir(base);
  migrate_legacy_data(base);
  setup_logging(base, has_console());
  capture_missing_console_streams(missing);
  install_unhandled_handler(log_file_path(base));
  set_share_dir(share_dir_location(this_build()));
  init_session_key();
  Router router;
  register_all_routes(router);
  install_all_hooks();

  const auto config = config_files(user_config_dir(process_env(), THIS_PLATFORM), base);
  const PortChoice choice = choose_port(configured_port(config));
  const bool app_window = resolve_app_window(process_env(), config);
  const bool in_memory = serialize_ok();

  for (const auto& line : startup_log_lines({APP_VERSION, platform_name(), RUNTIME_VERSION, base, log_file_path(base),
                                             choice.port, in_memory, /*crypto=*/true, app_window,
                                             find_app_window_browser()})) {
    log()->info(line);
  }
  std::cout << banner_text(APP_VERSION, choice.port, in_memory, /*crypto=*/true, has_console()) << std::flush;

  hand_over_to_running_copy(choice, app_window);

  auto instance_lock = acquire_single_instance_lock(base);
  if (!instance_lock) {
    log()->critical(ANOTHER_COPY_LOG);
    fatal_dialog(ANOTHER_COPY_MESSAGE);
    log()->flush();
    return 0;
  }
  remove_stale_temps_of_closed_companies();
  remove_leftover_uploads();

  Server server(router);
  bool interrupted = false;
  stop_on_interrupt(server, interrupted);
  std::string error;
  if (!server.bind(choice.port, error)) {
    log()->critical(port_failure_line(choice.port, error));
    fatal_dialog(port_failure_message(choice.port, error, base));
    log()->flush();
    return 1;
  }

  std::thread([port = choice.port, app_window] {
    std::this_thread::sleep_for(UI_DELAY);
    open_ui(port, app_window);
  }).detach();
  heartbeat().start_watchdog();
  log()->info(console_attached_line(has_console()));
  log()->info(startup_ok_line(APP_VERSION, choice.port));

  server.serve();
  log()->info(interrupted ? STOPPED_BY_CTRL_C : shut_down_line(APP_VERSION));
  log()->flush();
  return 0;
}
