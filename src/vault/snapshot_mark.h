#pragma once
// Whether a file-mode working database still holds what its last verified
// snapshot holds, without reading it whole. In rollback-journal mode SQLite
// adds one to the file change counter in the header (bytes 24-27) with every
// transaction that writes a page, so an unchanged counter and size mean no
// commit since the snapshot. Either mode also keeps which `<db>.enc` the
// snapshot wrote (device, inode, size, time): a file replaced or removed
// since is no snapshot. Call under DB_LOCK.

#include <filesystem>

#include "vault/bytes.h"

namespace quilby {

// `<db>.enc` now holds the working database as the last verified snapshot wrote it.
void mark_enc_snapshot(const std::filesystem::path& db_path);
// False when no mark was made for `db_path` or `<db>.enc` is no longer that file.
bool enc_matches_snapshot(const std::filesystem::path& db_path);
// The working file at `db_path` (or the in-memory connection) now holds
// exactly the image of `<db>.enc` (or the `image` it was loaded from).
void mark_file_snapshot(const std::filesystem::path& db_path);
void mark_file_snapshot(const std::filesystem::path& db_path, ByteView image);
// False when no mark was made for `db_path`, the file is in WAL mode or it was
// committed to since.
bool file_matches_snapshot(const std::filesystem::path& db_path);
// Memory mode: whether `live`, the in-memory image of the connection that was
// loaded from `image` at the last mark_file_snapshot(db_path, image), has not
// been committed to since and `<db>.enc` is still the file it came from. The
// same counter rule holds there: every commit that writes a page adds one.
bool image_matches_snapshot(const std::filesystem::path& db_path, ByteView live);
void forget_file_snapshot() noexcept;

}  // namespace quilby
