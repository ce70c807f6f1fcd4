# Start-up pieces of the shell: data directory, log, console streams,
# config.txt, port choice, single instance and browser launch.
set(QUILBY_STARTUP_SOURCES
  startup/browser_find.cpp
  startup/browser_open.cpp
  startup/config_file.cpp
  startup/console.cpp
  startup/data_dir.cpp
  startup/fatal_dialog.cpp
  startup/instance_lock.cpp
  startup/legacy_migration.cpp
  startup/log_stream.cpp
  startup/logging.cpp
  startup/platform.cpp
  startup/port_choice.cpp
  startup/process.cpp
  startup/rotating_log_file.cpp
  startup/running_copy.cpp
  startup/startup_text.cpp
  startup/unhandled_error.cpp
)
