// The loopback port to serve on: a configured port as it is, else the first
// free default. Thread-safe.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace quilby {

inline constexpr std::array<int, 3> DEFAULT_PORTS = {5967, 5968, 5969};
inline constexpr std::array<int, 1> LEGACY_PORTS = {5001};  // only probed, never served

// Binds a plain TCP socket (no address reuse) to 127.0.0.1:port and closes it.
bool port_is_free(int port);

struct PortChoice {
  std::optional<int> configured;  // CONFIGURED_PORT
  std::vector<int> candidates;    // PORT_CANDIDATES
  int port = DEFAULT_PORTS[0];    // PORT
};

PortChoice choose_port(std::optional<int> configured, const std::function<bool(int)>& is_free = port_is_free);

// The ports asked for a running copy, in order: the candidates, then the
// legacy ports when no port is configured.
std::vector<int> probe_ports(const PortChoice& choice);

}  // namespace quilby
