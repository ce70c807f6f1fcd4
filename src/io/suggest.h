#pragma once
// Account suggestion: proposes a category account and a Segment for a payee
// name or bank description from the company's own earlier entries. Pure
// scoring over rows read once; history_rows runs in the caller's transaction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

namespace quilby {

// However old the company file, one suggestion reads at most this many lines.
inline constexpr std::size_t HISTORY_LIMIT = 4000;

// The account type whose lines each kind of suggestion learns from.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> KIND_TYPES{{
    {"expense", "expense"},
    {"income", "income"},
}};

// nullopt for a kind that has no history.
std::optional<std::string_view> kind_account_type(std::string_view kind);

// A text normalised and tokenised once, so a history can be scored many times.
struct MatchText {
  explicit MatchText(std::string_view text);
  std::string normalized;
  std::vector<std::string> words;  // the tokens, sorted, without repeats
};

// 3 equal normalised texts, 2 one begins with the other, 1 at least two shared
// tokens, else 0 (always 0 when either normalises to nothing).
int match_score(const MatchText& a, const MatchText& b);

// One journal line on a category account.
struct HistoryRow {
  HistoryRow(std::string description, std::int64_t account_id, std::string property_tag, std::string date);
  std::string description;
  std::int64_t account_id;
  std::string property_tag;  // '' when none
  std::string date;
  MatchText text;            // of the description
};

// The newest `limit` lines on accounts of the kind's type, newest entry first.
std::vector<HistoryRow> history_rows(SQLite::Database& db, std::string_view kind, std::size_t limit = HISTORY_LIMIT);

struct Suggestion {
  std::int64_t account_id = 0;
  std::string property_tag;  // '' when none of the account's matching rows had one
  int score = 0;             // the account's best score, 1 to 3
  int matches = 0;           // the account's rows that scored at least the minimum
};

// The best account over rows ordered newest first: highest best score, then
// most matching rows, then most recent use; its most frequent tag (the most
// recent on a tie). nullopt when no row scores at least min_score (taken as 1
// when lower), or when the text normalises to nothing.
std::optional<Suggestion> suggest(std::string_view text, const std::vector<HistoryRow>& rows, int min_score = 1);

// suggest over the kind's history; reads nothing for a text without words or
// a kind without history.
std::optional<Suggestion> suggest_from_db(SQLite::Database& db, std::string_view text, std::string_view kind,
                                          int min_score = 1);

}  // namespace quilby
