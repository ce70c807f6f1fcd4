/*
 * Checks which port start-up settles on and which ports are then probed for a running copy. The
 * choice takes its free-port test as a callback, so the table can play out busy ports without
 * sockets; a separate test runs the real check against a listening socket.
 */
#include "shell/startup/port_choice.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

namespace quilby {
namespace {

std::string listed(const std::vector<int>& ports) {
  std::string text;
  for (int p : ports) text += std::to_string(p) + " ";
  return text;
}

TEST(PortChoice, ConfiguredPortAloneElseFirstFreeDefault) {
  struct Case {
    const char* what;
    std::optional<int> configured;
    std::set<int> busy;
    int port;
    std::vector<int> candidates;
    std::vector<int> probed;
  };
  // With 5967 and 5968 busy the choice is 5969; with all three busy it falls back to 5967. The
  // probed list does not depend on which were busy. A configured port is kept even when busy and
  // is the sole one probed.
  const Case cases[] = {
      {"all free", std::nullopt, {}, 5967, {5967, 5968, 5969}, {5967, 5968, 5969, 5001}},
      {"first busy", std::nullopt, {5967}, 5968, {5967, 5968, 5969}, {5967, 5968, 5969, 5001}},
      {"two busy", std::nullopt, {5967, 5968}, 5969, {5967, 5968, 5969}, {5967, 5968, 5969, 5001}},
      {"all busy", std::nullopt, {5967, 5968, 5969}, 5967, {5967, 5968, 5969}, {5967, 5968, 5969, 5001}},
      {"configured and busy", 6000, {6000}, 6000, {6000}, {6000}},
  };
  for (const auto& c : cases) {
    std::vector<int> tested;
    auto choice = choose_port(c.configured, [&](int port) {
      tested.push_back(port);
      return !c.busy.contains(port);
    });
    EXPECT_EQ(choice.port, c.port) << c.what;
    EXPECT_EQ(choice.configured, c.configured) << c.what;
    EXPECT_EQ(listed(choice.candidates), listed(c.candidates)) << c.what;
    EXPECT_EQ(listed(probe_ports(choice)), listed(c.probed)) << c.what;
    if (c.configured) {
      EXPECT_EQ(listed(tested), "") << c.what << ": a configured port is not tested";
    }
  }
}

TEST(PortChoice, PortIsFreeSeesABoundSocket) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, so the system picks a free one, which getsockname then reads
  // back.
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(s, 1), 0);
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  EXPECT_FALSE(port_is_free(port));
  // No connection was ever accepted, so closing the listener frees the port at once.
  close(s);
  EXPECT_TRUE(port_is_free(port));
}

}  // namespace
}  // namespace quilby
