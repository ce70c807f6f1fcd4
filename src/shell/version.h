// The application's version, shown in the banner, the log and /api/version.
#pragma once

namespace quilby {

inline constexpr const char* APP_VERSION = "1.8.2";

// The compiler the server was built with, for /api/version and the log.
inline constexpr const char* RUNTIME_VERSION = "C++20, " __VERSION__;

}  // namespace quilby
