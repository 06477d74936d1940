// Conversion between UTF-8 (the CSV side) and code page 437 (the table side).
#pragma once

#include <string>

namespace cp437 {

// Converts UTF-8 text to code page 437; false with a message naming the
// offending character when the text is not valid UTF-8 or has a character
// without a code page 437 form.
bool FromUtf8(const std::string& in, std::string& out, std::string& error);
// Converts code page 437 bytes to UTF-8.
std::string ToUtf8(const std::string& in);

}  // namespace cp437
