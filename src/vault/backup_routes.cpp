/*
 * Connects the backup, restore, password and reset operations to their URLs and supplies the hook
 * through which other code takes a copy. The handlers only unpack the request and shape the
 * answer; the rules live in the functions they call, whose refusals pass through unchanged.
 */
#include <exception>
#include <optional>
#include <string>

#include "base/json_fields.h"
#include "base/refusal.h"
#include "vault/backup_archive_routes.h"
#include "vault/backup_setup.h"
#include "vault/backups.h"
#include "vault/change_password.h"
#include "vault/reset_database.h"
#include "vault/restore.h"
#include "vault/session_binding.h"
#include "vault/unlock.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

// A member that is absent reads as "", one that is not text as nothing.
std::optional<std::string> text_field(const Json& body, const char* name) {
  const auto it = body.find(name);
  if (it == body.end()) return std::string();
  // A JSON null is not text either. For a restore, {} therefore passes on an empty name, while
  // {"file": null} is refused by the handler.
  if (!it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

Answer show_backups(Request&) {
  // Binds inside the handler, unlike the other routes here, which are wrapped when registered.
  return Answer::json(run_with_db_binding([] { return list_backups(working_db_path()); }));
}

Answer restore_from_backup(Request& request) {
  const std::optional<std::string> file = text_field(request.json(), "file");
  if (!file) throw bad_request("Invalid backup selection.");
  return Answer::success({{"file", restore_backup(*file)}});
}

Answer set_new_password(Request& request) {
  const Json body = request.json();
  // Fields that are not text are passed on as nothing; change_password refuses them in its own
  // order, with the same sentences as wrong values.
  change_password(PasswordChange{text_field(body, "current"), text_field(body, "new"), text_field(body, "confirm")});
  return Answer::success();
}

Answer reset_company(Request&) {
  try {
    return Answer::success({{"company", reset_database()}});
  } catch (const Refusal&) {
    // Keeps a refusal's own status; other exceptions become a 500 below.
    throw;
  } catch (const std::exception& error) {
    throw Refusal(500, error.what());
  }
}

}  // namespace

void register_backup_routes(Router& r) {
  r.get ("/api/backups",         "list_backups",    show_backups);
  r.post("/api/restore",         "restore_backup",  with_db_binding(restore_from_backup));
  r.post("/api/change-password", "change_password", with_db_binding(set_new_password));
  r.post("/api/reset-database",  "reset_database",  with_db_binding(reset_company));
  register_backup_archive_routes(r);
}

void install_backup_hooks() {
  install_backup_maker([](const std::filesystem::path& db_path, const std::string& tag, const ReadOnlyFile* source) {
    // A null source means copying the container as it is on disk now.
    return source ? backup_enc(db_path, tag, *source) : backup_enc(db_path, tag);
  });
}

}  // namespace quilby
