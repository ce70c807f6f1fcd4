/*
 * Renders the picker, unlock and create pages from the company registry and turns their form posts
 * into an opened company. Both posts end in an OpenOutcome: on success the session is bound to its
 * company id and generation and the browser goes to "/", on failure the same page is rendered
 * again with the error. Locking runs the other way, clearing the session only once lock_all has
 * succeeded.
 */
#include "vault/company_pages.h"

#include <mutex>

#include "books/schema.h"
#include "shell/db_lock.h"
#include "shell/pages.h"
#include "shell/request_context.h"
#include "vault/get_db.h"
#include "vault/lock.h"
#include "vault/open_company.h"
#include "vault/persist.h"
#include "vault/registry.h"

namespace quilby {
namespace {

constexpr const char* LOCK_FAILED_MESSAGE =
    "Could not save the encrypted database — the database remains unlocked so no data is lost. Check disk "
    "space/permissions and see the log, then try again.";

// Setup mode covers any state but "encrypted", so a "plaintext" company gets the set-a-password
// form just as a new one does. The "error" key is left out when there is no error, so the template
// must cope with its absence.
Json unlock_values(const Json& company, const Request& request, const std::string& error) {
  Json values = {{"name", company.value("name", "")},
                 {"cid", company.value("id", "")},
                 {"setup_mode", db_state(company) != "encrypted"},
                 {"sample", request.query_value("sample").value_or("") == "1"}};
  if (!error.empty()) values["error"] = error;
  return values;
}

// Binds this browser to the company just opened and goes to the application.
Answer enter(const OpenOutcome& outcome) {
  // Without a current request nothing is bound, yet the redirect is still returned.
  if (RequestContext* context = current_request()) context->session.bind(outcome.company_id, outcome.generation);
  return Answer::redirect("/");
}

// What the picker says beside a company's name.
std::string state_label(const std::string& state) {
  if (state == "encrypted") return "Locked";
  if (state == "plaintext") return "Not encrypted yet — set a password";
  // Any state other than the two above ends here, including one added later.
  return "New — set a password";
}

// A missing field and an empty one look the same to callers: both give "".
std::string field(const Request& request, const std::string& name) {
  return request.form_value(name).value_or("");
}

}  // namespace

Answer select_page(Request&) {
  Json databases = Json::array();
  for (const Json& company : load_companies()) {
    // Read once per company, so that the state and its label in a row cannot disagree.
    const std::string state = db_state(company);
    databases.push_back({{"id", company.value("id", "")},
                         {"name", company.value("name", "")},
                         {"state", state},
                         {"state_label", state_label(state)}});
  }
  return render_page("select.html", {{"databases", databases}, {"crypto_ok", crypto_ok()}});
}

Answer unlock_page(Request& request) {
  const std::optional<Json> company = company_by_id(request.param("cid"));
  if (!company) return Answer::redirect("/select");
  return render_page("unlock.html", unlock_values(*company, request, ""));
}

Answer unlock(Request& request) {
  const std::optional<Json> company = company_by_id(request.param("cid"));
  if (!company) return Answer::redirect("/select");
  // One call serves both modes of the page; a form without a "confirm" field passes "" for it.
  const OpenOutcome outcome = unlock_company(*company, field(request, "password"), field(request, "confirm"));
  if (outcome.ok()) return enter(outcome);
  // Read again: a failed setup may have changed the company's state.
  return render_page("unlock.html", unlock_values(company_by_id(company->value("id", "")).value_or(*company),
                                                  request, outcome.error));
}

Answer create_page(Request&) { return render_page("create.html", Json::object()); }

// The starting chart chosen on the create page: "rental", or the default one.
void use_starting_chart(const std::string& chart) {
  if (chart != "rental") return;
  std::lock_guard lock(DB_LOCK());
  // The lock is held over both the change and the save, so no other holder of DB_LOCK comes
  // between them. Nothing is saved when use_rental_chart returns false.
  if (get_db([](SQLite::Database& db) { return use_rental_chart(db); })) persist_active();
}

Answer create_db(Request& request) {
  const std::string name = field(request, "name");
  const std::string chart = field(request, "chart");
  const OpenOutcome outcome = create_company(name, field(request, "password"), field(request, "confirm"));
  if (!outcome.ok()) {
    // The name and chart choice are handed back to the form; the passwords are not, and must be
    // typed again.
    return render_page("create.html", {{"error", outcome.error}, {"name", name}, {"rental", chart == "rental"}});
  }
  // The session is bound before the chart step, whose calls name no company. If that step throws,
  // the company has already been created.
  Answer answer = enter(outcome);
  use_starting_chart(chart);
  return answer;
}

Answer lock(Request&) {
  // Cleared first, so that a path found below belongs to this attempt and not to an earlier one.
  forget_lock_error();
  if (!lock_all()) {
    if (const auto path = last_lock_error()) {
      return Answer::text("Locked the key but could NOT delete the decrypted working file:\n    " + path->string() +
                              "\nThe database remains unlocked. Close anything using that file, then lock again. If "
                              "it persists, delete that file manually.",
                          500);
    }
    // No path was recorded, so the failure is reported as one of saving rather than of deleting
    // the working file. Both failures answer 500 and leave the session bound.
    return Answer::text(LOCK_FAILED_MESSAGE, 500);
  }
  if (RequestContext* context = current_request()) context->session.clear();
  return Answer::redirect("/select");
}

}  // namespace quilby
