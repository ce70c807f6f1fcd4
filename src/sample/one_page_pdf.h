// A minimal one-page PDF that shows one line of text, for the sample's receipts.
#pragma once

#include <string>

namespace quilby {

// `label` is UTF-8; it is written as Latin-1 (other characters become "?").
std::string one_page_pdf(const std::string& label);

}  // namespace quilby
