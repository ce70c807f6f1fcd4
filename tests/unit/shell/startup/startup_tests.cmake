# Tests of the shell's start-up pieces (paths relative to tests/unit/shell).
set(QUILBY_STARTUP_TEST_SOURCES
  startup/browser_find_test.cpp
  startup/config_file_test.cpp
  startup/console_test.cpp
  startup/data_dir_test.cpp
  startup/fatal_dialog_test.cpp
  startup/instance_lock_test.cpp
  startup/legacy_migration_test.cpp
  startup/log_stream_test.cpp
  startup/logging_test.cpp
  startup/port_choice_test.cpp
  startup/process_test.cpp
  startup/running_copy_test.cpp
  startup/startup_text_test.cpp
)
