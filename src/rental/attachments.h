#pragma once
// Receipts and other files attached to entries and rental records: what an
// upload must be, the rows and their audit, listings and counts. The files
// themselves are the vault's (attachment_store). Database functions take the
// working connection under DB_LOCK, inside the caller's transaction.

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace quilby {

inline constexpr std::int64_t MAX_ATTACHMENT_BYTES = 10'485'760;

// An upload as checked at the edge, before anything is written.
struct AttachmentUpload {
  std::string entity_type;
  std::int64_t entity_id = 0;
  std::string filename;  // the last path component, made safe to show and send
  std::string mime;      // from the suffix, never from the browser
  std::string notes;
};

// The upload's fields in the order they are checked; throws the 400 of the
// first that fails. `file_name` is nullopt when no file part was sent.
AttachmentUpload check_attachment_upload(const std::optional<std::string>& file_name, std::size_t file_bytes,
                                         const std::optional<std::string>& entity_type,
                                         const std::optional<std::string>& entity_id,
                                         const std::optional<std::string>& notes);

// The row and its audit; the file is already on disk under `stored_name`.
std::int64_t insert_attachment(SQLite::Database& db, const AttachmentUpload& upload, std::int64_t bytes,
                               const std::string& sha256, const std::string& stored_name);

// Every attachment of one entity, ordered by id.
Json list_attachments(SQLite::Database& db, const std::string& entity_type, std::int64_t entity_id);

// entity id (as text) -> number of attachments, for the entities that have any.
Json count_attachments(SQLite::Database& db, const std::string& entity_type, const std::vector<std::int64_t>& ids);

// "3,,7" -> {3, 7}; throws 400 "Invalid ids." for an item that is no whole number.
std::vector<std::int64_t> parse_attachment_ids(const std::string& text);

struct StoredAttachment {
  std::string filename, mime, sha256, stored_name;
};

// Throws 404 "That receipt is not on file." when there is no such row.
StoredAttachment find_attachment(SQLite::Database& db, std::int64_t id);

// Deletes the row with its audit; returns what it named, for the file's removal.
StoredAttachment delete_attachment(SQLite::Database& db, std::int64_t id);

// `inline` with a file name any browser reads and no header can be forged
// through: an ASCII fallback and the exact name as RFC 6266 / 5987 UTF-8.
std::string inline_disposition(const std::string& filename);

}  // namespace quilby
