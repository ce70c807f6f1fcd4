/*
 * Turns a label into the text of a small PDF: UTF-8 is converted to Latin-1, escaped for a string
 * literal, then set into a content stream inside fixed objects.
 */
#include "sample/one_page_pdf.h"

#include <cstdint>

namespace quilby {

namespace {

std::string latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = c;
    std::size_t length = 1;
    // The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, one Latin-1 byte.
    if (c >= 0xC0 && c < 0xE0 && i + 1 < utf8.size()) {
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      length = 2;
    } else if (c >= 0xE0) {
      // These longer sequences are skipped whole, so one character gives one question mark.
      code = '?';
      length = c >= 0xF0 ? 4 : 3;
    }
    out.push_back(code < 256 ? static_cast<char>(code) : '?');
    i += length;
  }
  return out;
}

// The text escaped for a PDF string literal.
std::string pdf_string(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::string one_page_pdf(const std::string& label) {
  // Built before the file text because /Length needs its size in bytes, counted after conversion
  // and with the escaping backslashes.
  const std::string stream = "BT /F1 12 Tf 60 700 Td (" + pdf_string(latin1(label)) + ") Tj ET";
  return "%PDF-1.4\n"
         "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
         "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
         "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
         "/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >> endobj\n"
         "4 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n"
         "5 0 obj << /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream endobj\n"
         "trailer << /Root 1 0 R >>\n%%EOF\n";
}

}  // namespace quilby
