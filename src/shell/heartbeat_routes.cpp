/*
 * Answers the browser's ping and closing notices and carries out the explicit Quit. Quit locks an
 * unlocked company within the request, so a failure can be told to the user while the server keeps
 * running; after that a detached thread waits briefly and calls do_shutdown, which runs lock_all
 * again before exiting.
 */
#include "shell/heartbeat_routes.h"

#include <chrono>
#include <thread>

#include "shell/heartbeat.h"
#include "shell/pipeline_hooks.h"

namespace quilby {

namespace {

constexpr auto QUIT_DELAY = std::chrono::milliseconds(400);

Answer no_content() {
  Answer a;
  a.status = 204;
  // A 204 has no body, so the default content type is removed.
  a.content_type.clear();
  return a;
}

Answer ping(Request&) {
  heartbeat().ping();
  return no_content();
}

Answer closing(Request&) {
  heartbeat().closing();
  return no_content();
}

Answer shutdown_app(Request&) {
  auto& hooks = pipeline_hooks();
  if (hooks.company_unlocked()) {
    hooks.forget_lock_error();
    LockOutcome outcome = hooks.lock_all();
    // Both failures have ok false, so the stuck file must be tested first or the general message
    // below would hide it.
    if (!outcome.ok && !outcome.stuck_file.empty()) {
      return Answer::json(Json{{"error", "Quit aborted: locked the key but could not delete the decrypted file " +
                                             outcome.stuck_file +
                                             ". Your data is still open — close anything using that file and try again."}},
                          500);
    }
    if (!outcome.ok) {
      return Answer::json(Json{{"error", "Quit aborted: the encrypted database could not be saved (disk full or "
                                         "permissions?). Your data is still open in memory — fix the problem and try "
                                         "again."}},
                          500);
    }
  }
  // The answer must reach the browser before the process ends.
  std::thread([] {
    std::this_thread::sleep_for(QUIT_DELAY);
    heartbeat().do_shutdown("quit button");
  }).detach();
  return Answer::json(Json{{"shutdown", true}});
}

}  // namespace

void register_heartbeat_routes(Router& r) {
  r.get("/api/ping",      "ping",         ping,         Access::Public);
  r.post("/api/closing",  "closing",      closing,      Access::Public);
  r.post("/api/shutdown", "shutdown_app", shutdown_app, Access::Public);
}

}  // namespace quilby
