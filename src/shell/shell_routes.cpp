/*
 * Answers the requests for the application's own shell and registers their routes. Each handler
 * builds a complete Answer from a page template, a small JSON object or a file below share_dir().
 * Registration ties a handler to a pattern, and the part captured as "path" reaches the help and
 * static handlers through request.param.
 */
#include "shell/shell_routes.h"

#include "shell/help_site.h"
#include "shell/pages.h"
#include "shell/pipeline_hooks.h"
#include "shell/served_files.h"
#include "shell/version.h"

namespace quilby {

namespace {

Answer app_page(Request&) { return render_page("index.html", Json{{"app_version", APP_VERSION}}); }

// The schema version is asked of the pipeline hooks on each request.
Answer app_version(Request&) {
  return Answer::json(Json{{"app", APP_VERSION}, {"schema", pipeline_hooks().schema_version()}, {"runtime", RUNTIME_VERSION}});
}

Answer web_manifest(Request&) {
  auto icon = [](const char* src, const char* sizes, const char* purpose) {
    return Json{{"src", src}, {"sizes", sizes}, {"type", "image/png"}, {"purpose", purpose}};
  };
  Json manifest = {
      {"name", "Quilby"},
      {"short_name", "Quilby"},
      {"description", "Local-first double-entry bookkeeping. Your books stay on your computer."},
      {"start_url", "/"},
      {"scope", "/"},
      {"display", "standalone"},
      {"background_color", "#ffffff"},
      {"theme_color", "#166534"},
      {"icons", Json::array({icon("/static/icon-192.png", "192x192", "any"), icon("/static/icon-512.png", "512x512", "any"),
                             icon("/static/icon-512-maskable.png", "512x512", "maskable")})},
  };
  Answer answer = Answer::json(manifest);
  // The manifest has its own media type, so the one set by Answer::json is replaced.
  answer.content_type = "application/manifest+json";
  return answer;
}

Answer help_site(Request& request) {
  // The folder is chosen on the first help request and kept for the life of the process;
  // initialisation of a function-local static is thread-safe.
  static const std::filesystem::path help_dir = choose_help_dir({share_dir() / "help"});
  return serve_help(help_dir, request.param("path"));
}

Answer static_file(Request& request) {
  auto file = resolve_inside(share_dir() / "static", request.param("path"));
  // A refused path, a missing file and a folder all get the same 404, so the answer does not tell
  // them apart.
  if (!file || !std::filesystem::is_regular_file(*file)) return Answer::text("Not found.", 404);
  auto content = read_file(*file);
  if (!content) return Answer::text("Not found.", 404);
  Answer answer;
  answer.body = std::move(*content);
  answer.content_type = content_type_for(*file);
  return answer;
}

}  // namespace

void register_shell_routes(Router& r) {
  // No access is given here, so the default Private applies and the page passes the unlock gate;
  // the routes below opt out of it.
  r.get("/",                      "index",        app_page);
  r.get("/api/version",           "app_version",  app_version,  Access::Public);
  r.get("/manifest.webmanifest",  "web_manifest", web_manifest, Access::Public);
  r.get("/help/",                 "help_site",    help_site,    Access::Public);
  r.get("/help/<path:path>",      "help_site",    help_site,    Access::Public);
  r.get("/static/<path:path>",    "static",       static_file,  Access::Public);
}

}  // namespace quilby
