#include "io/ofx_parser.h"

#include <array>
#include <optional>
#include <vector>

#include "io/decimal_text.h"
#include "io/file_text.h"
#include "io/text_tools.h"
#include "shell/text.h"

namespace quilby {
namespace {

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y)) return false;
  }
  return true;
}

void append_code_point(std::string& out, unsigned long cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  append_utf8(out, static_cast<char32_t>(cp));
}

// One tag of the stream: its name, whether it closes, and the value text after it.
struct Tag {
  std::string_view name;
  bool closing = false;
  std::string_view value;
};

class TagScanner {
 public:
  explicit TagScanner(std::string_view text) : text_(text) {}

  std::optional<Tag> next() {
    while (true) {
      const std::size_t lt = text_.find('<', pos_);
      if (lt == std::string_view::npos) return std::nullopt;
      if (text_.compare(lt, 4, "<!--") == 0) {
        const std::size_t end = text_.find("-->", lt + 4);
        if (end == std::string_view::npos) return std::nullopt;
        pos_ = end + 3;
        continue;
      }
      const std::size_t gt = text_.find('>', lt + 1);
      if (gt == std::string_view::npos) return std::nullopt;
      pos_ = gt + 1;
      std::string_view inside = text_.substr(lt + 1, gt - lt - 1);
      if (inside.empty() || inside[0] == '?' || inside[0] == '!') continue;
      Tag tag;
      if (inside[0] == '/') {
        tag.closing = true;
        inside.remove_prefix(1);
      }
      tag.name = inside.substr(0, inside.find_first_of(" \t\r\n/"));
      if (!tag.closing) {
        const std::size_t stop = text_.find_first_of("<\r\n", pos_);
        tag.value = text_.substr(pos_, (stop == std::string_view::npos ? text_.size() : stop) - pos_);
      }
      return tag;
    }
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The STMTTRN values the import reads.
enum Field { kTrnAmt, kName, kPayee, kMemo, kCheckNum, kRefNum, kDtPosted, kFitId, kFieldCount };
constexpr std::array<std::string_view, kFieldCount> kFieldTags = {
    "TRNAMT", "NAME", "PAYEE", "MEMO", "CHECKNUM", "REFNUM", "DTPOSTED", "FITID"};

struct Transaction {
  std::array<std::optional<std::string>, kFieldCount> field;  // the first occurrence wins
  const std::string& get(Field f) const {
    static const std::string kNone;
    return field[f] ? *field[f] : kNone;
  }
};

std::string value_text(std::string_view raw) {
  return unescape_character_references(detail::trim(raw));
}

std::size_t find_ofx_start(std::string_view text) {
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (at + 4 > text.size() || !iequal(text.substr(at + 1, 3), "OFX")) continue;
    if (at + 4 == text.size()) return at;
    const char after = text[at + 4];
    if (after == '>' || after == ' ' || after == '\t' || after == '\r' || after == '\n') return at;
  }
  return std::string_view::npos;
}

// OFX allows a comma as the decimal point; it never writes thousands separators.
std::optional<Cents> read_trnamt(const std::string& text) {
  const bool decimal_comma = text.find('.') == std::string::npos &&
                             text.find(',') != std::string::npos &&
                             text.find(',') == text.rfind(',');
  std::string number = text;
  if (decimal_comma) {
    number[number.find(',')] = '.';
  } else {
    number = detail::remove_chars(number, ",");
  }
  return detail::parse_decimal_cents(number, true);
}

std::string title_case(std::string_view word) {
  std::string out;
  bool start = true;
  for (char c : word) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) {
      out += start ? (c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c)
                   : (c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    } else {
      out += c;
    }
    start = !letter;
  }
  return out;
}

std::string account_label(const std::string& id, const std::string& type) {
  if (id.empty()) return "OFX Account";
  const std::string masked = id.size() <= 4 ? id : "..." + id.substr(id.size() - 4);
  return std::string(detail::trim(title_case(type) + " " + masked));
}

std::string posted_date(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
    if (digits.size() == 8) break;
  }
  if (digits.size() < 8) return text;
  return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
}

}  // namespace

