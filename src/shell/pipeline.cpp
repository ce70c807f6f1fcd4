/*
 * Carries a request from its head to a finished answer. run_pipeline matches the route, decodes
 * the session, checks the head, parses the body, takes the database lock for a writing request,
 * checks the head again, runs the handler, calls the persist hook for a writing request and adds
 * the headers. refusal_before_body does the head checks alone, without the lock. The steps share a
 * RequestContext: its may_write flag decides whether persist runs, and db_lock_held whether
 * CleanUp unlocks. A handler can set both through begin_writing_part.
 */
#include "shell/pipeline.h"

#include <SQLiteCpp/Exception.h>

#include <algorithm>
#include <typeinfo>

#include "base/refusal.h"
#include "base/text.h"
#include "shell/db_lock.h"
#include "shell/log.h"
#include "shell/pipeline_hooks.h"
#include "shell/request_context.h"
#include "shell/session_cookie.h"

namespace quilby {

namespace {

// These take the lock themselves; "import_parse" and "upload_attachment"
// through begin_writing_part, and the e-mail routes so too, after the mail
// server has been talked to.
const std::set<std::string> SELF_LOCKING = {"unlock",       "create_db",     "lock",          "closing",
                                             "shutdown_app", "import_parse",  "upload_attachment",
                                             "email_test",   "email_invoice", "email_statement"};
// Compared with hosts already lower-cased and stripped of brackets, hence "::1" without them.
const std::set<std::string> LOOPBACK_HOSTS = {"127.0.0.1", "localhost", "::1"};

bool is_write_method(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

std::string strip_brackets(std::string host) {
  while (!host.empty() && (host.front() == '[' || host.front() == ']')) host.erase(host.begin());
  while (!host.empty() && (host.back() == '[' || host.back() == ']')) host.pop_back();
  return host;
}

// The host as the client sent it, without its port, brackets or case.
std::string request_host(const Request& request) {
  std::string host = request.header("host");
  // The last colon starts the port: "[::1]:8080" is cut to "[::1]", and the brackets then come off
  // to give "::1".
  if (auto colon = host.rfind(':'); colon != std::string::npos) host = host.substr(0, colon);
  return ascii_lower(strip_brackets(host));
}

// The host name of an Origin or Referer URL, "" when it has none.
std::string url_host(const std::string& url) {
  auto scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  std::string rest = url.substr(scheme + 3);
  // The path, query and fragment go first, so that an @ or a colon in them is not taken for part
  // of the host.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  // Drops a user name and password: "user:pw@localhost:80" leaves "localhost:80".
  if (auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
  std::string host;
  if (!rest.empty() && rest.front() == '[') {
    // In "[::1]:80" the closing bracket is at 4, so 3 characters from position 1 give "::1". The
    // colons inside an IPv6 address rule out the cut at the first colon used below.
    host = rest.substr(1, rest.find(']') - 1);
  } else {
    host = rest.substr(0, rest.find(':'));
  }
  return ascii_lower(host);
}

std::optional<Answer> require_unlock(const std::string& endpoint, RequestContext& context) {
  // An unmatched path has an empty endpoint, which is not in the set, so without an unlocked
  // company it is redirected rather than answered with 404.
  if (PUBLIC_ENDPOINTS().count(endpoint)) return std::nullopt;
  auto& hooks = pipeline_hooks();
  Session& session = context.session;
  // Must come before the next test, which dereferences active_id.
  if (!hooks.company_unlocked() || !session.active_id) return Answer::redirect("/select");
  // A session from an earlier unlock, or for a company other than the active one, no longer
  // counts, even though some company is open now.
  if (session.unlock_gen != hooks.unlock_generation() || *session.active_id != hooks.active_company_id()) {
    session.clear();
    return Answer::redirect("/select");
  }
  return std::nullopt;
}

// The refusals a request's head decides: a foreign host or origin, or the unlock gate.
std::optional<Answer> head_refusal(const Request& request, RequestContext& context) {
  // The origin check runs first, so a foreign request is turned away before the gate can clear its
  // session.
  if (std::string refusal = cross_origin_refusal(request); !refusal.empty()) return Answer::text(refusal, 403);
  return require_unlock(request.endpoint, context);
}

void finish_answer(Answer& answer, const Request& request, const RequestContext& context) {
  apply_standard_headers(answer, request.endpoint == "help_site");
  if (context.session.changed) answer.set_header("Set-Cookie", session_set_cookie(context.session));
}

// Must run before the head checks and the handler, which rely on the endpoint, the parameters and
// the session filled in here. The context keeps a pointer to the request, so the request has to
// outlive it.
Router::Match route_request(const Router& router, Request& request, RequestContext& context) {
  context.request = &request;
  context.session = decode_session(cookie_value(request.header("cookie"), SESSION_COOKIE));
  Router::Match match = router.match(request.method, request.path);
  request.endpoint = match.route ? match.route->endpoint : "";
  request.params = match.params;
  return match;
}

// Turns what a handler throws into an answer, so the persist and header steps still follow.
// SQLite::Exception is itself a std::exception, so its catch must stay ahead of the general one.
Answer run_handler(const Route& route, Request& request) {
  try {
    return route.handler(request);
  } catch (const Refusal& refusal) {
    Answer answer = Answer::error(request.path, refusal.status(), refusal.what());
    // The code is added only where the error went out as JSON; a path outside /api/ keeps its
    // plain text.
    if (!refusal.code().empty() && answer.content_type == "application/json") {
      answer = Answer::json(Json{{"error", refusal.what()}, {"code", refusal.code()}}, refusal.status());
    }
    return answer;
  } catch (const SQLite::Exception& error) {
    // The marker in the database error's text tells a write to closed books, answered with 409,
    // from a real failure, which is logged as an error and answered with 500.
    if (std::string(error.what()).find("CLOSED_BOOKS") != std::string::npos) {
      log()->info("Refused a write to closed books ({} {})", request.method, request.path);
      return Answer::error(request.path, 409, closed_books_message());
    }
    log()->error("Unhandled error on {} {}\n{}: {}", request.method, request.path, typeid(error).name(), error.what());
    return Answer::error(request.path, 500, INTERNAL_ERROR_MESSAGE);
  } catch (const std::exception& error) {
    log()->error("Unhandled error on {} {}\n{}: {}", request.method, request.path, typeid(error).name(), error.what());
    return Answer::error(request.path, 500, INTERNAL_ERROR_MESSAGE);
  }
}

// Releases what the before-steps took, whatever happened in between.
class CleanUp {
 public:
  explicit CleanUp(RequestContext& context) : context_(context) {}
  // Each step catches its own exceptions: one leaving a destructor would end the process, and a
  // failed preimage drop must not keep the lock from being released. The preimage is dropped while
  // the lock is still held.
  ~CleanUp() {
    try {
      pipeline_hooks().drop_preimage(context_);
    } catch (const std::exception& error) {
      log()->error("Dropping the preimage failed: {}", error.what());
    }
    if (context_.db_lock_held) {
      context_.db_lock_held = false;
      try {
        DB_LOCK().unlock();
      } catch (const std::exception& error) {
        log()->critical("Request lock release failed\n{}", error.what());
      }
    }
  }
  CleanUp(const CleanUp&) = delete;
  CleanUp& operator=(const CleanUp&) = delete;

 private:
  RequestContext& context_;
};

}  // namespace

std::string closed_books_message() {
  std::optional<std::string> through;
  // If the date cannot be read, the sentence falls back to "the closing date" instead of failing
  // while an error is being answered.
  try {
    through = pipeline_hooks().closed_through();
  } catch (const std::exception&) {
  }
  return "The books are closed through " + through.value_or("the closing date") +
         ", so this entry cannot be added, changed or deleted. If it really has to change, move the closing "
         "date back in Company & Segments first — and remember the return you filed was based on the "
         "figures as they are now.";
}

const std::set<std::string>& PUBLIC_ENDPOINTS() {
  static const std::set<std::string> endpoints = {
      "select", "unlock", "create_db", "lock", "sample_company", "sample_progress", "ping", "closing", "shutdown_app",
      "update_status", "update_settings", "update_skip", "app_version", "help_site", "web_manifest", "static"};
  return endpoints;
}

bool request_may_write(const std::string& method, const std::string& endpoint) {
  // Self-locking endpoints do not count as writing here, so run_pipeline neither locks for them
  // nor persists unless begin_writing_part is called.
  return is_write_method(method) && !SELF_LOCKING.count(endpoint);
}

void begin_writing_part() {
  RequestContext* context = current_request();
  // Does nothing outside a request or when the lock is already held. The mutex is re-entrant, so a
  // second lock would succeed, but CleanUp unlocks only once.
  if (!context || context->db_lock_held) return;
  DB_LOCK().lock();
  context->db_lock_held = true;
  context->may_write = true;
}

std::string cross_origin_refusal(const Request& request) {
  if (!is_write_method(request.method)) return {};
  std::string host = request_host(request);
  if (!LOOPBACK_HOSTS.count(host)) return "Invalid Host header.";
  std::string origin = request.header("origin");
  if (origin.empty()) origin = request.header("referer");
  if (origin.empty() || origin == "null") return {};
  std::string origin_host = url_host(origin);
  // Ports are not compared, and the loopback names count as equal: a page on localhost may post to
  // 127.0.0.1.
  if (!origin_host.empty() && !LOOPBACK_HOSTS.count(origin_host) && origin_host != host) {
    return "Cross-origin request blocked.";
  }
  return {};
}

void apply_standard_headers(Answer& answer, bool help_site) {
  // A handler may only narrow the policy (a stored file gets a stricter one).
  if (answer.header("Content-Security-Policy").empty()) answer.set_header("Content-Security-Policy",
                    std::string("default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' "
                                "'unsafe-inline'; img-src 'self' data:; font-src 'self'; connect-src 'self'; "
                                "object-src 'none'; base-uri 'none'; ") +
                        (help_site ? "frame-ancestors 'self'; " : "frame-ancestors 'none'; ") + "form-action 'self'");
  answer.set_header("X-Content-Type-Options", "nosniff");
  answer.set_header("X-Frame-Options", help_site ? "SAMEORIGIN" : "DENY");
  answer.set_header("Referrer-Policy", "same-origin");
  answer.set_header("Cache-Control", "no-store, no-cache, must-revalidate, max-age=0");
  answer.set_header("Pragma", "no-cache");
  answer.set_header("Expires", "0");
}

// Uses a context of its own and fills in the endpoint and parameters of the head it is given. A
// refusal gets the standard headers, and the cookie if the gate changed the session.
std::optional<Answer> refusal_before_body(const Router& router, Request& head) {
  RequestContext context;
  route_request(router, head, context);
  std::optional<Answer> answer = head_refusal(head, context);
  if (answer) finish_answer(*answer, head, context);
  return answer;
}

Answer run_pipeline(const Router& router, Request& request) {
  RequestContext context;
  const Router::Match match = route_request(router, request, context);
  RequestScope scope(context);
  context.may_write = request_may_write(request.method, request.endpoint);

  // The body is parsed before the database lock is taken, so that reading a
  // large one never keeps other requests waiting, and only for a request
  // whose head passes: a foreign or locked-out sender costs no parse. A body
  // that cannot be parsed safely is refused before anything else.
  std::optional<Answer> unreadable = head_refusal(request, context);
  if (!unreadable) {
    try {
      request.body_json();
    } catch (const Refusal& refusal) {
      unreadable = Answer::error(request.path, refusal.status(), refusal.what());
      // With the flag off, a request whose body was refused neither takes the lock nor reaches
      // persist.
      context.may_write = false;
    }
  }

  // Made before the lock is taken, so every way out releases it. Being declared after the scope,
  // it is destroyed first, while the request is still the current one.
  CleanUp clean_up(context);
  if (context.may_write) {
    DB_LOCK().lock();
    context.db_lock_held = true;
  }

  // The head is checked again below because another request may have locked or switched the
  // company while this one parsed its body or waited for the lock.
  Answer answer;
  if (unreadable) {
    answer = std::move(*unreadable);
  } else if (auto refused = head_refusal(request, context)) {
    answer = std::move(*refused);
  } else if (!match.route) {
    // A path known under another method gives 405, an unknown one 404.
    answer = Answer::error(request.path, match.path_known ? 405 : 404,
                           match.path_known ? "Method not allowed." : "Not found.");
  } else {
    answer = run_handler(*match.route, request);
  }

  // The flag is read again here because the handler may have set it through begin_writing_part.
  // Persist runs with the lock still held, and if it throws, the handler's answer gives way to a
  // 500, so a failed save is not reported as a success.
  if (context.may_write) {
    try {
      if (auto replacement = pipeline_hooks().persist(context, answer)) answer = std::move(*replacement);
    } catch (const std::exception& error) {
      log()->critical("Saving the company failed on {} {}\n{}", request.method, request.path, error.what());
      answer = Answer::error(request.path, 500, INTERNAL_ERROR_MESSAGE);
    }
  }
  // Headers go on last, so an answer replaced by the persist step has them too.
  finish_answer(answer, request, context);
  return answer;
}

}  // namespace quilby
