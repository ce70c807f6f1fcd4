/*
 * Downloads the update manifest and returns it as parsed JSON, or throws one of two exceptions
 * that tell a server that could not be reached from a reply that could not be used. The address is
 * checked before libcurl is touched. The transfer then fills a capped Body through the take
 * callback, and status, encoding and syntax are checked in that order.
 */
#include "update/manifest_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "base/text.h"

namespace quilby {

namespace {

// The host of an http:// address: up to the first '/', '?' or '#', without
// user part or port; a bracketed IPv6 host keeps its brackets.
std::string http_host(std::string_view rest) {
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // "[::1]:8080" gives "[::1]". Without a closing bracket, npos + 1 wraps to 0 and the host is
  // empty, which matches no allowed name.
  if (!authority.empty() && authority.front() == '[') return ascii_lower(std::string(authority.substr(0, authority.find(']') + 1)));
  if (std::count(authority.begin(), authority.end(), ':') > 1) return ascii_lower(std::string(authority));  // a bare ::1
  return ascii_lower(std::string(authority.substr(0, authority.find(':'))));
}

struct Body {
  std::string text;
  bool too_long = false;
};

// Called by libcurl for each piece that arrives; returning fewer bytes than were offered makes it
// abort with CURLE_WRITE_ERROR. With 65,000 bytes held and 1,000 arriving, room is 536: those are
// kept, too_long is set and 0 is returned.
std::size_t take(char* data, std::size_t size, std::size_t count, void* user) {
  Body& body = *static_cast<Body*>(user);
  const std::size_t bytes = size * count;
  const std::size_t room = MANIFEST_MAX_BYTES - std::min(body.text.size(), MANIFEST_MAX_BYTES);
  body.text.append(data, std::min(bytes, room));
  if (bytes > room) {
    body.too_long = true;
    return 0;  // stops the transfer: the rest is never read
  }
  return bytes;
}

// Must run before the first easy handle is made; call_once makes threads arriving together wait
// until it has finished.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool update_url_is_allowed(std::string_view url) {
  const std::string start = ascii_lower(std::string(url.substr(0, 8)));
  if (start.starts_with("https://")) return true;
  if (!start.starts_with("http://")) return false;
  // The prefix matched, so the address has at least 7 characters and substr cannot throw.
  const std::string host = http_host(url.substr(7));
  return host == "127.0.0.1" || host == "localhost" || host == "::1" || host == "[::1]";
}

Json fetch_manifest(const std::string& url, const std::string& app_version) {
  if (!update_url_is_allowed(url)) throw ManifestUnreadable("not_allowed", "The update manifest must be served over HTTPS.");
  global_init();
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw ManifestUnreachable("libcurl could not start a transfer");
  // libcurl keeps a pointer to this list and does not copy it, so it has to live until the
  // transfer is over.
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, "Accept: application/json"), curl_slist_free_all);
  const std::string agent = "Quilby/" + app_version;
  Body body;
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https,http");
  // A move within HTTPS is followed; one to any other scheme is refused.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  // Asks for no compression and leaves the body undecoded, so the size cap counts the bytes as
  // they were sent.
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, nullptr);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // The system's trust store, or the one OpenSSL's own variable names.
  if (const char* bundle = std::getenv("SSL_CERT_FILE"); bundle && *bundle) curl_easy_setopt(handle, CURLOPT_CAINFO, bundle);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, UPDATE_TIMEOUT_SECONDS);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, UPDATE_TIMEOUT_SECONDS);
  // Keeps libcurl from using signals for time-outs, which is needed when transfers run on several
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, take);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);

  const CURLcode result = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  // Stopping at the size cap is our own doing and not a lost connection; the shortened text goes
  // on through the checks below.
  if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && body.too_long)) {
    throw ManifestUnreachable(curl_easy_strerror(result));
  }
  // An error status is the server saying the manifest cannot be had, as a broken connection would.
  if (status >= 400) throw ManifestUnreachable("HTTP " + std::to_string(status));
  // What remains here is below 400 but not 200, such as a 204: the server was reached, yet sent no
  // manifest.
  if (status != 200) throw ManifestUnreadable("http_status", "Update manifest returned HTTP " + std::to_string(status) + ".");
  if (!valid_utf8(body.text)) throw ManifestUnreadable("not_utf8", "The update manifest is not UTF-8 text.");
  // With exceptions off, a syntax error comes back as a discarded value, which becomes the
  // "not_json" refusal.
  Json manifest = Json::parse(body.text, nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded()) throw ManifestUnreadable("not_json", "The update manifest is not JSON.");
  return manifest;
}

}  // namespace quilby
