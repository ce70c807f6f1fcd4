// Whether a console the user can read is attached, and the guard that keeps
// the standard descriptors occupied when the process was started without
// them. Call reserve_standard_streams() first thing in main, before any file
// is opened; afterwards everything here is safe from any thread.
#pragma once

namespace quilby {

struct MissingStreams {
  bool out = false;
  bool err = false;
};

// Opens the null device on every closed descriptor 0, 1 and 2, so no file
// opened later lands on one of them, and remembers which were closed.
MissingStreams reserve_standard_streams();

// False when standard output or error is missing; otherwise whether either
// is a terminal (Windows: whether a console window is attached).
bool has_console();

}  // namespace quilby
