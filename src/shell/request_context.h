// What lives for exactly one request: the browser session and the flags the
// working database sets while a writing request runs. One per worker thread,
// reachable through current_request() while the pipeline serves a request.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quilby {

struct Request;

struct Session {
  std::optional<std::string> active_id;
  std::optional<std::int64_t> unlock_gen;
  bool changed = false;

  void bind(const std::string& company_id, std::int64_t generation);
  void clear();
};

struct RequestContext {
  const Request* request = nullptr;
  Session session;
  bool may_write = false;
  bool db_lock_held = false;
  // Set by the working database: a write transaction committed, the snapshot
  // was written, and the file holding the image taken before the first write.
  bool db_mutated = false;
  bool persist_done = false;
  std::string preimage_path;
  // Put back what the request changed outside the database (the registry)
  // when its database changes are rolled back; run newest first.
  std::vector<std::function<void()>> undo_outside_db;
  // What may only happen once the request's changes are stored (removing a
  // file the deleted rows named); run after a successful persist.
  std::vector<std::function<void()>> after_persist;
};

// The context of the request this thread is serving, or null outside one.
RequestContext* current_request();

// Installs a context for the current thread for the life of the scope.
class RequestScope {
 public:
  explicit RequestScope(RequestContext& context);
  ~RequestScope();
  RequestScope(const RequestScope&) = delete;
  RequestScope& operator=(const RequestScope&) = delete;

 private:
  RequestContext* previous_;
};

}  // namespace quilby
