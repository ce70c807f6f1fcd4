/*
 * Looks up the two wordings of a stored status in one small table, and works out "overdue" from
 * the balance and dates each time it is asked.
 */
#include "documents/document_status.h"

#include <array>

namespace quilby {

namespace {

struct StatusWords {
  std::string_view status;
  std::string_view label;
  std::string_view display;
};

constexpr std::array<StatusWords, 4> STATUS_WORDS{{
    {"draft", "a draft", "Draft"},
    {"open", "Open", "Open"},
    {"paid", "Paid", "Paid"},
    {"void", "void", "Void"},
}};

const StatusWords* words_of(std::string_view status) {
  for (const StatusWords& words : STATUS_WORDS) {
    if (words.status == status) return &words;
  }
  // Null marks a word outside the table; both callers then return the status text unchanged.
  return nullptr;
}

}  // namespace

std::string status_label(std::string_view status) {
  const StatusWords* words = words_of(status);
  return std::string(words ? words->label : status);
}

std::string status_display(std::string_view status) {
  const StatusWords* words = words_of(status);
  return std::string(words ? words->display : status);
}

std::string derived_status(std::string_view status, Cents balance, std::string_view due_date, std::string_view today) {
  // ISO dates sort as text: due 2024-03-31 is overdue on 2024-04-01, but not on 2024-03-31 itself.
  if (status == "open" && balance > 0 && due_date < today) return "overdue";
  return std::string(status);
}

}  // namespace quilby
