/*
 * Reduces a description to lower-case words in a single pass, collecting one word at a time and
 * keeping it only if it holds a letter. The token functions then split that text at its single
 * blanks and drop short and noise words.
 */
#include "io/description_normalize.h"

#include <algorithm>

namespace quilby {

// The binary search below misses words in an unsorted list, so a misplaced addition stops the
// build.
static_assert(std::ranges::is_sorted(NOISE));

bool is_noise_word(std::string_view word) { return std::binary_search(NOISE.begin(), NOISE.end(), word); }

std::string normalize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::string word;
  bool word_has_letter = false;
  auto end_word = [&] {
    // A word of digits alone is a store number, a date part or an amount.
    if (word_has_letter) {
      if (!out.empty()) out += ' ';
      out += word;
    }
    word.clear();
    word_has_letter = false;
  };
  for (char raw : text) {
    char c = raw;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool letter = c >= 'a' && c <= 'z';
    // Bytes of a non-ASCII letter match neither range and end the word: "Café Uno" becomes "caf
    // uno".
    if (letter || (c >= '0' && c <= '9')) {
      word += c;
      word_has_letter = word_has_letter || letter;
    } else {
      end_word();
    }
  }
  // Text may end inside a word, with no separator to close it.
  end_word();
  return out;
}

std::vector<std::string> tokens_of_normalized(std::string_view normalized) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < normalized.size()) {
    size_t blank = normalized.find(' ', start);
    if (blank == std::string_view::npos) blank = normalized.size();
    const std::string_view word = normalized.substr(start, blank - start);
    if (word.size() > 2 && !is_noise_word(word)) words.emplace_back(word);
    start = blank + 1;
  }
  return words;
}

std::vector<std::string> tokens(std::string_view text) { return tokens_of_normalized(normalize(text)); }

}  // namespace quilby
