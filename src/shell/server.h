// The HTTP server on 127.0.0.1: a pool of worker threads that hands every
// request to the pipeline. The only place that knows the HTTP library.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/router.h"

namespace quilby {

// Each open connection holds a worker while it is read or kept alive, so the
// pool is sized for the browser's connections plus any idle or slow ones a
// local program may leave open.
inline constexpr int SERVER_THREADS = 64;
inline constexpr int READ_TIMEOUT_SECONDS = 2;
inline constexpr int KEEP_ALIVE_MAX_REQUESTS = 1000;

class Server {
 public:
  explicit Server(const Router& router);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port); false with the reason when it cannot.
  bool bind(int port, std::string& error);
  int port() const;
  // Serves on the calling thread until stop().
  void serve();
  void stop();
  bool running() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quilby
