#include "shell/server.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "base/text.h"
#include "shell/connection.h"
#include "shell/log.h"
#include "shell/pipeline.h"

namespace quilby {

namespace {

void parse_urlencoded(const std::string& text, std::multimap<std::string, std::string>& out) {
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('&', pos);
    if (end == std::string::npos) end = text.size();
    std::string pair = text.substr(pos, end - pos);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      std::string key = pair.substr(0, eq);
      std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
      out.emplace(httplib::detail::decode_url(key, true), httplib::detail::decode_url(value, true));
    }
    pos = end + 1;
  }
}

Request to_request(const httplib::Request& in) {
  Request out;
  out.method = in.method;
  out.path = in.path;
  for (const auto& [name, value] : in.headers) out.headers[ascii_lower(name)] = value;
  if (auto q = in.target.find('?'); q != std::string::npos) parse_urlencoded(in.target.substr(q + 1), out.query);
  out.body = in.body;
  if (ascii_lower(in.get_header_value("Content-Type")).rfind("application/x-www-form-urlencoded", 0) == 0) {
    parse_urlencoded(in.body, out.form);
  }
  for (const auto& [field, part] : in.files) {
    if (part.filename.empty()) {
      out.form.emplace(field, part.content);
    } else {
      out.files.push_back({field, part.filename, part.content_type, part.content});
    }
  }
  return out;
}

std::string error_text(int status) {
  switch (status) {
    case 400: return "Bad request.";
    case 404: return "Not found.";
    case 405: return "Method not allowed.";
    default: return "The request could not be served.";
  }
}

void write_answer(const Answer& answer, httplib::Response& res) {
  note_answer_size(answer.body.size());
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) res.set_header(name, value);
  if (answer.stream) {
    res.set_content_provider(static_cast<std::size_t>(answer.stream->size), answer.content_type,
                             [stream = answer.stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               std::vector<char> piece(std::min<std::size_t>(length, 256 * 1024));
                               try {
                                 const std::size_t n = stream->read(offset, piece);
                                 return n > 0 && sink.write(piece.data(), n);
                               } catch (const std::exception&) {
                                 return false;  // the connection is closed short of the announced length
                               }
                             });
    return;
  }
  if (!answer.more_body) {
    res.set_content(answer.body, answer.content_type);
    return;
  }
  auto first = std::make_shared<std::string>(answer.body);
  res.set_chunked_content_provider(
      answer.content_type, [first, more = answer.more_body](std::size_t, httplib::DataSink& sink) {
        std::string part;
        part.swap(*first);
        bool again = false;
        try {
          again = more(part);
        } catch (const std::exception& error) {
          log()->warn("A streamed answer was cut short: {}", error.what());
          return false;
        } catch (...) {
          log()->warn("A streamed answer was cut short");
          return false;
        }
        if (!part.empty() && !sink.write(part.data(), part.size())) return false;
        if (!again) sink.done();
        return true;
      });
}

void write_error(const httplib::Request& req, httplib::Response& res, int status) {
  Answer answer = Answer::error(req.path, status, error_text(status));
  apply_standard_headers(answer, false);
  write_answer(answer, res);
}

bool all_digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Framing that two readers of the request could understand differently: more
// than one Host or length, a length that is no number, or a length beside a
// chunked body.
bool ambiguous_framing(const httplib::Request& req) {
  if (req.get_header_value_count("Host") > 1) return true;
  const std::size_t lengths = req.get_header_value_count("Content-Length");
  if (lengths > 1) return true;
  if (lengths == 1 && !all_digits(req.get_header_value("Content-Length"))) return true;
  return lengths == 1 && req.has_header("Transfer-Encoding");
}

