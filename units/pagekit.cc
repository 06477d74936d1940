/*
 * Builds a horizontal rule as a string of 1 + count * (width + 1) characters.
 */
#include "units/pagekit.h"

namespace pagekit {

std::string RuleLine(char left, char run, int width, int count, char between, char right) {
  std::string line(1, left);
  for (int c = 1; c <= count; ++c) {
    line.append(width, run);
    line += c < count ? between : right;
  }
  return line;
}

}  // namespace pagekit
