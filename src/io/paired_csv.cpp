/*
 * Joins consecutive rows of a CSV register into one import row for each pair. The header fixes
 * where the columns stand, then each non-blank row becomes a side and goes to the pairer, which
 * holds at most one side waiting for its partner. Rows must arrive in file order, since a side is
 * compared only with the one held before it.
 */
#include "io/paired_csv.h"

#include <array>
#include <optional>

#include "base/refusal.h"
#include "io/csv_reader.h"
#include "io/decimal_text.h"
#include "io/file_text.h"
#include "io/text_tools.h"
#include "io/us_dates.h"

namespace quilby {
namespace {

// Field indexes this list and the arrays sized to match, so the order of both must stay the same.
constexpr std::array<std::string_view, 8> kColumns = {"Type", "Date",    "Num", "Name",
                                                      "Memo", "Account", "Clr", "Amount"};
enum Field { kType, kDate, kNum, kName, kMemo, kAccount, kClr, kAmount };

struct Side {
  std::array<std::string, 8> field;
  Cents amount = 0;
};

// Ties each movement's bank row to its category row.
class Pairer {
 public:
  explicit Pairer(ImportRows& out) : out_(out) {}

  void add(Side side) {
    if (!pending_) {
      pending_ = std::move(side);
      return;
    }
    // In cents: -50.00 and 50.01 still pair, while with 50.02 the held row is given up and the new
    // one waits in its place.
    const Cents sum = pending_->amount + side.amount;
    if (sum > 1 || sum < -1) {  // more than 0.01 away from zero: not a pair
      pending_ = std::move(side);
      return;
    }
    emit(*pending_, side);
    pending_.reset();
  }

 private:
  void emit(const Side& first, const Side& second) {
    const std::string& type = first.field[kType];
    // For these types the bank side is the negative one; for the rest it is the positive one. A
    // Check with -50.00 in Checking and 50.00 in Office becomes a row with account Office, split
    // Checking and amount 50.00.
    const bool bank_negative = type == "Check" || type == "Expense" || type == "Bill Pmt -Check";
    const bool second_is_bank = bank_negative ? second.amount < 0 : second.amount > 0;
    const Side& bank = second_is_bank ? second : first;
    const Side& category = second_is_bank ? first : second;

    ImportRow row;
    row.type = type;
    row.date = detail::parse_us_date(first.field[kDate], false).value_or(first.field[kDate]);
    row.num = category.field[kNum] == "0" ? "" : category.field[kNum];
    row.name = category.field[kName].empty() ? bank.field[kName] : category.field[kName];
    row.memo = category.field[kMemo].empty() ? bank.field[kMemo] : category.field[kMemo];
    row.account = category.field[kAccount];
    row.split = bank.field[kAccount];
    row.amount = category.amount;
    row.cleared = !bank.field[kClr].empty();
    out_.rows.push_back(std::move(row));
  }

  ImportRows& out_;
  std::optional<Side> pending_;
};

}  // namespace

ImportRows parse_personal_csv_data(std::string_view bytes) {
  const std::string text = detail::decode_text(bytes);
  CsvReader reader(text);
  std::vector<std::string> cells;
  ImportRows out;
  if (!reader.next(cells)) return out;

  std::array<std::size_t, 8> index{};
  for (std::size_t f = 0; f < kColumns.size(); ++f) {
    std::size_t k = 0;
    while (k < cells.size() && detail::trim(cells[k]) != kColumns[f]) ++k;
    if (k == cells.size())
      throw bad_request("The file has no column named \"" + std::string(kColumns[f]) + "\".");
    index[f] = k;
  }

  Pairer pairer(out);
  while (reader.next(cells)) {
    Side side;
    bool blank = true;
    for (std::size_t f = 0; f < kColumns.size(); ++f) {
      if (index[f] < cells.size()) side.field[f] = std::string(detail::trim(cells[index[f]]));
      blank = blank && side.field[f].empty();
    }
    // Dropped before pairing, so a blank line between two halves does not part them.
    if (blank) continue;
    const std::string amount = detail::remove_chars(side.field[kAmount], ",\"");
    // A blank amount stays 0 and still takes part in pairing.
    if (!detail::trim(amount).empty()) {
      const auto cents = detail::parse_decimal_cents(amount, true);
      if (!cents)
        throw bad_request("Line " + std::to_string(reader.rows_read()) + " has an unreadable amount '" +
                          side.field[kAmount] + "'.");
      side.amount = *cents;
    }
    pairer.add(std::move(side));
  }
  return out;
}

ImportRows parse_personal_csv(const std::filesystem::path& file) {
  return parse_personal_csv_data(detail::read_import_file(file));
}

}  // namespace quilby
