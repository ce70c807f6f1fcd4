/*
 * Begins and ends one transaction on the working database. The constructor chooses the connection
 * and starts the transaction; commit or rollback ends it, and the destructor rolls back if neither
 * did. Nested uses borrow the outer connection and chain through `innermost`, so they must be
 * destroyed in reverse order of creation.
 */
#include "vault/get_db.h"

#include <sqlite3.h>

#include "shell/request_context.h"
#include "vault/active_company.h"
#include "vault/preimage.h"
#include "vault/session_binding.h"
#include "vault/working_db.h"

namespace quilby::detail {
namespace {

// The innermost open use; only the thread holding DB_LOCK touches it.
DbUse* innermost = nullptr;

}  // namespace

DbUse::DbUse() {
  check_request_binding();
  RequestContext* context = current_request();
  const bool writing = context && context->may_write;
  outer_ = innermost;
  if (outer_) {
    db_ = &outer_->db();
    // Uses alive together have different addresses, so nested savepoint names never clash.
    savepoint_ = "get_db_" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    db_->exec("SAVEPOINT " + savepoint_);
  } else {
    if (writing) capture_preimage(*context);
    switch (db_mode()) {
      case DbMode::memory:
        db_ = &mem_conn();
        break;
      case DbMode::file:
        own_ = open_db_file(working_db_path(), true);
        db_ = own_.get();
        break;
      case DbMode::none:
        own_ = open_db_file(get_db_path(), false);
        db_ = own_.get();
        break;
    }
    db_->exec("BEGIN");
  }
  innermost = this;
}

DbUse::~DbUse() {
  rollback();
  innermost = outer_;
}

void DbUse::commit() {
  if (!savepoint_.empty()) {
    db_->exec("RELEASE " + savepoint_);
    finished_ = true;
    return;
  }
  // Asked before COMMIT, after which the connection no longer reports a write transaction. Writes
  // of nested uses count here too, as they belong to this transaction.
  const bool wrote = sqlite3_txn_state(db_->getHandle(), nullptr) == SQLITE_TXN_WRITE;
  db_->exec("COMMIT");
  finished_ = true;
  RequestContext* context = current_request();
  if (wrote && context && context->may_write) context->db_mutated = true;
}

void DbUse::rollback() noexcept {
  if (finished_) return;
  // Set first, so the destructor does not repeat a rollback that failed.
  finished_ = true;
  try {
    if (savepoint_.empty()) {
      db_->exec("ROLLBACK");
    } else {
      // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it.
      db_->exec("ROLLBACK TO " + savepoint_);
      db_->exec("RELEASE " + savepoint_);
    }
  } catch (const std::exception&) {
    // SQLite may have ended the transaction itself on the error being passed on.
  }
}

}  // namespace quilby::detail
