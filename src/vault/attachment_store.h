#pragma once
// Receipt files beside the books: each one a container under the company's
// receipt key in attachments/<stem>/ next to the company file, written to
// ".tmp", forced to storage and renamed. Encryption and file work only; the
// rows are the caller's. Safe from any thread: stored names are random.

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <string>

#include "vault/bytes.h"
#include "vault/key.h"

namespace quilby {

// attachments/<stem>/ beside `db_path` (the company file `<stem>.db`).
std::filesystem::path attachments_folder(const std::filesystem::path& db_path);

// 32 random lower-case hex characters and ".enc".
std::string new_stored_name();

// A stored name this program could have made: never a path.
bool is_stored_name(const std::string& name);

// Encrypts `plaintext` and stores it as pending: under `stored_name` with
// ".pending" appended, until commit_attachment once its row is stored.
// Throws std::system_error; nothing is left under any name on failure.
void store_attachment(const std::filesystem::path& folder, const std::string& stored_name, ByteView plaintext,
                      const Key& key, const Salt& salt);

// Gives a pending file its stored name. Throws std::system_error.
void commit_attachment(const std::filesystem::path& folder, const std::string& stored_name);

enum class AttachmentRead { ok, missing, not_authentic };

struct OpenedAttachment {
  AttachmentRead state = AttachmentRead::missing;
  Bytes plaintext;
};

// Reads and decrypts a stored file (or its pending form, when a crash came
// between its row and its name). Throws std::system_error when it exists
// but cannot be read.
OpenedAttachment open_attachment(const std::filesystem::path& folder, const std::string& stored_name, const Key& key);

// Removes a stored file, pending or not; a missing one, or a failure, is no error.
void remove_attachment(const std::filesystem::path& folder, const std::string& stored_name) noexcept;

// Finishes what a crash interrupted in `folder`: a pending file whose row
// `db` holds gets its name, any other pending or ".tmp" file is removed.
// Stored files are never removed here: a backup of the books may name them.
// Returns how many files were removed. Call under DB_LOCK.
int sweep_orphan_attachments(SQLite::Database& db, const std::filesystem::path& folder);

// The sweep of the company just unlocked, logged; a failure only logs.
// Call under DB_LOCK.
void sweep_unlocked_attachments() noexcept;

}  // namespace quilby
