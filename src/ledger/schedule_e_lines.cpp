/*
 * Holds the Schedule E tables and picks a line for an expense account. A valid stored line wins;
 * otherwise the lower-cased account name is searched for keywords, table entry by table entry, and
 * the first hit decides. The keys tie the tables together, so a line added to one usually has to
 * be added to the others. Returned views point into these constant tables and stay valid while the
 * program runs.
 */
#include "ledger/schedule_e_lines.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "base/text.h"

namespace quilby {

namespace {

using namespace std::string_view_literals;

// Many keywords are stems, so that "advertis" finds both Advertising and Advertisement.
constexpr std::array ADVERTISING{"advertis"sv, "marketing"sv, "listing fee"sv};
constexpr std::array AUTO_TRAVEL{"auto"sv, "travel"sv, "mileage"sv, "vehicle"sv};
constexpr std::array REPAIRS{"repair"sv, "handyman"sv, "plumb"sv, "electrician"sv, "hvac"sv, "roofing"sv};
constexpr std::array CLEANING{"cleaning"sv, "maintenance"sv, "janitor"sv,      "housekeep"sv,  "lawn"sv,
                              "landscap"sv, "pest control"sv, "snow remov"sv, "groundskeep"sv};
constexpr std::array COMMISSIONS{"commission"sv};
constexpr std::array INSURANCE{"insurance"sv};
// A bare "tax" is in no list, so "Tax Preparation" lands here through "tax prep" while "Income
// Tax" falls through to "other".
constexpr std::array LEGAL{"legal"sv,      "attorney"sv,   "lawyer"sv,     "professional"sv, "tax prep"sv,
                           "tax return"sv, "accounting"sv, "accountant"sv, "bookkeep"sv,     "cpa fee"sv};
constexpr std::array MANAGEMENT{"management fee"sv, "property manage"sv, "mgmt"sv, "letting agent"sv};
// The interest part is required: "Mortgage Principal" matches no keyword and becomes "other".
constexpr std::array MORTGAGE{"mortgage interest"sv, "mortg interest"sv, "mortgage int"sv};
constexpr std::array OTHER_INTEREST{"interest expense"sv, "loan interest"sv, "credit card interest"sv};
constexpr std::array SUPPLIES{"supplies"sv, "materials"sv, "hardware"sv};
constexpr std::array TAXES{"property tax"sv, "real estate tax"sv, "school tax"sv, "county tax"sv,
                           "city tax"sv,     "municipal tax"sv,   "millage"sv};
constexpr std::array UTILITIES{"utilit"sv, "water"sv, "electric"sv, "gas bill"sv, "sewer"sv,
                               "trash"sv,  "refuse"sv, "garbage"sv, "internet"sv, "cable"sv};
constexpr std::array DEPRECIATION{"depreciation"sv, "amortization"sv};

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes;
  // hence the cast to unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// The order settles names that fit several lines. "Electrician" is a repair although it contains
// the utilities keyword "electric", "Cleaning Supplies" is cleaning, and "Mortgage Interest
// Expense" is mortgage before other_interest is tried.
const std::array<ScheduleEKeywords, 14> SCHEDULE_E_LINE_MAP{{
    {"advertising", ADVERTISING},
    {"auto_travel", AUTO_TRAVEL},
    {"repairs", REPAIRS},
    {"cleaning", CLEANING},
    {"commissions", COMMISSIONS},
    {"insurance", INSURANCE},
    {"legal", LEGAL},
    {"management", MANAGEMENT},
    {"mortgage", MORTGAGE},
    {"other_interest", OTHER_INTEREST},
    {"supplies", SUPPLIES},
    {"taxes", TAXES},
    {"utilities", UTILITIES},
    {"depreciation", DEPRECIATION},
}};

// Keep the size equal to the number of keys: spare places would hold empty keys, and a blank
// stored line would then match one.
const std::array<std::string_view, 15> SCHEDULE_E_LINE_KEYS{
    "advertising", "auto_travel", "repairs",        "cleaning", "commissions", "insurance",
    "legal",       "management",  "mortgage",       "other_interest", "supplies", "taxes",
    "utilities",   "depreciation", "other",
};

const std::array<ScheduleELabel, 16> SCHEDULE_E_LABELS{{
    {"rents_received", "Income received"},
    {"advertising", "Advertising"},
    {"auto_travel", "Auto and travel"},
    {"cleaning", "Cleaning and maintenance"},
    {"commissions", "Commissions"},
    {"insurance", "Insurance"},
    {"legal", "Legal and professional fees"},
    {"management", "Management fees"},
    {"mortgage", "Mortgage interest paid to banks"},
    {"other_interest", "Other interest"},
    {"repairs", "Repairs"},
    {"supplies", "Supplies"},
    {"taxes", "Taxes"},
    {"utilities", "Utilities"},
    {"depreciation", "Depreciation expense"},
    {"other", "Other (see uncategorized accounts)"},
}};

bool is_schedule_e_line_key(std::string_view key) {
  // The match is exact, without trimming or case folding. "rents_received" has a label but is
  // refused here.
  return std::find(SCHEDULE_E_LINE_KEYS.begin(), SCHEDULE_E_LINE_KEYS.end(), key) != SCHEDULE_E_LINE_KEYS.end();
}

std::string_view schedule_e_label(std::string_view key) {
  auto found = std::find_if(SCHEDULE_E_LABELS.begin(), SCHEDULE_E_LABELS.end(),
                            [&](const ScheduleELabel& entry) { return entry.key == key; });
  return found == SCHEDULE_E_LABELS.end() ? std::string_view{} : found->label;
}

namespace detail {

std::string_view classify_schedule_e(std::string_view account_name) {
  const std::string name = lower_ascii(account_name);
  for (const auto& line : SCHEDULE_E_LINE_MAP) {
    for (std::string_view keyword : line.keywords) {
      if (name.find(keyword) != std::string::npos) return line.key;
    }
  }
  return "other";
}

}  // namespace detail

ScheduleELine schedule_e_line_for(std::string_view account_name, std::string_view stored_line) {
  const std::string stored = trimmed(stored_line);
  auto found = std::find(SCHEDULE_E_LINE_KEYS.begin(), SCHEDULE_E_LINE_KEYS.end(), stored);
  // Returns the table's own key, because a view of the local stored text would dangle. A stored "
  // taxes " gives taxes; a stored "Taxes" does not match, so the name decides and guessed is true.
  if (found != SCHEDULE_E_LINE_KEYS.end()) return {*found, false};
  return {detail::classify_schedule_e(account_name), true};
}

}  // namespace quilby
