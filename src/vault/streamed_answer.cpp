/*
 * Reads the first part at once and leaves later ones to a callback that throws once the unlock
 * generation differs.
 */
#include "vault/streamed_answer.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "vault/get_db.h"
#include "vault/session_binding.h"

namespace quilby {

Answer streamed_answer(NextPart next) {
  auto parts = std::make_shared<NextPart>(std::move(next));
  Answer answer;
  bool more = false;
  const std::int64_t generation = get_db([&](SQLite::Database& db) {
    more = (*parts)(db, answer.body);
    return unlock_generation();
  });
  // Copies of this callback share one `next` through the pointer, so any position it keeps carries
  // over from the first part.
  if (more) {
    answer.more_body = [parts, generation](std::string& out) {
      return get_db([&](SQLite::Database& db) {
        if (unlock_generation() != generation) throw StaleSessionError();
        return (*parts)(db, out);
      });
    };
  }
  return answer;
}

}  // namespace quilby
