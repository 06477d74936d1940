// Parsing and printing of date, short and number cells.
#include "tools/values.h"

#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

namespace values {

namespace {

// A double, so that multiplying by a day number runs in floating point: day 3652059 gives about
// 3.2e14, past 32 bits yet still exact.
constexpr double MsPerDay = 86400000.0;

// Parses all of `text` as a decimal integer.
bool ParseInt(const std::string& text, long& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: ec reports a text that starts with no number or one that does not fit,
  // and end catches leftovers, as in "12a". from_chars skips no blanks and takes no plus sign, so
  // " 12" and "+12" fail too.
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
  // The checks above leave only digits here, so stoi cannot throw, and four digits fit int16_t.
  // Month and day ranges are not checked here; the result of PXDateEncode decides.
  auto num = [&](size_t at, size_t n) { return int16_t(std::stoi(text.substr(at, n))); };
  return paradox::PXDateEncode(num(5, 2), num(8, 2), num(0, 4), date) == paradox::PXSUCCESS;
}

bool ParseShort(const std::string& text, int16_t& value, std::string& error) {
  long v = 0;
  if (!ParseInt(text, v)) {
    error = "'" + text + "' is not a whole number";
    return false;
  }
  // Tested while still a long: cast first, 40000 would become -25536 and pass.
  if (v < -32767 || v > 32767) {
    error = "short " + text + " out of range -32767..32767";
    return false;
  }
  value = int16_t(v);
  return true;
}

bool ParseLong(const std::string& text, int32_t& value, std::string& error) {
  long v = 0;
  if (!ParseInt(text, v)) {
    error = "'" + text + "' is not a whole number";
    return false;
  }
  if (v < -2147483647L || v > 2147483647L) {
    error = "long " + text + " out of range -2147483647..2147483647";
    return false;
  }
  value = int32_t(v);
  return true;
}

bool ParseLogical(const std::string& text, int16_t& value) {
  if (strcasecmp(text.c_str(), "true") == 0) {
    value = 1;
    return true;
  }
  value = 0;
  return strcasecmp(text.c_str(), "false") == 0;
}

bool ParseTime(const std::string& text, int32_t& ms) {
  if ((text.size() != 8 && text.size() != 12) || !Digits(text, 0, 2) || text[2] != ':' ||
      !Digits(text, 3, 2) || text[5] != ':' || !Digits(text, 6, 2))
    return false;
  if (text.size() == 12 && (text[8] != '.' || !Digits(text, 9, 3))) return false;
  auto num = [&](size_t at, size_t n) { return std::stoi(text.substr(at, n)); };
  int h = num(0, 2), m = num(3, 2), s = num(6, 2), milli = text.size() == 12 ? num(9, 3) : 0;
  if (h > 23 || m > 59 || s > 59) return false;
  // At most 86399999 (23:59:59.999), well within int32_t; 01:02:03.004 gives 3723 * 1000 + 4 =
  // 3723004.
  ms = ((h * 60 + m) * 60 + s) * 1000 + milli;
  return true;
}

bool ParseTimestamp(const std::string& text, double& ms) {
  paradox::TDate day;
  int32_t time;
  // The length test must come first, since text[10] and substr(11) rely on it.
  if (text.size() < 11 || text[10] != ' ' || !ParseDate(text.substr(0, 10), day) ||
      !ParseTime(text.substr(11), time))
    return false;
  ms = double(day) * MsPerDay + time;
  return true;
}

bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", which isfinite turns away.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

std::string FormatDate(paradox::TDate date) {
  int16_t m = 0, d = 0, y = 0;
  if (paradox::PXDateDecode(date, m, d, y) != paradox::PXSUCCESS) return std::to_string(date);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

std::string FormatShort(int16_t value) { return std::to_string(value); }

std::string FormatLogical(int16_t value) { return value ? "true" : "false"; }

std::string FormatTime(int32_t ms) {
  char buf[32];
  int s = ms / 1000;
  int n = std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  if (ms % 1000) std::snprintf(buf + n, sizeof buf - n, ".%03d", ms % 1000);
  return buf;
}

std::string FormatTimestamp(double ms) {
  int16_t m = 0, d = 0, y = 0;
  double day = std::floor(ms / MsPerDay);
  // The negated range also sends NaN to FormatNumber, and it stands before the cast to TDate
  // because converting a double that does not fit is undefined. A value with a fraction of a
  // millisecond is printed as a number, since the date form would lose the fraction.
  if (!(day >= 1 && day <= 3652059) || ms != std::floor(ms) ||
      paradox::PXDateDecode(paradox::TDate(day), m, d, y) != paradox::PXSUCCESS)
    return FormatNumber(ms);
  // The rest after floor is 0 to 86399999, as FormatTime requires: 176523004 is day 2 and 3723004
  // ms, so 01:02:03.004.
  return FormatDate(paradox::TDate(day)) + " " + FormatTime(int32_t(ms - day * MsPerDay));
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned, so that c >> 4 stays within 0..15 for bytes above 127.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

void MakeUnique(std::vector<std::string>& names, std::vector<bool>& renamed,
                std::string (*key)(const std::string&)) {
  std::set<std::string> taken;
  // Every kept name takes its key before any suffix is tried, so a suffixed name cannot take the
  // key of a later field: with the names themselves as keys, A, A, A_2 becomes A, A_2_2, A_2.
  for (size_t i = 0; i < names.size(); i++)
    if (!renamed[i] && !taken.insert(key(names[i])).second) renamed[i] = true;
  for (size_t i = 0; i < names.size(); i++) {
    // A name marked by the caller stays as it is when its key is free. Suffixes pile up until one
    // is, so `key` must not drop them.
    if (!renamed[i]) continue;
    while (!taken.insert(key(names[i])).second) names[i] += "_" + std::to_string(i + 1);
  }
}

std::string FormatNumber(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

}  // namespace values
