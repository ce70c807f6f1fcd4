#pragma once
// get_db: the one way to the working database. Each use holds DB_LOCK,
// repeats the request's binding check, records the rollback preimage of a
// writing request, and runs the body in one transaction (a savepoint when
// nested on the same thread). Safe from any thread.

#include <SQLiteCpp/Database.h>

#include <memory>
#include <mutex>
#include <type_traits>

#include "shell/db_lock.h"

namespace quilby {

namespace detail {

// One use of the working database, created under DB_LOCK.
class DbUse {
 public:
  DbUse();  // throws StaleSessionError before touching anything
  ~DbUse();
  DbUse(const DbUse&) = delete;
  DbUse& operator=(const DbUse&) = delete;

  SQLite::Database& db() { return *db_; }
  void commit();
  void rollback() noexcept;

 private:
  std::unique_ptr<SQLite::Database> own_;  // a file connection of this use
  SQLite::Database* db_ = nullptr;         // own_, the in-memory one, or the outer use's
  DbUse* outer_ = nullptr;
  std::string savepoint_;                  // empty: the outermost use, a plain transaction
  bool finished_ = false;
};

}  // namespace detail

// body(SQLite::Database&): committed when it returns, rolled back (and the
// error passed on) when it throws. Outside a request it works on the active
// company without the binding check; while no company is unlocked it opens
// the active company's plaintext file when there is one, and never creates it.
template <class Body>
decltype(auto) get_db(Body&& body) {
  std::lock_guard lock(DB_LOCK());
  detail::DbUse use;
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body&, SQLite::Database&>>) {
      body(use.db());
      use.commit();
    } else {
      decltype(auto) result = body(use.db());
      use.commit();
      return result;
    }
  } catch (...) {
    use.rollback();
    throw;
  }
}

}  // namespace quilby
