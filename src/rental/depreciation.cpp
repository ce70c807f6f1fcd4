#include "rental/depreciation.h"

#include <algorithm>
#include <cmath>

#include "books/dates.h"

namespace quilby {

namespace {

// The part of a year that is depreciable in the first year (month placed in
// service) and in the year of disposal (month disposed of).
double first_year_fraction(std::string_view convention, unsigned month) {
  return convention == HALF_YEAR ? 0.5 : (12.0 - month + 0.5) / 12.0;
}

double disposal_year_fraction(std::string_view convention, unsigned month) {
  return convention == HALF_YEAR ? 0.5 : (month - 0.5) / 12.0;
}

// Round half to even, so a running total that lands on half a cent does not
// drift upwards year after year.
double round_half_even(double value) {
  const double below = std::floor(value);
  const double rest = value - below;
  if (rest > 0.5) return below + 1;
  if (rest < 0.5) return below;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

std::optional<CalendarDate> date_of(const std::string& text) {
  const auto iso = parse_iso_date(std::string_view(text).substr(0, 10));
  if (!iso) return std::nullopt;
  const int year = std::stoi(iso->substr(0, 4));
  const unsigned month = static_cast<unsigned>(std::stoi(iso->substr(5, 2)));
  const unsigned day = static_cast<unsigned>(std::stoi(iso->substr(8, 2)));
  return CalendarDate{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
}

}  // namespace

const AssetKind* kind_by_key(std::string_view key) {
  for (const AssetKind& kind : ASSET_KINDS) {
    if (kind.key == key) return &kind;
  }
  return nullptr;
}

Cents basis_cents(Cents cost_cents, Cents land_cents) { return std::max<Cents>(0, cost_cents - land_cents); }

std::vector<YearAmount> yearly_amounts(Cents cost_cents, Cents land_cents, std::optional<CalendarDate> placed_on,
                                       double life_years, std::string_view convention,
                                       std::optional<CalendarDate> disposed_on) {
  const Cents basis = basis_cents(cost_cents, land_cents);
  if (basis <= 0 || !placed_on || !(life_years > 0)) return {};

  const int first = static_cast<int>(placed_on->year());
  const int last_allowed = first + static_cast<int>(std::floor(life_years)) + 1;
  const std::optional<int> disposal_year =
      disposed_on ? std::optional<int>(static_cast<int>(disposed_on->year())) : std::nullopt;
  std::vector<std::pair<int, double>> fractions;
  double used = 0;
  for (int year = first; used < life_years && year <= last_allowed; ++year) {
    double fraction = year == first ? first_year_fraction(convention, static_cast<unsigned>(placed_on->month())) : 1.0;
    if (disposal_year && year == *disposal_year) {
      fraction = std::min(fraction, disposal_year_fraction(convention, static_cast<unsigned>(disposed_on->month())));
    }
    if (disposal_year && year > *disposal_year) break;
    fraction = std::min(fraction, life_years - used);
    if (fraction <= 0) break;
    fractions.emplace_back(year, fraction);
    used += fraction;
  }

  // Rounding the running total, not each year, makes the years add up to the
  // basis exactly; single years may then differ by a cent.
  const double per_year = static_cast<double>(basis) / life_years;
  std::vector<YearAmount> schedule;
  double so_far = 0;
  Cents previous_target = 0;
  for (const auto& [year, fraction] : fractions) {
    so_far += fraction;
    // A life of a few hundredths of a cent per year makes P infinite; the cap comes before the cast.
    const double wanted = round_half_even(per_year * so_far);
    const Cents target = wanted < static_cast<double>(basis) ? static_cast<Cents>(wanted) : basis;
    if (target != previous_target) schedule.emplace_back(year, target - previous_target);
    previous_target = target;
  }
  return schedule;
}

std::vector<YearAmount> item_schedule(const DepreciableItem& item) {
  const std::string_view convention = item.convention.empty() ? MID_MONTH : std::string_view(item.convention);
  return yearly_amounts(item.cost_cents, item.land_cents, date_of(item.placed_on), item.life_years, convention,
                        date_of(item.disposed_on));
}

YearFigures for_year(const DepreciableItem& item, int year) {
  const std::vector<YearAmount> schedule = item_schedule(item);
  YearFigures figures;
  figures.basis_cents = basis_cents(item.cost_cents, item.land_cents);
  for (const auto& [schedule_year, amount] : schedule) {
    if (schedule_year < year) figures.prior_cents += amount;
    if (schedule_year == year) figures.year_cents = amount;
  }
  figures.accumulated_cents = figures.prior_cents + figures.year_cents;
  figures.remaining_cents = std::max<Cents>(0, figures.basis_cents - figures.accumulated_cents);
  if (!schedule.empty()) {
    figures.first_year = schedule.front().first;
    figures.final_year = schedule.back().first;
    figures.fully_depreciated = figures.accumulated_cents >= figures.basis_cents;
  }
  return figures;
}

}  // namespace quilby
