/*
 * Asks a loopback port for its version over HTTP and accepts the answer only if it is a JSON
 * object with the expected keys. Failures along the way end in the same empty result, so a caller
 * cannot tell a closed port from a foreign server.
 */
#include "shell/startup/running_copy.h"

#include <httplib.h>

#include <string>

namespace quilby {
namespace {

constexpr std::size_t MAX_PROBE_REPLY = 4096;

}  // namespace

std::optional<Json> instance_already_serving(int port, std::chrono::milliseconds timeout) {
  if (port <= 0 || port > 65535) return std::nullopt;
  httplib::Client client("127.0.0.1", port);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  // 1500 ms becomes 1 s and 500,000 microseconds; each phase gets this limit separately, so the
  // whole probe can take longer.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout - seconds);
  client.set_connection_timeout(seconds.count(), micros.count());
  client.set_read_timeout(seconds.count(), micros.count());
  client.set_write_timeout(seconds.count(), micros.count());

  std::string body;
  bool too_long = false;
  auto result = client.Get("/api/version", [&](const char* data, std::size_t length) {
    // Checked before appending, so body never grows past the limit.
    if (body.size() + length > MAX_PROBE_REPLY) {
      too_long = true;
      return false;
    }
    body.append(data, length);
    return true;
  });
  if (!result || too_long || result->status < 200 || result->status >= 300) return std::nullopt;

  // Malformed text yields a discarded value, which fails the is_object test.
  Json reply = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!reply.is_object() || !reply.contains("app") || !reply.contains("schema")) return std::nullopt;
  return reply;
}

}  // namespace quilby
