/*
 * Works on UTF-8 text byte by byte, without a Unicode library. The blank helpers recognise one-,
 * two- and three-byte white space; trim uses them from both ends and remove_blanks at each
 * position. lower_text decodes only two-byte sequences and maps them through lower_code_point.
 * trim and split_any return views into the caller's text, which must outlive them.
 */
#include "io/text_tools.h"

#include <cstdint>

#include "base/text.h"

namespace quilby::detail {
namespace {

bool ascii_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Length of the blank that starts at `i`, 0 when none.
std::size_t blank_at(std::string_view s, std::size_t i) {
  // `i` must lie inside `s`, since the first byte is read unchecked; later bytes are read only
  // after `left` shows that they exist.
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const std::size_t left = s.size() - i;
  if (ascii_space(b(0))) return 1;
  if (left >= 2 && b(0) == 0xC2 && (b(1) == 0xA0 || b(1) == 0x85)) return 2;
  if (left >= 3 && b(0) == 0xE2 && b(1) == 0x80 &&
      (b(2) <= 0x8A || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
    return 3;
  if (left >= 3 && b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
  if (left >= 3 && b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
  return 0;
}

// Length of the blank that ends at `end` (exclusive), 0 when none.
std::size_t blank_before(std::string_view s, std::size_t end) {
  // UTF-8 cannot be read backwards directly, so each start up to three bytes back is tried. The
  // length must match exactly, or a blank reaching past `end` would count.
  for (std::size_t len = 1; len <= 3 && len <= end; ++len)
    if (blank_at(s, end - len) == len) return len;
  return 0;
}

std::uint32_t lower_code_point(std::uint32_t cp) {
  // 0xD7 is the multiplication sign and 0x3A2 is unassigned, so both stay out of the shift by
  // 0x20.
  if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) ||
      (cp >= 0x410 && cp <= 0x42F))
    return cp + 0x20;
  if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
  if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x138 && cp != 0x149 && cp != 0x178) {
    // Latin Extended-A pairs upper/lower case as even/odd, shifted by one in 0x139-0x148 and 0x179-0x17E.
    const bool shifted = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
    // 0x100 is even and becomes 0x101; in the shifted range 0x139 is odd and becomes 0x13A.
    const bool upper = shifted ? (cp % 2 == 1) : (cp % 2 == 0);
    return upper ? cp + 1 : cp;
  }
  if (cp == 0x178) return 0xFF;
  return cp;
}

}  // namespace

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t len = blank_at(text, begin);
    if (len == 0) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t len = blank_before(text, end);
    // The end may not move back past `begin`, or the length below would wrap round.
    if (len == 0 || end - len < begin) break;
    end -= len;
  }
  return text.substr(begin, end - begin);
}

std::string remove_blanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = blank_at(text, i);
    if (len > 0) {
      i += len;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string lower_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++i;
      continue;
    }
    // Only two-byte sequences hold letters that change; anything else is copied.
    if ((c & 0xE0) == 0xC0 && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      // The lead byte gives five bits and the next one six: C3 89 is 0xC9, which is lowered to
      // 0xE9 and written as C3 A9.
      const std::uint32_t cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      append_utf8(out, lower_code_point(cp));
      i += 2;
      continue;
    }
    out += text[i++];
  }
  return out;
}

std::vector<std::string_view> split_any(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // `start` may equal the size after a trailing separator; that last part is empty and dropped.
  // "a;;b" split on ";" gives "a" and "b".
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of(separators, start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start) parts.push_back(text.substr(start, stop - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string remove_chars(std::string_view text, std::string_view chars) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (chars.find(c) == std::string_view::npos) out += c;
  return out;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    // Bytes outside a to z are compared as they are, so accented letters match only in the same
    // case.
    if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y)) return false;
  }
  return true;
}

}  // namespace quilby::detail
