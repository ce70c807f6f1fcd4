#include "vault/persist.h"

#include "shell/db_lock.h"
#include "shell/log.h"
#include "vault/background_check.h"
#include "vault/encrypt_db.h"
#include "vault/container.h"
#include "vault/durable_file.h"
#include "vault/error_name.h"
#include "vault/image_copies.h"
#include "vault/preimage.h"
#include "vault/sealed_file.h"
#include "vault/snapshot_mark.h"
#include "vault/sqlite_image.h"
#include "vault/working_db.h"

namespace quilby {
namespace {

constexpr std::size_t PIECEWISE_FROM = std::size_t{8} << 20;

// The database changes of the request are undone: so is what it did outside.
bool roll_back(RequestContext& context) {
  const bool restored = restore_preimage(context);
  // Newest first, as a later step may build on an earlier one. A failing undo is logged and the
  // rest still run; the result reports only the database part.
  for (auto undo = context.undo_outside_db.rbegin(); undo != context.undo_outside_db.rend(); ++undo) {
    try {
      (*undo)();
    } catch (const std::exception& error) {
      log()->critical("Could not undo a change made outside the database: {}", error.what());
    }
  }
  context.undo_outside_db.clear();
  return restored;
}

}  // namespace

std::recursive_mutex& PERSIST_LOCK() {
  static std::recursive_mutex lock;
  return lock;
}

void persist_active() {
  std::lock_guard db_lock(DB_LOCK());
  if (!company_unlocked()) return;
  std::lock_guard persist_lock(PERSIST_LOCK());
  const std::filesystem::path db_path = working_db_path();
  const std::string name = db_path.filename().string();
  switch (db_mode()) {
    case DbMode::memory: {
      // Read in place: nothing changes the connection while DB_LOCK is held.
      const std::optional<ByteView> live = live_image(mem_conn());
      const Bytes serialized = live ? Bytes() : serialize_conn(mem_conn());
      const ByteView image = live ? *live : ByteView(serialized);
      // A large image is sealed and written a piece at a time while a second
      // thread reads each piece back, so the check runs beside the write, not
      // after it; a small one costs less than starting that thread.
      Bytes buffer = take_spare_buffer();
      const bool in_pieces = image.size() >= PIECEWISE_FROM;
      if (in_pieces) {
        seal_image_verified(db_path, image, db_key(), db_salt(), buffer);
      } else {
        write_image(db_path, image, db_key(), db_salt(), buffer);
      }
      // The buffer now holds the image as read back: the next request's preimage.
      keep_image_copy(ImageCopy{std::move(buffer), in_pieces ? 0 : HEADER_BYTES, image.size(), true});
      mark_enc_snapshot(db_path);
      log()->info("Persisted '{}' (memory mode, {} bytes) — round-trip verified", name, image.size());
      check_snapshot_later(db_path, db_key());
      break;
    }
    case DbMode::file:
      forget_file_snapshot();
      encrypt_db(db_path, db_key(), db_salt());
      mark_file_snapshot(db_path);
      log()->info("Persisted '{}' (file mode) — round-trip verified", name);
      check_snapshot_later(db_path, db_key());
      break;
    case DbMode::none:
      break;
  }
}

bool snapshot_current() {
  std::lock_guard db_lock(DB_LOCK());
  if (!company_unlocked()) return false;
  switch (db_mode()) {
    case DbMode::memory: {
      const std::optional<ByteView> live = live_image(mem_conn());
      // The kept copy counts only while `<db>.enc` still matches the mark; equal bytes in memory
      // say nothing about a file replaced since.
      return live && (image_matches_snapshot(working_db_path(), *live) ||
                      (kept_copy_equals(*live) && enc_matches_snapshot(working_db_path())));
    }
    case DbMode::file: return file_matches_snapshot(working_db_path());
    case DbMode::none: return false;
  }
  return false;
}

std::optional<Answer> persist_after_request(RequestContext& context, const Answer& answer) {
  std::lock_guard lock(DB_LOCK());
  if (!company_unlocked() || !context.may_write || !context.db_mutated || context.persist_done) {
    return std::nullopt;
  }
  if (answer.status >= 400) {
    // The request failed after it had written: what it committed goes too.
    roll_back(context);
    return std::nullopt;
  }
  try {
    persist_active();
  } catch (const std::exception& error) {
    const Request* request = context.request;
    log()->error("COULD NOT PERSIST DB after {} {} (endpoint={}): {}\n{}: {}", request ? request->method : "",
                 request ? request->path : "", request ? request->endpoint : "", error.what(), error_name(error),
                 error.what());
    const bool rolled_back = roll_back(context);
    const std::string message = std::string(rolled_back ? ROLLED_BACK_MESSAGE : ROLLBACK_FAILED_MESSAGE) + "(" +
                                error_name(error) + ": " + error.what() + ")";
    return Answer::json(Json{{"error", message}}, 500);
  }
  // The change is stored: what follows it can no longer fail the request.
  for (const auto& action : context.after_persist) {
    try {
      action();
    } catch (const std::exception& error) {
      log()->error("A step after saving failed: {}", error.what());
    }
  }
  context.after_persist.clear();
  return std::nullopt;
}

}  // namespace quilby
