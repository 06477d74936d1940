// Parsing and printing of date, short and number cells.
#include "tools/values.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace values {

namespace {

// Parses all of `text` as a decimal integer.
bool ParseInt(const std::string& text, long& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// `n` digits at `text[at]`.
bool Digits(const std::string& text, size_t at, size_t n) {
  for (size_t i = at; i < at + n; i++)
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

bool ParseDate(const std::string& text, paradox::TDate& date) {
  if (text.size() != 10 || !Digits(text, 0, 4) || text[4] != '-' || !Digits(text, 5, 2) ||
      text[7] != '-' || !Digits(text, 8, 2))
    return false;
  auto num = [&](size_t at, size_t n) { return int16_t(std::stoi(text.substr(at, n))); };
  return paradox::PXDateEncode(num(5, 2), num(8, 2), num(0, 4), date) == paradox::PXSUCCESS;
}

bool ParseShort(const std::string& text, int16_t& value, std::string& error) {
  long v = 0;
  if (!ParseInt(text, v)) {
    error = "'" + text + "' is not a whole number";
    return false;
  }
  if (v < -32767 || v > 32767) {
    error = "short " + text + " out of range -32767..32767";
    return false;
  }
  value = int16_t(v);
  return true;
}

bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

std::string FormatDate(paradox::TDate date) {
  int16_t m = 0, d = 0, y = 0;
  paradox::PXDateDecode(date, m, d, y);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

std::string FormatShort(int16_t value) { return std::to_string(value); }

std::string FormatNumber(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

}  // namespace values
