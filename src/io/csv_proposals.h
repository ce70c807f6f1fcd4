// What the column-layout screen proposes for a CSV before the user chooses:
// the decimal mark and the date form its values show. Pure functions; a
// proposal is only a starting point the user may change.
#pragma once

#include <string>
#include <vector>

#include "io/mapped_csv.h"

namespace quilby {

// '.' or ',' for a layout's `decimal_separator`: the mark that most of the
// amount-like values show beyond doubt ("13,20" and "1.234,56" show ',';
// "1,234.56" shows '.'; "1,234" shows neither); '.' when they show neither
// more. Values that are not amounts (names, dates) are passed over.
char propose_decimal_separator(const std::vector<std::string>& values);

// A key of CSV_DATE_FORMATS for a layout's `date_format`: a form that reads
// every non-blank value of the date column, or else the most of them; when
// day-month and month-day both fit, month-day unless the dates are written
// with dots (31.12.2024 is a European habit). 'mdy' when nothing reads.
std::string propose_date_format(const std::vector<std::string>& values);

struct CsvProposal {
  char decimal_separator = '.';
  std::string date_format = "mdy";
};

// Both proposals from a preview before any column is chosen: the decimal mark
// from every cell, the date form from the first column whose cells mostly read
// as dates (a column of eight-digit numbers only when no other fits).
CsvProposal propose_csv_choices(const CsvPreview& preview);

}  // namespace quilby
