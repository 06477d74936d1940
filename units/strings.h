// Padding a text to an exact length.
#pragma once

#include <string>

namespace strings {

// `s` padded with `c` or cut to exactly `len` characters (0..255).
std::string Pad(const std::string& s, char c, int len);
// `c` in upper case when it is a letter a-z; any other byte unchanged.
char UpCase(char c);

}  // namespace strings
