#include "shell/connection.h"

#include <arpa/inet.h>
#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_purge_allocator();  // the sanitizer runtime's; GCC ships no header for it
#endif
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace quilby {

namespace {

using Clock = std::chrono::steady_clock;

thread_local bool closing_after_answer = false;
thread_local bool answered_large = false;

std::chrono::milliseconds until(Clock::time_point deadline) {
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

bool wait_for(socket_t sock, short events, std::chrono::milliseconds limit) {
  pollfd watched{sock, events, 0};
  for (;;) {
    const int ready = ::poll(&watched, 1, static_cast<int>(limit.count()));
    if (ready >= 0 || errno != EINTR) return ready > 0;
  }
}

// The answer is out; what the client still sends is read and dropped for a
// moment, so that closing does not reset the connection before the client has
// read the answer. Nothing is parsed: this costs no more than the copy.
void drain_after_answer(socket_t sock) {
  ::shutdown(sock, SHUT_WR);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
  char sink[64 * 1024];
  while (Clock::now() < deadline && wait_for(sock, POLLIN, until(deadline)) &&
         ::recv(sock, sink, sizeof sink, 0) > 0) {
  }
}

void give_back_freed_memory() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_purge_allocator();  // the sanitizer's allocator stands in for the C library's
#elif defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void address_of(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int got = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                       : ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  if (got != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

// The connections that wait for a request's head, oldest first, by address.
// Making room shuts the oldest one's socket down; its own thread then finds
// the connection ended and closes it.
class WaitingConnections {
 public:
  void enter(const std::string& address, socket_t sock, std::size_t cap) {
    std::lock_guard lock(mutex_);
    std::list<socket_t>& waiting = by_address_[address];
    while (waiting.size() >= cap) {
      ::shutdown(waiting.front(), SHUT_RDWR);
      waiting.pop_front();
    }
    waiting.push_back(sock);
  }

  // Also for a connection that was made to give way: its socket stays open
  // (and its number taken) until its own thread closes it after this.
  void leave(const std::string& address, socket_t sock) {
    std::lock_guard lock(mutex_);
    auto found = by_address_.find(address);
    if (found == by_address_.end()) return;
    found->second.remove(sock);
    if (found->second.empty()) by_address_.erase(found);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::list<socket_t>> by_address_;
};

WaitingConnections& waiting_connections() {
  static WaitingConnections connections;
  return connections;
}

// One connection's bytes: kept from one request to the next, so a pipelined
// request is not lost, and refused past the head's deadline while the
// request line and headers are still being read.
class BufferedSocket : public httplib::Stream {
 public:
  BufferedSocket(socket_t sock, std::chrono::seconds read_limit, std::chrono::seconds write_limit)
      : sock_(sock), read_limit_(read_limit), write_limit_(write_limit) {}

  // A new request's head begins; it must be complete by `deadline`.
  void begin_head(Clock::time_point deadline) {
    in_head_ = true;
    head_deadline_ = deadline;
    tail_ = 0;
  }
  bool in_head() const { return in_head_; }
  bool has_buffered() const { return offset_ < buffer_.size(); }

  bool is_readable() const override { return has_buffered() || wait_for(sock_, POLLIN, read_wait()); }
  bool is_writable() const override {
    return wait_for(sock_, POLLOUT, std::chrono::duration_cast<std::chrono::milliseconds>(write_limit_));
  }

  ssize_t read(char* ptr, size_t size) override {
    if (in_head_ && Clock::now() >= head_deadline_) return -1;
    if (!has_buffered()) {
      if (!wait_for(sock_, POLLIN, read_wait())) return -1;
      buffer_.resize(16 * 1024);
      offset_ = 0;
      ssize_t got = 0;
      do {
        got = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
      } while (got < 0 && errno == EINTR);
      buffer_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      if (got <= 0) return got;
    }
    const std::size_t n = std::min(size, buffer_.size() - offset_);
    std::copy_n(buffer_.data() + offset_, n, ptr);
    offset_ += n;
    if (in_head_) note_head_bytes(ptr, n);
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t sent = 0;
    do {
      sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address_of(sock_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address_of(sock_, false, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  std::chrono::milliseconds read_wait() const {
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(read_limit_);
    return in_head_ ? std::min(limit, until(head_deadline_)) : limit;
  }

  // The head ends at its first empty line.
  void note_head_bytes(const char* bytes, std::size_t n) {
    static constexpr char END[] = "\r\n\r\n";
    for (std::size_t i = 0; i < n && in_head_; ++i) {
      tail_ = bytes[i] == END[tail_] ? tail_ + 1 : (bytes[i] == '\r' ? 1 : 0);
      if (tail_ == 4) in_head_ = false;
    }
  }

  socket_t sock_;
  std::chrono::seconds read_limit_, write_limit_;
  std::string buffer_;
  std::size_t offset_ = 0;
  bool in_head_ = false;
  Clock::time_point head_deadline_{};
  std::size_t tail_ = 0;  // how much of "\r\n\r\n" the last head bytes matched
};

}  // namespace

void close_after_answer() { closing_after_answer = true; }

void note_answer_size(std::size_t bytes) {
  if (bytes >= LARGE_ANSWER_BYTES) answered_large = true;
}

void bound_worker_memory() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 4);
  // A fixed threshold: blocks from here up are mapped and unmapped on their
  // own, where the library would otherwise raise it and keep them in its heaps.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(LARGE_ANSWER_BYTES));
#endif
}

void ConnectionServer::widen_backlog() { ::listen(svr_sock_, SOMAXCONN); }

bool ConnectionServer::process_and_close_socket(socket_t sock) {
  BufferedSocket stream(sock, std::chrono::seconds(read_timeout_sec_), std::chrono::seconds(write_timeout_sec_));
  std::string address;
  int port = 0;
  stream.get_remote_ip_and_port(address, port);
  WaitingConnections& waiting = waiting_connections();

  bool served = true;
  for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
    waiting.enter(address, sock, waiting_per_address_);
    const bool ready = stream.has_buffered() || wait_for(sock, POLLIN, std::chrono::seconds(keep_alive_timeout_sec_));
    bool connection_closed = false;
    if (ready) {
      stream.begin_head(Clock::now() + REQUEST_HEAD_DEADLINE);
      // The head is read under the deadline; the wait ends once it is complete.
      served = process_request(stream, left == 1, connection_closed, [&](httplib::Request&) {
        waiting.leave(address, sock);
      });
    }
    waiting.leave(address, sock);
    // The answer and what built it are freed by now.
    if (std::exchange(answered_large, false)) give_back_freed_memory();
    if (std::exchange(closing_after_answer, false)) {
      drain_after_answer(sock);
      break;
    }
    // A head never finished (cut off by its deadline) leaves nothing to read the next request from.
    if (stream.in_head()) break;
    if (!ready || !served || connection_closed) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace quilby
