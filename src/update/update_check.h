#pragma once
// The update check: whether a newer release of this major version exists,
// cached in "update.json" for 24 hours (30 minutes after a failure), with
// the user's switch and skipped version. It only reports; nothing is
// downloaded. Safe from any thread; at most one background refresh runs.

#include <string>

#include "base/json.h"

namespace quilby {

inline constexpr int UPDATE_CACHE_HOURS = 24;
inline constexpr int UPDATE_ERROR_RETRY_MINUTES = 30;
inline constexpr const char* UPDATE_MANIFEST_HOST = "https://quilby.app";
inline constexpr const char* UPDATE_DOWNLOAD_PAGE = "https://quilby.app/quilby";

bool is_store_build();
// QUILBY_UPDATE_URL when set and non-empty, else the host and the path of this major version.
std::string manifest_url();

bool update_check_enabled();
void set_update_check_enabled(bool value);
void skip_update_version(const std::string& version);

// True while the state's answer (or failure) is recent enough to keep.
bool update_cache_is_fresh(const Json& state);

// Fetches unless switched off or (without `force`) fresh; records the
// verdict in the state file and returns the state. Never throws for the
// network, the server or the manifest.
Json check_for_update(bool force);

// Starts check_for_update on its own thread unless one runs already.
void refresh_update_in_background();

// The status object of the routes; with `refresh`, a stale cache starts a background refresh.
Json update_status(bool refresh);

}  // namespace quilby
