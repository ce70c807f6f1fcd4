/*
 * Turns a company's name into the file name of its archive, and a byte count into text for
 * display. The name is walked one UTF-8 character at a time: the decoder reports each character's
 * length, the classifier decides whether it is kept, and the trimmed result is joined with a local
 * timestamp and a random part.
 */
#include "vault/backup_archive_names.h"

#include <locale.h>
#include <wctype.h>

#include <cstdio>
#include <optional>

#include "books/dates.h"
#include "vault/key.h"

namespace quilby {

namespace {

// The code point starting at `at` and its length; nothing for bytes that are
// not well-formed UTF-8 (each such byte then counts as one character).
std::optional<char32_t> next_code_point(const std::string& text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t extra = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // A refusal here or below leaves `length` at 1, so the caller steps over one byte and a damaged
  // sequence cannot swallow the valid character after it.
  if (at + extra >= text.size()) return std::nullopt;
  for (std::size_t i = 1; i <= extra; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  // Indexed by `extra`: the bytes C0 AF decode to 0x2F, below the 0x80 a two-byte form must reach,
  // and are refused.
  static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  length = extra + 1;
  return cp;
}

bool letter_or_digit(char32_t cp) {
  // Created once and kept, so the answer does not depend on the process locale; if it cannot be
  // created, only ASCII letters and digits count.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (cp < 0x80 || !utf8) return (cp >= '0' && cp <= '9') || ((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z');
  return iswalnum_l(static_cast<wint_t>(cp), utf8) != 0;
}

}  // namespace

std::string backup_safe_name(const std::string& name) {
  std::string safe;
  for (std::size_t at = 0, length = 1; at < name.size(); at += length) {
    const std::optional<char32_t> cp = next_code_point(name, at, length);
    if (cp && letter_or_digit(*cp)) {
      safe += name.substr(at, length);
    } else {
      safe += '_';
    }
  }
  // "Müller & Co." has become "Müller___Co_" here and leaves as "Müller___Co": inner runs stay,
  // only the ends are trimmed.
  const std::size_t first = safe.find_first_not_of('_');
  if (first == std::string::npos) return "database";
  return safe.substr(first, safe.find_last_not_of('_') - first + 1);
}

std::string backup_zip_filename(const Json& company, std::time_t when, const std::string& random_part) {
  const auto name = company.find("name");
  const std::string text = name != company.end() && name->is_string() ? name->get<std::string>() : "";
  return "Quilby_Backup_" + backup_safe_name(text) + "_" + local_time_text(when, "%Y%m%d_%H%M%S") + "_" +
         random_part + ".zip";
}

std::string backup_zip_filename(const Json& company) {
  return backup_zip_filename(company, std::time(nullptr), random_hex(3));
}

std::string fmt_size(std::uint64_t bytes) {
  char text[48];
  // The unit is chosen before rounding, which is why 1048575 bytes still print in KB.
  if (bytes < 1048576) {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
  }
  return text;
}

}  // namespace quilby
