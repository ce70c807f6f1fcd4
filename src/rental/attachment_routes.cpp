#include "rental/attachment_routes.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "io/import_fingerprint.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "rental/attachments.h"
#include "shell/pipeline.h"
#include "base/refusal.h"
#include "shell/request_context.h"
#include "vault/attachment_key.h"
#include "vault/attachment_store.h"
#include "vault/get_db.h"
#include "vault/working_db.h"

namespace quilby {

namespace {

namespace fs = std::filesystem;

// No uploaded file may run script or be taken for another type, even if it
// is opened on its own.
constexpr char FILE_POLICY[] =
    "default-src 'none'; img-src 'self' data:; style-src 'unsafe-inline'; object-src 'self'; "
    "frame-ancestors 'self'; base-uri 'none'; form-action 'none'";

struct Storage {
  std::optional<Key> key;
  fs::path folder;
  Salt salt{};
};

Storage storage_of(SQLite::Database& db) {
  return {find_attachment_key(db), attachments_folder(working_db_path()), db_salt()};
}

bool same_key(const std::optional<Key>& a, const std::optional<Key>& b) {
  return a && b && std::ranges::equal(a->bytes(), b->bytes());
}

// The file is encrypted and written without the database lock; only the row
// insert takes it, so a large upload on a slow disk keeps nobody waiting.
// The first receipt of a company draws its key, and writes under the lock.
Answer upload_attachment(Request& request) {
  const UploadedFile* file = request.file("file");
  const AttachmentUpload upload =
      check_attachment_upload(file ? std::optional(file->filename) : std::nullopt, file ? file->content.size() : 0,
                              request.form_value("entity_type"), request.form_value("entity_id"),
                              request.form_value("notes"));
  Storage storage = get_db(storage_of);
  if (!storage.key) {
    begin_writing_part();
    storage = get_db([](SQLite::Database& db) {
      Storage drawn = storage_of(db);
      drawn.key = attachment_key(db);
      return drawn;
    });
  }
  const std::string stored_name = new_stored_name();
  const ByteView plaintext(reinterpret_cast<const std::uint8_t*>(file->content.data()), file->content.size());
  store_attachment(storage.folder, stored_name, plaintext, *storage.key, storage.salt);
  const std::string digest = sha256_hex(file->content);

  begin_writing_part();
  try {
    const std::int64_t id = get_db([&](SQLite::Database& db) {
      const Storage now = storage_of(db);
      if (!same_key(now.key, storage.key) || now.folder != storage.folder) {
        throw conflict("The books changed while the file was being stored. Nothing was attached; try again.");
      }
      return insert_attachment(db, upload, static_cast<std::int64_t>(file->content.size()), digest, stored_name);
    });
    // The file takes its name only once its row is stored; a crash before
    // that leaves a pending file, which the next unlock finishes or removes.
    if (RequestContext* context = current_request()) {
      context->after_persist.push_back([folder = storage.folder, stored_name] { commit_attachment(folder, stored_name); });
      context->undo_outside_db.push_back([folder = storage.folder, stored_name] { remove_attachment(folder, stored_name); });
    }
    return Answer::success({{"id", id}, {"filename", upload.filename}, {"bytes", file->content.size()}});
  } catch (...) {
    remove_attachment(storage.folder, stored_name);
    throw;
  }
}

Answer list_attachment_rows(Request& request) {
  const std::string entity_type = request.query_value("entity_type").value_or("transaction");
  if (const auto ids = request.query_value("ids")) {
    const std::vector<std::int64_t> wanted = parse_attachment_ids(*ids);
    return Answer::json({{"counts", get_db([&](SQLite::Database& db) {
                            return count_attachments(db, entity_type, wanted);
                          })}});
  }
  const std::optional<std::int64_t> entity_id = parse_whole_number(request.query_value("entity_id").value_or(""));
  if (!entity_id) throw bad_request("Which entry?");
  return Answer::json({{"attachments", get_db([&](SQLite::Database& db) {
                          return list_attachments(db, entity_type, *entity_id);
                        })}});
}

// The file is read and decrypted after the database scope.
Answer attachment_file(Request& request) {
  const std::int64_t id = request.int_param("id");
  struct Found {
    StoredAttachment row;
    Storage storage;
  };
  const Found found = get_db([&](SQLite::Database& db) { return Found{find_attachment(db, id), storage_of(db)}; });
  OpenedAttachment opened;
  if (found.storage.key) opened = open_attachment(found.storage.folder, found.row.stored_name, *found.storage.key);
  else if (is_stored_name(found.row.stored_name) && fs::exists(found.storage.folder / found.row.stored_name)) {
    opened.state = AttachmentRead::not_authentic;
  }
  if (opened.state == AttachmentRead::missing) {
    throw Refusal(410, "The file is missing from the attachments folder. It was recorded, but the file itself is "
                       "not there — restore it from a backup.");
  }
  if (opened.state == AttachmentRead::not_authentic) {
    throw std::runtime_error("Attachment " + std::to_string(id) + " does not authenticate under the receipt key");
  }
  const std::string body(opened.plaintext.begin(), opened.plaintext.end());
  if (!found.row.sha256.empty() && sha256_hex(body) != found.row.sha256) {
    throw conflict("This file does not match what was filed — its checksum has changed. It has not been opened.");
  }
  Answer answer;
  answer.body = body;
  // Text is shown as text whatever it holds.
  answer.content_type = found.row.mime.starts_with("text/") ? found.row.mime + "; charset=utf-8" : found.row.mime;
  answer.set_header("Content-Disposition", inline_disposition(found.row.filename));
  answer.set_header("Content-Security-Policy", FILE_POLICY);
  return answer;
}

// The file goes only once the row's removal is stored: a failed save keeps both.
Answer remove_attachment_row(Request& request) {
  const std::int64_t id = request.int_param("id");
  struct Removed {
    StoredAttachment row;
    fs::path folder;
  };
  const Removed removed = get_db([&](SQLite::Database& db) {
    return Removed{delete_attachment(db, id), attachments_folder(working_db_path())};
  });
  if (RequestContext* context = current_request()) {
    context->after_persist.push_back([removed] { remove_attachment(removed.folder, removed.row.stored_name); });
  }
  return Answer::success();
}

}  // namespace

void register_attachment_routes(Router& r) {
  r.get("/api/attachments",                 "list_attachments",  list_attachment_rows);
  r.post("/api/attachments",                "upload_attachment", upload_attachment);
  r.get("/api/attachments/<int:id>/file",   "attachment_file",   attachment_file);
  r.del("/api/attachments/<int:id>",        "delete_attachment", remove_attachment_row);
}

}  // namespace quilby