bool has_body_method(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

// Bodies from here on are worth refusing unread; a smaller one is read, so
// that a kept-alive connection stays in step. One past the limit is refused
// (413) by the library before it is read.
constexpr std::size_t LARGE_BODY_BYTES = 64 * 1024;

bool large_body(const httplib::Request& req) {
  if (req.has_header("Transfer-Encoding")) return true;
  const std::string length = req.get_header_value("Content-Length");
  if (length.empty() || length.size() > 12) return false;
  const std::size_t bytes = std::stoull(length);
  return bytes >= LARGE_BODY_BYTES && bytes <= MAX_BODY_BYTES;
}

}  // namespace

struct Server::Impl {
  // Half the workers at most wait on one address's idle or unfinished requests.
  ConnectionServer http{SERVER_THREADS / 2};
  int port = 0;
};

Server::Server(const Router& router) : impl_(std::make_unique<Impl>()) {
  auto& http = impl_->http;
  bound_worker_memory();
  http.new_task_queue = [] { return new httplib::ThreadPool(SERVER_THREADS); };
  http.set_payload_max_length(MAX_BODY_BYTES);
  // A client that stalls mid-request gives up its worker soon; one that
  // trickles bytes holds only one of many.
  http.set_read_timeout(READ_TIMEOUT_SECONDS, 0);
  http.set_keep_alive_max_count(KEEP_ALIVE_MAX_REQUESTS);
  http.set_pre_routing_handler([&router](const httplib::Request& req, httplib::Response& res) {
    if (ambiguous_framing(req)) {
      write_error(req, res, 400);
      return httplib::Server::HandlerResponse::Handled;
    }
    // A foreign or locked-out sender's large body is neither read nor parsed;
    // the connection closes, as the unread body would be taken for the next request.
    if (has_body_method(req.method) && large_body(req)) {
      Request head = to_request(req);
      if (std::optional<Answer> refused = refusal_before_body(router, head)) {
        refused->set_header("Connection", "close");
        close_after_answer();
        write_answer(*refused, res);
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    // A request with neither a length nor a chunked body has an empty body;
    // the library would otherwise wait for the connection to close.
    if (has_body_method(req.method) && !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
      const_cast<httplib::Request&>(req).headers.emplace("Content-Length", "0");
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Headers and body leave in separate writes; with Nagle's algorithm the body
  // of an answer on a kept-alive connection waits for the browser's delayed
  // acknowledgement (about 40 ms on Linux).
  http.set_tcp_nodelay(true);
  auto handle = [&router](const httplib::Request& req, httplib::Response& res) {
    Request request = to_request(req);
    write_answer(run_pipeline(router, request), res);
  };
  const std::string any = ".*";
  http.Get(any, handle);
  http.Post(any, handle);
  http.Put(any, handle);
  http.Patch(any, handle);
  http.Delete(any, handle);
  http.Options(any, handle);
  // Errors the library answers itself (an oversized body, a malformed
  // request) still get the JSON message and the standard headers.
  http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
    if (res.status == 413) {
      Answer answer = Answer::json(Json{{"error", TOO_LARGE_MESSAGE}}, 413);
      apply_standard_headers(answer, false);
      write_answer(answer, res);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (res.body.empty()) {
      write_error(req, res, res.status);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }));
}

Server::~Server() { stop(); }

bool Server::bind(int port, std::string& error) {
  // A configured port is not range-checked when read; the socket layer would wrap it.
  if (port < 0 || port > 65535) {
    error = "port " + std::to_string(port) + " is out of range";
    return false;
  }
  if (port == 0) {
    impl_->port = impl_->http.bind_to_any_port("127.0.0.1");
  } else if (impl_->http.bind_to_port("127.0.0.1", port)) {
    impl_->port = port;
  } else {
    impl_->port = -1;
  }
  if (impl_->port <= 0) {
    error = std::strerror(errno);
    return false;
  }
  impl_->http.widen_backlog();
  return true;
}

int Server::port() const { return impl_->port; }

void Server::serve() { impl_->http.listen_after_bind(); }

void Server::stop() {
  if (impl_->http.is_running()) impl_->http.stop();
}

bool Server::running() const { return impl_->http.is_running(); }

}  // namespace quilby
