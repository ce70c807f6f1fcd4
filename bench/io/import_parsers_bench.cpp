// Rows per second of the OFX and mapped-CSV parsers on generated
// 100,000-transaction files, with each file's size. Prints figures only.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "io/mapped_csv.h"
#include "io/ofx_parser.h"

namespace {

// Builds each input as one string, writes it to a temporary file and times a parser reading it
// from there. main hands measure() a lambda for each format that returns the number of parsed
// rows, which is printed beside the speed. Generating and writing the file stay outside the
// timing, while freeing the parsed result falls inside it.
constexpr int kRows = 100000;

std::string ofx_file() {
  std::string out =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<STMTRS>\r\n"
      "<BANKACCTFROM>\r\n<BANKID>121000358\r\n<ACCTID>123456789\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n"
      "<BANKTRANLIST>\r\n";
  for (int i = 0; i < kRows; ++i) {
    const int day = 1 + i % 28;
    // Varied so that rows differ, with an &amp; in each name for the parser to decode. Row 0 is
    // dated 20240101 and has the amount -1.10; adding 10 keeps the cents at two digits.
    out += "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>202401" + std::string(day < 10 ? "0" : "") +
           std::to_string(day) + "120000.000[-5:EST]\r\n<TRNAMT>-" + std::to_string(1 + i % 997) + "." +
           std::to_string(10 + i % 90) + "\r\n<FITID>" + std::to_string(100000000 + i) +
           "\r\n<CHECKNUM>" + std::to_string(1000 + i) + "\r\n<NAME>HOME DEPOT #" + std::to_string(i % 500) +
           " &amp; CO\r\n<MEMO>Purchase " + std::to_string(i) + "\r\n</STMTTRN>\r\n";
  }
  return out + "</BANKTRANLIST>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
}

std::string csv_file() {
  std::string out = "Posted Date,Description,Amount,Category,Reference,Notes\r\n";
  for (int i = 0; i < kRows; ++i) {
    // Quoted fields hold commas, so splitting at commas alone would fail. Row 0 starts
    // 1/1/2024,"HOME DEPOT, STORE 0","1,100.10"; every third amount is positive.
    out += std::to_string(1 + i % 12) + "/" + std::to_string(1 + i % 28) + "/2024,\"HOME DEPOT, STORE " +
           std::to_string(i % 500) + "\",\"" + (i % 3 == 0 ? "" : "-") + "1," + std::to_string(100 + i % 900) +
           "." + std::to_string(10 + i % 90) + "\",Repairs," + std::to_string(5000 + i) + ",\"note " +
           std::to_string(i) + "\"\r\n";
  }
  return out;
}

void measure(const char* what, const std::string& data, const std::function<std::size_t(const std::filesystem::path&)>& parse) {
  const auto file = std::filesystem::temp_directory_path() / ("quilby-bench-io-" + std::to_string(::getpid()));
  // The unnamed stream closes at the end of this statement, so the data is written out before the
  // first parse.
  std::ofstream(file, std::ios::binary) << data;
  double best = 1e30;
  std::size_t rows = 0;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    rows = parse(file);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The fastest run is the one least disturbed by other work on the machine.
    best = std::min(best, seconds);
  }
  std::filesystem::remove(file);
  std::printf("%-12s %7zu rows  %6.1f MiB  best of 5 %7.1f ms  %10.0f rows/s\n", what, rows,
              static_cast<double>(data.size()) / (1 << 20), best * 1000, static_cast<double>(rows) / best);
}

}  // namespace

int main() {
  measure("ofx", ofx_file(), [](const auto& f) { return quilby::parse_ofx(f).rows.size(); });
  // The column names must match the header that csv_file() writes.
  const auto layout = quilby::column_layout_from_json(
      {{"date", "Posted Date"}, {"description", "Description"}, {"amount", "Amount"}, {"category", "Category"},
       {"reference", "Reference"}, {"memo", "Notes"}});
  measure("mapped csv", csv_file(), [&](const auto& f) { return quilby::parse_mapped_csv(f, layout).rows.size(); });
  return 0;
}
