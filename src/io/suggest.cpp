/*
 * Finds the account whose past journal lines best resemble a text. The history is loaded newest
 * first, and each description is normalised and tokenised once as its row is built. Each row is
 * then scored against the wanted text, the hits are gathered per account, and the accounts are
 * compared. Row order matters throughout, because a row's position stands in for its recency when
 * scores, counts or tags tie.
 */
#include "io/suggest.h"

#include <algorithm>
#include <unordered_map>

#include <SQLiteCpp/Statement.h>

#include "io/description_normalize.h"

namespace quilby {

namespace {

// Walks both lists in step, which works only because MatchText keeps its words sorted. Their lack
// of repeats matters too, or one shared word could count as two.
bool shares_two_words(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  int shared = 0;
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i < *j) {
      ++i;
    } else if (*j < *i) {
      ++j;
    } else {
      if (++shared == 2) return true;
      ++i;
      ++j;
    }
  }
  return false;
}

struct TagCount {
  std::string tag;
  int count = 0;  // first met first, so a tie keeps the most recently used
};

struct AccountMatches {
  int best = 0;
  int count = 0;
  std::size_t first = 0;  // position of the most recent matching row
  std::vector<TagCount> tags;

  // Has to be called in row order: the first call fixes the most recent position, and new tags are
  // appended in the order they are met, which the tie rule in tag() relies on.
  void add(int score, std::size_t position, const std::string& tag) {
    if (count++ == 0) first = position;
    best = std::max(best, score);
    if (tag.empty()) return;
    auto it = std::find_if(tags.begin(), tags.end(), [&](const TagCount& t) { return t.tag == tag; });
    if (it == tags.end()) {
      tags.push_back({tag, 1});
    } else {
      ++it->count;
    }
  }

  // Two accounts cannot share a first position, since a row belongs to one account. The last test
  // therefore settles every tie, and the winner does not depend on the map's iteration order.
  bool beats(const AccountMatches& other) const {
    if (best != other.best) return best > other.best;
    if (count != other.count) return count > other.count;
    return first < other.first;
  }

  std::string tag() const {
    const TagCount* chosen = nullptr;
    for (const TagCount& t : tags) {
      if (!chosen || t.count > chosen->count) chosen = &t;
    }
    return chosen ? chosen->tag : std::string();
  }
};

}  // namespace

std::optional<std::string_view> kind_account_type(std::string_view kind) {
  for (const auto& [name, type] : KIND_TYPES) {
    if (name == kind) return type;
  }
  return std::nullopt;
}

// words is built from normalized, so normalized must stay declared first in the struct. Sorting
// comes before unique, which removes only neighbouring repeats.
MatchText::MatchText(std::string_view text) : normalized(normalize(text)), words(tokens_of_normalized(normalized)) {
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
}

int match_score(const MatchText& a, const MatchText& b) {
  if (a.normalized.empty() || b.normalized.empty()) return 0;
  if (a.normalized == b.normalized) return 3;
  // The prefix test compares characters, not whole words, so normalised texts "art" and "arthur"
  // score 2.
  if (a.normalized.starts_with(b.normalized) || b.normalized.starts_with(a.normalized)) return 2;
  return shares_two_words(a.words, b.words) ? 1 : 0;
}

// text reads the member description, because the parameter has been moved from by then; this needs
// description to be declared before text.
HistoryRow::HistoryRow(std::string description_, std::int64_t account_id_, std::string property_tag_, std::string date_)
    : description(std::move(description_)),
      account_id(account_id_),
      property_tag(std::move(property_tag_)),
      date(std::move(date_)),
      text(description) {}

std::vector<HistoryRow> history_rows(SQLite::Database& db, std::string_view kind, std::size_t limit) {
  std::vector<HistoryRow> rows;
  const std::optional<std::string_view> type = kind_account_type(kind);
  if (!type || limit == 0) return rows;
  // CROSS JOIN fixes the join order, so SQLite walks the date index newest
  // first and stops at the limit instead of sorting every line of the kind.
  SQLite::Statement query(db,
                          "SELECT t.description, l.account_id, COALESCE(t.property_tag, ''), t.date "
                          "FROM transactions t "
                          "CROSS JOIN transaction_lines l ON l.transaction_id = t.id "
                          "CROSS JOIN accounts a ON a.id = l.account_id "
                          "WHERE a.type = ? "
                          "ORDER BY t.date DESC, t.id DESC, l.id DESC "
                          "LIMIT ?");
  query.bind(1, std::string(*type));
  query.bind(2, static_cast<std::int64_t>(limit));
  // The limit is only an upper bound, so a small history does not reserve room for thousands of
  // rows.
  rows.reserve(std::min<std::size_t>(limit, 256));
  while (query.executeStep()) {
    rows.emplace_back(query.getColumn(0).getString(), query.getColumn(1).getInt64(), query.getColumn(2).getString(),
                      query.getColumn(3).getString());
  }
  return rows;
}

std::optional<Suggestion> suggest(std::string_view text, const std::vector<HistoryRow>& rows, int min_score) {
  const MatchText wanted(text);
  if (wanted.normalized.empty()) return std::nullopt;
  // Without this floor, a minimum of 0 would let rows that do not match at all count for their
  // accounts.
  const int minimum = std::max(min_score, 1);
  std::unordered_map<std::int64_t, AccountMatches> accounts;
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const HistoryRow& row = rows[position];
    const int score = match_score(wanted, row.text);
    if (score < minimum) continue;
    accounts[row.account_id].add(score, position, row.property_tag);
  }
  // Points into the map, which no longer changes after the scoring loop.
  const std::pair<const std::int64_t, AccountMatches>* winner = nullptr;
  for (const auto& entry : accounts) {
    if (!winner || entry.second.beats(winner->second)) winner = &entry;
  }
  if (!winner) return std::nullopt;
  const AccountMatches& m = winner->second;
  return Suggestion{winner->first, m.tag(), m.best, m.count};
}

std::optional<Suggestion> suggest_from_db(SQLite::Database& db, std::string_view text, std::string_view kind,
                                          int min_score) {
  // Checked before the query so that a hopeless request costs no read; suggest tests the text
  // again for callers that bring their own rows.
  if (normalize(text).empty() || !kind_account_type(kind)) return std::nullopt;
  return suggest(text, history_rows(db, kind), min_score);
}

}  // namespace quilby
