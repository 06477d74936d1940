/*
 * Fits text to an exact length and upper-cases ASCII letters.
 */
#include "units/strings.h"

#include <algorithm>

namespace strings {

std::string Pad(const std::string& s, char c, int len) {
  // Length -1 gives an empty string, 300 gives 255 characters.
  const std::size_t n = static_cast<std::size_t>(std::clamp(len, 0, 255));
  std::string r = s.substr(0, n);
  r.resize(n, c);
  return r;
}

char UpCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace strings