std::string unescape_character_references(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kNamed = {{
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"},
  }};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, amp - i));
    i = amp + 1;
    // References are short; looking further would make a run of '&' quadratic.
    const std::size_t window = text.substr(i, 12).find(';');
    const std::size_t semi = window == std::string_view::npos ? window : i + window;
    if (semi == std::string_view::npos) {
      out += '&';
      continue;
    }
    const std::string_view ref = text.substr(i, semi - i);
    bool done = false;
    if (ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x' || ref[1] == 'X';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      unsigned long cp = 0;
      bool ok = !digits.empty();
      for (char c : digits) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) {
          ok = false;
          break;
        }
        cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
      }
      if (ok) {
        append_code_point(out, cp);
        done = true;
      }
    } else {
      for (const auto& [name, replacement] : kNamed)
        if (ref == name) {
          out.append(replacement);
          done = true;
        }
    }
    if (done) {
      i = semi + 1;
    } else {
      out += '&';
    }
  }
  return out;
}

ImportRows parse_ofx_data(std::string_view bytes) {
  const std::string text = detail::decode_text(bytes);
  ImportRows out;
  out.source = "ofx";
  const std::size_t start = find_ofx_start(text);
  if (start == std::string::npos) return out;

  TagScanner scanner(std::string_view(text).substr(start));
  enum class Account { kNotYet, kInside, kDone } account = Account::kNotYet;
  std::optional<std::string> acct_id, acct_type;
  std::vector<Transaction> transactions;
  std::optional<Transaction> open;
  const auto finish = [&] {
    if (open) transactions.push_back(std::move(*open));
    open.reset();
  };

  while (const auto tag = scanner.next()) {
    const bool is_acct_block = iequal(tag->name, "BANKACCTFROM") || iequal(tag->name, "CCACCTFROM");
    if (tag->closing) {
      if (is_acct_block && account == Account::kInside) account = Account::kDone;
      if (iequal(tag->name, "STMTTRN") || iequal(tag->name, "BANKTRANLIST")) finish();
      continue;
    }
    if (is_acct_block && account == Account::kNotYet && !open) {
      account = Account::kInside;
      continue;
    }
    if (iequal(tag->name, "STMTTRN")) {
      finish();
      if (transactions.size() >= MAX_IMPORT_ROWS) detail::refuse_too_many_rows();
      if (account == Account::kInside) account = Account::kDone;
      open.emplace();
      continue;
    }
    if (open) {
      for (std::size_t f = 0; f < kFieldCount; ++f)
        if (!open->field[f] && iequal(tag->name, kFieldTags[f])) open->field[f] = value_text(tag->value);
    } else if (account == Account::kInside) {
      if (!acct_id && iequal(tag->name, "ACCTID")) acct_id = value_text(tag->value);
      if (!acct_type && iequal(tag->name, "ACCTTYPE")) acct_type = value_text(tag->value);
    }
  }
  finish();

  const std::string label = account_label(acct_id.value_or(""), acct_type.value_or(""));
  out.rows.reserve(transactions.size());
  for (const Transaction& t : transactions) {
    const auto amount = read_trnamt(t.get(kTrnAmt));
    if (!amount || *amount == 0) continue;
    ImportRow row;
    row.type = *amount > 0 ? "Deposit" : "Check";
    row.date = posted_date(t.get(kDtPosted));
    row.num = t.get(kCheckNum).empty() ? t.get(kRefNum) : t.get(kCheckNum);
    if (row.num == "0") row.num.clear();
    for (Field f : {kName, kPayee, kMemo})
      if (row.name.empty()) row.name = t.get(f);
    row.memo = t.get(kMemo);
    row.account = "Uncategorized";
    row.split = label;
    row.amount = *amount < 0 ? -*amount : *amount;
    row.cleared = true;
    row.fitid = t.get(kFitId);
    out.rows.push_back(std::move(row));
  }
  return out;
}

ImportRows parse_ofx(const std::filesystem::path& file) { return parse_ofx_data(detail::read_import_file(file)); }

}  // namespace quilby
