#pragma once
// How the server reads its connections: one buffered stream per connection,
// so pipelined requests are answered in order; an overall deadline for each
// request's line and headers; and a cap on the connections of one address
// that wait for a request, the longest waiting giving way to a newcomer, so
// idle or trickling sockets never take every worker. Only shell/server.cpp uses it.

#include <httplib.h>

#include <chrono>

namespace quilby {

inline constexpr std::chrono::seconds REQUEST_HEAD_DEADLINE{10};

// From a handler, on the connection's own thread: the connection ends once
// this answer is sent (its request's body was left unread).
void close_after_answer();

// From a handler: this answer is large (LARGE_ANSWER_BYTES or more); once it
// is sent, the memory freed after it goes back to the system rather than
// staying with this worker.
inline constexpr std::size_t LARGE_ANSWER_BYTES = 1 << 20;
void note_answer_size(std::size_t bytes);

// Once, before the workers start: caps the allocator's arenas and maps large
// blocks on their own, so that freed memory is shared by the workers or given
// back, not kept by each.
void bound_worker_memory();

class ConnectionServer : public httplib::Server {
 public:
  // At most `waiting_per_address` connections of one address wait for a request at once.
  explicit ConnectionServer(std::size_t waiting_per_address) : waiting_per_address_(waiting_per_address) {}

  // After binding: the library listens with a queue of five, so a burst of
  // connections (a browser opens six at once) would see some refused and
  // retried a second later.
  void widen_backlog();

 private:
  bool process_and_close_socket(socket_t sock) override;

  std::size_t waiting_per_address_;
};

}  // namespace quilby
