#pragma once
// Straight-line depreciation in integer cents: the table of asset kinds, an
// item's yearly schedule and its figures for one tax year. Pure functions
// over constant tables; they touch no database and are safe from any thread.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "books/money.h"

namespace quilby {

inline constexpr std::string_view MID_MONTH = "mid-month";
inline constexpr std::string_view HALF_YEAR = "half-year";

struct AssetKind {
  std::string_view key;
  std::string_view label;
  double life_years;  // 0 for "other", whose items carry their own life
  std::string_view convention;
};

// In the order shown to the user.
inline constexpr std::array<AssetKind, 6> ASSET_KINDS{{
    {"residential_building", "Residential rental building", 27.5, MID_MONTH},
    {"improvement", "Improvement to the building", 27.5, MID_MONTH},
    {"land_improvement", "Land improvement (fence, driveway, landscaping)", 15.0, HALF_YEAR},
    {"appliance", "Appliance, carpet or furniture", 5.0, HALF_YEAR},
    {"equipment", "Equipment or tools", 7.0, HALF_YEAR},
    {"other", "Other (life set by hand)", 0.0, HALF_YEAR},
}};

inline constexpr std::string_view OTHER_KIND = "other";

// The kind of that key; null for a key that is not in ASSET_KINDS.
const AssetKind* kind_by_key(std::string_view key);

// max(0, cost - land).
Cents basis_cents(Cents cost_cents, Cents land_cents);

using CalendarDate = std::chrono::year_month_day;
using YearAmount = std::pair<int, Cents>;

// The whole schedule, ascending by tax year, holding only years with an
// amount. Empty without a basis, a placed-in-service date or a positive life.
// The amounts add up to the basis exactly once the life is used up.
std::vector<YearAmount> yearly_amounts(Cents cost_cents, Cents land_cents, std::optional<CalendarDate> placed_on,
                                       double life_years, std::string_view convention,
                                       std::optional<CalendarDate> disposed_on);

// What for_year reads of an item. Dates are text whose first ten characters
// are an ISO date; text that does not read as one counts as no date. An
// empty convention counts as mid-month.
struct DepreciableItem {
  Cents cost_cents = 0;
  Cents land_cents = 0;
  std::string placed_on{};
  double life_years = 0;
  std::string convention{};
  std::string disposed_on{};
};

struct YearFigures {
  Cents basis_cents = 0;
  Cents prior_cents = 0;  // the schedule's years before the year
  Cents year_cents = 0;
  Cents accumulated_cents = 0;
  Cents remaining_cents = 0;
  std::optional<int> first_year{};
  std::optional<int> final_year{};
  bool fully_depreciated = false;
};

YearFigures for_year(const DepreciableItem& item, int year);

// The item's whole schedule, as yearly_amounts gives it.
std::vector<YearAmount> item_schedule(const DepreciableItem& item);

}  // namespace quilby
