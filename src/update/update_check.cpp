/*
 * Finds out whether a newer release exists and reports it from a stored state. check_for_update
 * fetches the manifest when the stored result is too old, then writes either the release details
 * or an error word back to that state. update_status answers from the state as it stands and at
 * most starts a background refresh, so new findings show in a later call. The last_check and
 * last_error members together decide when the next fetch is due.
 */
#include "update/update_check.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "base/json_fields.h"
#include "base/text.h"
#include "shell/log.h"
#include "shell/version.h"
#include "update/manifest_fetch.h"
#include "update/update_state.h"
#include "update/versions.h"

namespace quilby {

namespace {

using Clock = std::chrono::system_clock;

std::string trimmed_text(const Json& value) { return value.is_string() ? trimmed(value.get_ref<const std::string&>()) : ""; }

// A missing member and one of another type both read as empty text, so callers need a single test
// for either.
std::string text_member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string utc_now_iso() {
  const std::time_t now = Clock::to_time_t(Clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// "2026-01-05T10:00:00Z", with or without the zone (read as UTC), a space for the T.
std::optional<Clock::time_point> parse_utc(const std::string& text) {
  std::tm parts{};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char separator = 0;
  int used = 0;
  // The %n is not counted, so seven is a full match. For "2026-01-05T10:00:00.25Z", used is 19 and
  // the rest is ".25Z", which loses its fraction and leaves "Z".
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &year, &month, &day, &separator, &hour, &minute, &second,
                  &used) != 7 ||
      (separator != 'T' && separator != ' ')) {
    return std::nullopt;
  }
  std::string_view rest = std::string_view(text).substr(static_cast<std::size_t>(used));
  // If digits run to the end of the text the search returns npos, and min turns that into the
  // whole remaining length.
  if (!rest.empty() && rest.front() == '.') rest.remove_prefix(std::min(rest.find_first_not_of("0123456789", 1), rest.size()));
  if (!(rest.empty() || rest == "Z" || rest == "+00:00")) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // timegm reads the parts as UTC, where mktime would apply the computer's own zone.
  return Clock::from_time_t(timegm(&parts));
}

// Unset, empty or any other word leaves the check on.
bool switched_off_by_environment() {
  const char* value = std::getenv("QUILBY_UPDATE_CHECK");
  if (!value) return false;
  const std::string text = ascii_lower(value);
  return text == "off" || text == "0" || text == "false" || text == "no";
}

const char* platform_key() {
#if defined(__APPLE__)
  return "macos";
#elif defined(_WIN32)
  return "win64";
#else
  return "linux";
#endif
}

// The verdict on a manifest that parsed: nothing when it is usable.
std::optional<std::string> manifest_problem(const Json& manifest, const std::string& url) {
  // The object test must come first, as value() throws on other JSON types. A missing "latest"
  // becomes null and then empty text, so it is reported like a blank one.
  if (!manifest.is_object() || trimmed_text(manifest.value("latest", Json())).empty()) {
    log()->warn("Update check: the manifest at {} is malformed — no version could be read from it. Installs will not "
                "learn about new releases until it is fixed.",
                url);
    return "unreadable";
  }
  const std::string latest = trimmed_text(manifest["latest"]);
  // Compared by major_of alone, in step with manifest_url, which asks for a manifest by that same
  // number.
  if (major_of(latest) != major_of(APP_VERSION)) {
    log()->info("Update check: {} offers '{}', which is not for Quilby {}.", url, latest, APP_VERSION);
    return "not_for_this_version";
  }
  return std::nullopt;
}

// Expects a manifest that manifest_problem has passed. Each release member is overwritten, with a
// default where the manifest has none, so nothing lingers from an earlier one; "enabled" and
// "skipped" are left alone.
void take_manifest(Json& state, const Json& manifest) {
  state["last_error"] = nullptr;
  state["latest"] = trimmed_text(manifest["latest"]);
  state["released"] = text_member(manifest, "released");
  const std::string notes = text_member(manifest, "notes_url");
  state["notes_url"] = notes.empty() ? UPDATE_DOWNLOAD_PAGE : notes;
  std::string download;
  // The platform's own url wins, then the general download_url, then the download page.
  if (const auto platform = manifest.find(platform_key()); platform != manifest.end() && platform->is_object()) {
    download = text_member(*platform, "url");
  }
  if (download.empty()) download = text_member(manifest, "download_url");
  state["download_url"] = download.empty() ? UPDATE_DOWNLOAD_PAGE : download;
}

// The lock makes testing and setting the flag one step, so two callers cannot both start a thread.
// The flag is atomic because the thread clears it without the lock.
std::mutex refresh_lock;
std::atomic<bool> refreshing{false};

}  // namespace

bool is_store_build() {
  // Only a Microsoft Store install is updated by someone else; this build is never one.
  return false;
}

// A non-empty QUILBY_UPDATE_URL replaces the whole address; fetch_manifest still applies its own
// rule to it.
std::string manifest_url() {
  if (const char* url = std::getenv("QUILBY_UPDATE_URL"); url && *url) return url;
  return std::string(UPDATE_MANIFEST_HOST) + "/quilby/updates/v" + std::to_string(major_of(APP_VERSION)) + ".json";
}

bool update_check_enabled() {
  if (is_store_build() || switched_off_by_environment()) return false;
  const Json state = read_update_state();
  const auto stored = state.find("enabled");
  // On unless the state holds a plain false: a missing or non-boolean value counts as on.
  return stored == state.end() || !stored->is_boolean() || stored->get<bool>();
}

void set_update_check_enabled(bool value) {
  Json state = read_update_state();
  state["enabled"] = value;
  if (!value) {
    // Drops what earlier checks found, so it is not reported once checks are off; a skipped
    // version stays remembered.
    for (const char* key : {"latest", "released", "notes_url", "download_url", "last_error"}) state.erase(key);
  }
  write_update_state(state);
}

void skip_update_version(const std::string& version) {
  Json state = read_update_state();
  state["skipped"] = version;
  write_update_state(state);
}

// A last_check that is missing or cannot be read means a fetch is due. After a failure the result
// is kept for UPDATE_ERROR_RETRY_MINUTES, otherwise for UPDATE_CACHE_HOURS.
bool update_cache_is_fresh(const Json& state) {
  const std::optional<Clock::time_point> checked = parse_utc(text_member(state, "last_check"));
  if (!checked) return false;
  // The contains test must stay in front, since reading a missing key of a const object with [] is
  // undefined.
  const bool failed = state.contains("last_error") && !state["last_error"].is_null();
  const auto keep = failed ? std::chrono::duration_cast<Clock::duration>(std::chrono::minutes(UPDATE_ERROR_RETRY_MINUTES))
                           : std::chrono::duration_cast<Clock::duration>(std::chrono::hours(UPDATE_CACHE_HOURS));
  return Clock::now() < *checked + keep;
}

Json check_for_update(bool force) {
  Json state = read_update_state();
  if (!update_check_enabled()) return state;
  // force passes over the age of the result, but not over the switch tested above.
  if (!force && update_cache_is_fresh(state)) return state;
  const std::string url = manifest_url();
  // Stamped before the fetch, so a failed attempt also counts as a check and the retry wait starts
  // from it.
  state["last_check"] = utc_now_iso();
  try {
    const Json manifest = fetch_manifest(url, APP_VERSION);
    if (const std::optional<std::string> problem = manifest_problem(manifest, url)) {
      // Just the error changes; release details from an earlier good manifest stay and can still
      // be offered.
      state["last_error"] = *problem;
    } else {
      take_manifest(state, manifest);
    }
  } catch (const ManifestUnreadable& error) {
    log()->warn("Update check: unreadable reply from {} ({})", url, error.kind());
    // The finer kind goes to the log alone; the state keeps one word for all of them.
    state["last_error"] = "unreadable";
  } catch (const ManifestUnreachable& error) {
    log()->info("Update check: could not reach {} ({})", url, error.what());
    state["last_error"] = "unreachable";
  }
  write_update_state(state);
  return state;
}

void refresh_update_in_background() {
  if (!update_check_enabled()) return;
  const std::lock_guard<std::mutex> guard(refresh_lock);
  if (refreshing.load()) return;
  // Set before the thread exists, so a caller next in line for the lock already sees a refresh
  // under way.
  refreshing.store(true);
  std::thread([] {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "quilby-update");  // Linux keeps 15 characters of "quilby-update-check"
#endif
    try {
      // Not forced, so the state is read again and nothing is fetched if another check has
      // finished meanwhile. An exception leaving a thread would end the program, hence the catch
      // of everything.
      check_for_update(false);
    } catch (...) {  // a refresh only reports; whatever failed is retried on a later status call
    }
    // Placed after the catch so that it runs on failure too; a flag left set would block later
    // refreshes.
    refreshing.store(false);
  }).detach();
}

