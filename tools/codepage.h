// Conversion between UTF-8 (the CSV side) and the single-byte DOS code
// page of a table (437 unless its header names another), through iconv.
#pragma once

#include <string>

namespace codepage {

// Converts UTF-8 text to code page `codePage`; false with a message naming
// the offending character when the text is not valid UTF-8 or has a
// character without a form in that code page.
bool FromUtf8(const std::string& in, std::string& out, std::string& error, int codePage = 437);
// Converts text in code page `codePage` (0 for 437) to UTF-8; a byte the
// code page leaves undefined becomes U+FFFD.
std::string ToUtf8(const std::string& in, int codePage = 437);
// True when iconv knows code page `codePage`.
bool Known(int codePage);

}  // namespace codepage
