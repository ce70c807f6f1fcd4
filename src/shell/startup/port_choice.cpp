/*
 * Picks the port to serve on by trying to bind on the loopback address. A configured port is taken
 * without a test; otherwise the first default that is_free accepts wins. The resulting PortChoice
 * also feeds probe_ports, which lists where to look for a running copy.
 */
#include "shell/startup/port_choice.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace quilby {
namespace {

#if defined(_WIN32)
using Socket = SOCKET;
constexpr Socket NO_SOCKET = INVALID_SOCKET;
void close_socket(Socket s) { closesocket(s); }

bool sockets_ready() {
  // The static makes Winsock start once, on first use, even when several threads arrive together.
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}
#else
using Socket = int;
constexpr Socket NO_SOCKET = -1;
void close_socket(Socket s) { close(s); }
bool sockets_ready() { return true; }
#endif

}  // namespace

bool port_is_free(int port) {
  if (port < 0 || port > 65535 || !sockets_ready()) return false;
  Socket s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == NO_SOCKET) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<unsigned short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool bound = bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close_socket(s);
  return bound;
}

PortChoice choose_port(std::optional<int> configured, const std::function<bool(int)>& is_free) {
  PortChoice choice;
  choice.configured = configured;
  if (configured) {
    choice.candidates = {*configured};
    choice.port = *configured;
    return choice;
  }
  choice.candidates.assign(DEFAULT_PORTS.begin(), DEFAULT_PORTS.end());
  // With 5967 taken and 5968 free the port is 5968 and 5969 is not tried; with none free it stays
  // at 5967.
  for (int port : DEFAULT_PORTS) {
    if (is_free(port)) {
      choice.port = port;
      break;
    }
  }
  return choice;
}

std::vector<int> probe_ports(const PortChoice& choice) {
  std::vector<int> ports = choice.candidates;
  // Without a configured port the list is 5967, 5968, 5969, 5001.
  if (!choice.configured) ports.insert(ports.end(), LEGACY_PORTS.begin(), LEGACY_PORTS.end());
  return ports;
}

}  // namespace quilby
