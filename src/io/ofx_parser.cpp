/*
 * Reads an OFX download in one forward pass over its tags, then turns the collected transactions
 * into import rows. The scanner hands out each tag with the text after it, so elements that are
 * never closed read like XML ones. The tag loop files each value under the open transaction, the
 * account block or the statement, and a transaction keeps the index of its statement. Amounts and
 * account labels wait until the whole text is read, because the decimal mark and the length of a
 * label can depend on other transactions and accounts.
 */
#include "io/ofx_parser.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "base/text.h"
#include "io/decimal_text.h"
#include "io/file_text.h"
#include "io/text_tools.h"

namespace quilby {
namespace {

// Zero, surrogates and values above 0x10FFFF become U+FFFD, so "&#0;" and "&#xD800;" both add the
// replacement character and the cast below stays within Unicode.
void append_code_point(std::string& out, unsigned long cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  append_utf8(out, static_cast<char32_t>(cp));
}

// One tag of the stream: its name, whether it closes, the value text after it
// and where the tag starts.
struct Tag {
  // The name and value are views into the scanned text, which must outlive the tag.
  std::string_view name;
  bool closing = false;
  std::string_view value;
  bool literal = false;  // the value came from a CDATA section: no references to decode
  // Counted from the start of the scanned view, not of the file; the caller adds where that view
  // began.
  std::size_t offset = 0;
};

// Walks the text once, without checking that tags nest or match. A tag or comment cut off by the
// end of the text ends the scan.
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
      tag.offset = lt;
      if (inside[0] == '/') {
        tag.closing = true;
        inside.remove_prefix(1);
      }
      tag.name = inside.substr(0, inside.find_first_of(" \t\r\n/"));
      if (!tag.closing) read_value(tag);
      return tag;
    }
  }

 private:
  static constexpr std::string_view kCdataOpen = "<![CDATA[";

  // Plain text up to the next tag or line end, or a CDATA section whole.
  void read_value(Tag& tag) {
    const std::size_t first = text_.find_first_not_of(" \t\r\n", pos_);
    if (first != std::string_view::npos && text_.compare(first, kCdataOpen.size(), kCdataOpen) == 0) {
      const std::size_t begin = first + kCdataOpen.size();
      // An unclosed section runs to the end of the text: npos is cut down to the size here, and
      // the step over "]]>" below is cut the same way.
      const std::size_t end = std::min(text_.find("]]>", begin), text_.size());
      tag.value = text_.substr(begin, end - begin);
      tag.literal = true;
      pos_ = std::min(end + 3, text_.size());
      return;
    }
    // pos_ stays where it is, so the next search finds the tag that ended the value. In
    // "<NAME>Shop<MEMO>Tea" the value of NAME is "Shop" and MEMO is read next, with no closing
    // tags needed.
    const std::size_t stop = text_.find_first_of("<\r\n", pos_);
    tag.value = text_.substr(pos_, (stop == std::string_view::npos ? text_.size() : stop) - pos_);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Line numbers of offsets met in increasing order, for the rows reported.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : text_(text) {}

  // Counts on from the previous call, so the whole file costs one pass; an offset smaller than an
  // earlier one would get the later line's number.
  int line_at(std::size_t offset) {
    for (; pos_ < offset && pos_ < text_.size(); ++pos_) {
      const char c = text_[pos_];
      // A carriage return followed by a line feed ends one line.
      if (c == '\n' || (c == '\r' && (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '\n'))) ++line_;
    }
    return line_;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// The STMTTRN values the import reads.
enum Field { kTrnAmt, kName, kPayee, kMemo, kCheckNum, kRefNum, kDtPosted, kFitId, kFieldCount };
// Indexed by Field, so both lists must keep the same order.
constexpr std::array<std::string_view, kFieldCount> kFieldTags = {
    "TRNAMT", "NAME", "PAYEE", "MEMO", "CHECKNUM", "REFNUM", "DTPOSTED", "FITID"};

struct Transaction {
  std::array<std::optional<std::string>, kFieldCount> field;  // the first occurrence wins
  std::size_t statement = 0;  // index of the statement it stands in
  int line = 0;               // of its STMTTRN tag
  const std::string& get(Field f) const {
    static const std::string kNone;
    return field[f] ? *field[f] : kNone;
  }
};

// CDATA text stands as written, so "&amp;" inside it stays five characters; elsewhere it becomes
// "&". Trimming comes first, so a blank written as a reference survives.
std::string value_text(const Tag& tag) {
  const std::string_view trimmed = detail::trim(tag.value);
  return tag.literal ? std::string(trimmed) : unescape_character_references(trimmed);
}

// Finds the root tag past whatever header precedes it. The character after the name must be '>' or
// a blank, so a longer name such as "<OFXHEADER>" does not match.
std::size_t find_ofx_start(std::string_view text) {
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (at + 4 > text.size() || !detail::ascii_iequal(text.substr(at + 1, 3), "OFX")) continue;
    if (at + 4 == text.size()) return at;
    const char after = text[at + 4];
    if (after == '>' || after == ' ' || after == '\t' || after == '\r' || after == '\n') return at;
  }
  return std::string_view::npos;
}

// The decimal mark most of the file's amounts show beyond doubt, if any.
std::optional<char> file_decimal_mark(const std::vector<Transaction>& transactions) {
  std::size_t dot = 0, comma = 0;
  for (const Transaction& t : transactions)
    if (const auto mark = detail::evident_decimal(detail::without_digit_grouping_blanks(t.get(kTrnAmt))))
      ++(*mark == ',' ? comma : dot);
  if (dot == comma) return std::nullopt;
  return dot > comma ? '.' : ',';
}

// OFX itself allows '.' or ',' as the decimal mark and no grouping, but banks
// write "-1.006,60", "+1 006,60" and "1'006.60" too. A lone mark before three
// digits ("1,006") follows the file's other amounts, else it is the decimal mark.
std::optional<Cents> read_trnamt(std::string_view text, std::optional<char> file_decimal) {
  const std::string number = detail::without_digit_grouping_blanks(text);
  if (number.find_first_of("eE") != std::string::npos)
    return detail::parse_decimal_cents(detail::remove_chars(number, ","), true);
  // The weakest evidence comes first: the mark the number happens to contain, then the file's
  // majority, and above both what this number shows by itself. Where the other amounts show '.',
  // "1,006" is read as one thousand and six.
  char decimal = number.find(',') != std::string::npos ? ',' : '.';
  if (const auto mark = detail::evident_decimal(number)) {
    decimal = *mark;
  } else if (file_decimal) {
    decimal = *file_decimal;
  }
  return detail::parse_grouped_cents(number, decimal);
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

// The type and the id's last `shown` characters.
std::string account_label(const std::string& id, const std::string& type, std::size_t shown) {
  if (id.empty()) return "OFX Account";
  // With four shown, a CHECKING id 123456789 gives "Checking ...6789"; an id of four characters or
  // fewer stands whole.
  const std::string masked = id.size() <= shown ? id : "..." + id.substr(id.size() - shown);
  return std::string(detail::trim(title_case(type) + " " + masked));
}

struct NamedAccount {
  std::string id, type;
  auto operator<=>(const NamedAccount&) const = default;
};

// Labels showing the last four characters of each id, more where two
// different accounts would otherwise share a label (and so one account).
std::vector<std::string> account_labels(const std::vector<NamedAccount>& accounts) {
  // One entry for each distinct account, so an account that comes up in several statements never
  // clashes with itself.
  std::map<NamedAccount, std::size_t> shown;
  for (const NamedAccount& account : accounts) shown.emplace(account, 4);
  // Each round lengthens only the labels that clash, and the loop ends when none can grow.
  // Checking ids 51234 and 61234 both start as "Checking ...1234"; one character more shows them
  // whole and apart. Accounts without an id cannot grow and share "OFX Account".
  for (bool grew = true; grew;) {
    grew = false;
    std::map<std::string, std::vector<NamedAccount>> by_label;
    for (const auto& [account, count] : shown) by_label[account_label(account.id, account.type, count)].push_back(account);
    for (const auto& [label, sharing] : by_label) {
      if (sharing.size() < 2) continue;
      for (const NamedAccount& account : sharing) {
        std::size_t& count = shown[account];
        if (count < account.id.size()) {
          ++count;
          grew = true;
        }
      }
    }
  }
  std::vector<std::string> labels;
  for (const NamedAccount& account : accounts) labels.push_back(account_label(account.id, account.type, shown[account]));
  return labels;
}

// Keeps the first eight digits, whatever stands between or after them: "20240315120000[-5:EST]"
// becomes "2024-03-15", with no shift for the time zone. With fewer digits the text comes back
// unchanged.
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

// Works left to right and never reads its own output again, so "&amp;lt;" gives "&lt;", not "<".
// An '&' that starts no known reference is kept, and reading goes on right after it.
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
  LineCounter lines(text);
  // One download may hold several statements (a checking and a savings
  // account, two cards); each row belongs to the account of its own.
  struct Account {
    std::optional<std::string> id, type, bank, currency;
    bool seen = false;
  };
  // Starts with one statement so that transactions and accounts outside any statement tag have a
  // place; back() is the current one.
  std::vector<Account> statements(1);
  bool statement_has_rows = false;
  bool inside_account = false;
  std::vector<Transaction> transactions;
  std::optional<Transaction> open;
  // Called wherever a transaction can end, since its closing tag may be missing; without an open
  // one it does nothing.
  const auto finish = [&] {
    if (open) transactions.push_back(std::move(*open));
    open.reset();
  };
  const auto new_statement = [&] {
    // The last statement is reused while it has neither an account nor rows, so the first STMTRS
    // takes the entry made at the start.
    if (statements.back().seen || statement_has_rows) statements.emplace_back();
    statement_has_rows = false;
  };

  while (const auto tag = scanner.next()) {
    const bool is_acct_block = detail::ascii_iequal(tag->name, "BANKACCTFROM") || detail::ascii_iequal(tag->name, "CCACCTFROM");
    if (tag->closing) {
      if (is_acct_block) inside_account = false;
      if (detail::ascii_iequal(tag->name, "STMTTRN") || detail::ascii_iequal(tag->name, "BANKTRANLIST")) finish();
      continue;
    }
    if (detail::ascii_iequal(tag->name, "STMTRS") || detail::ascii_iequal(tag->name, "CCSTMTRS")) {
      finish();
      new_statement();
      continue;
    }
    // Inside an open transaction such a block is not the statement's account and starts nothing.
    if (is_acct_block && !open) {
      // A second account block without a statement around it still starts another statement.
      if (statements.back().seen) new_statement();
      statements.back().seen = true;
      inside_account = true;
      continue;
    }
    if (detail::ascii_iequal(tag->name, "STMTTRN")) {
      finish();
      if (transactions.size() >= MAX_IMPORT_ROWS) detail::refuse_too_many_rows();
      // Ends an account block that was never closed, so later tags are not taken for its parts.
      inside_account = false;
      open.emplace();
      open->statement = statements.size() - 1;
      // The scanner began at the root tag, while lines are counted from the top of the file.
      open->line = lines.line_at(start + tag->offset);
      statement_has_rows = true;
      continue;
    }
    if (open) {
      for (std::size_t f = 0; f < kFieldCount; ++f)
        if (!open->field[f] && detail::ascii_iequal(tag->name, kFieldTags[f])) open->field[f] = value_text(*tag);
    } else if (inside_account) {
      Account& account = statements.back();
      if (!account.id && detail::ascii_iequal(tag->name, "ACCTID")) account.id = value_text(*tag);
      if (!account.type && detail::ascii_iequal(tag->name, "ACCTTYPE")) account.type = value_text(*tag);
      if (!account.bank && detail::ascii_iequal(tag->name, "BANKID")) account.bank = value_text(*tag);
    } else if (!statements.back().currency && detail::ascii_iequal(tag->name, "CURDEF")) {
      statements.back().currency = value_text(*tag);
    }
  }
  finish();

  // A statement without an account block of its own keeps the file's first account.
  const auto first_seen = std::find_if(statements.begin(), statements.end(), [](const Account& a) { return a.seen; });
  std::vector<NamedAccount> named_accounts;
  std::vector<const Account*> named_by;
  for (const Account& account : statements) {
    // Only the id, type and bank are borrowed from the first account; the currency stays each
    // statement's own.
    const Account& named = account.seen || first_seen == statements.end() ? account : *first_seen;
    named_accounts.push_back({named.id.value_or(""), named.type.value_or("")});
    // Points into statements, which must not grow from here on.
    named_by.push_back(&named);
  }
  const std::vector<std::string> labels = account_labels(named_accounts);
  std::vector<bool> has_rows(statements.size());
  // Marked before amounts are read, so a statement whose rows are all zero or unreadable is still
  // listed.
  for (const Transaction& t : transactions) has_rows[t.statement] = true;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const bool listed = std::any_of(out.statements.begin(), out.statements.end(),
                                    [&](const StatementAccount& s) { return s.label == labels[i]; });
    // Statements that share a label are listed once, with the currency of the first that has rows.
    if (!has_rows[i] || listed) continue;
    const Account& named = *named_by[i];
    out.statements.push_back({labels[i], named.id.value_or(""), named.bank.value_or(""), named.type.value_or(""),
                              statements[i].currency.value_or("")});
  }

  const std::optional<char> file_decimal = file_decimal_mark(transactions);
  out.rows.reserve(transactions.size());
  for (const Transaction& t : transactions) {
    const std::string& amount_text = t.get(kTrnAmt);
    const auto amount = read_trnamt(amount_text, file_decimal);
    if (!amount) {
      out.bad.push_back(BadRow{t.line, detail::trim(amount_text).empty()
                                           ? std::string("blank amount")
                                           : "unreadable amount '" + amount_text + "'"});
      continue;
    }
    // A zero amount moves nothing, so it becomes neither a row nor a bad one.
    if (*amount == 0) continue;
    ImportRow row;
    row.type = *amount > 0 ? "Deposit" : "Check";
    row.date = posted_date(t.get(kDtPosted));
    row.num = t.get(kCheckNum).empty() ? t.get(kRefNum) : t.get(kCheckNum);
    if (row.num == "0") row.num.clear();
    for (Field f : {kName, kPayee, kMemo})
      if (row.name.empty()) row.name = t.get(f);
    row.memo = t.get(kMemo);
    row.account = "Uncategorized";
    row.split = labels[t.statement];
    // The sign lives in the type from here on: -25.00 becomes a Check of 25.00.
    row.amount = *amount < 0 ? -*amount : *amount;
    row.cleared = true;
    row.fitid = t.get(kFitId);
    out.rows.push_back(std::move(row));
  }
  return out;
}

ImportRows parse_ofx(const std::filesystem::path& file) { return parse_ofx_data(detail::read_import_file(file)); }

}  // namespace quilby