Json update_status(bool refresh) {
  const bool enabled = update_check_enabled();
  Json state = read_update_state();
  if (refresh && enabled && !update_cache_is_fresh(state)) refresh_update_in_background();
  const std::string latest = text_member(state, "latest");
  const std::string skipped = text_member(state, "skipped");
  // With 2.1 running and 2.3 skipped, a latest of 2.3 is not offered but 2.4 is: it must be newer
  // than both.
  const bool available =
      enabled && !latest.empty() && is_newer(latest, APP_VERSION) && (skipped.empty() || is_newer(latest, skipped));
  const auto or_page = [&](const char* key) {
    const std::string text = text_member(state, key);
    return text.empty() ? std::string(UPDATE_DOWNLOAD_PAGE) : text;
  };
  // Turns absent or null members into JSON null, where "released" below comes out as empty text.
  const auto text_or_null = [&](const char* key) {
    const std::string text = text_member(state, key);
    return text.empty() ? Json(nullptr) : Json(text);
  };
  return {{"enabled", enabled},
          {"managed_by_store", is_store_build()},
          {"current", APP_VERSION},
          {"latest", text_or_null("latest")},
          {"update_available", available},
          {"released", text_member(state, "released")},
          {"notes_url", or_page("notes_url")},
          {"download_url", or_page("download_url")},
          {"download_page", UPDATE_DOWNLOAD_PAGE},
          {"last_check", text_or_null("last_check")},
          {"last_error", text_or_null("last_error")},
          {"manifest_url", manifest_url()}};
}

}  // namespace quilby
