#include "kalvento/numformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "units/eng_vmt.h"
#include "units/format.h"

namespace numformat {

namespace {

// Decimals beyond this only add zeros past the 255th character: the
// shortest text of a double has no digit beyond the 341st decimal.
constexpr int MaxDecimals = 400;

// The integer and fraction digits of a non-negative finite value.
struct Digits {
  std::string whole;
  std::string fraction;
};

// The shortest decimal text that reads back as `v` (v >= 0, finite), split
// at the decimal point. It never has more than 17 significant digits.
Digits ShortestDigits(double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string text(buf, res.ptr);
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
  const int point = std::stoi(text.substr(e + 1)) + 1;  // digits before the point
  const int len = static_cast<int>(mantissa.size());
  if (point <= 0) return {"0", std::string(-point, '0') + mantissa};
  if (point >= len) return {mantissa + std::string(point - len, '0'), ""};
  return {mantissa.substr(0, point), mantissa.substr(point)};
}

// Adds one unit in the last place to the decimal digits of `d`.
void Increment(Digits& d) {
  for (std::size_t i = d.fraction.size(); i-- > 0;) {
    if (d.fraction[i] != '9') { ++d.fraction[i]; return; }
    d.fraction[i] = '0';
  }
  for (std::size_t i = d.whole.size(); i-- > 0;) {
    if (d.whole[i] != '9') { ++d.whole[i]; return; }
    d.whole[i] = '0';
  }
  d.whole.insert(0, 1, '1');
}

// `v` (>= 0, finite) rounded to `decimals` places, exact halves of the
// written decimal value away from zero.
Digits Rounded(double v, int decimals) {
  Digits d = ShortestDigits(v);
  const std::size_t n = static_cast<std::size_t>(decimals);
  if (d.fraction.size() > n) {
    const bool up = d.fraction[n] >= '5';
    d.fraction.resize(n);
    if (up) Increment(d);
  }
  d.fraction.resize(n, '0');
  return d;
}

// `whole` with `sep` between groups of three digits from the right.
std::string Grouped(const std::string& whole, char sep) {
  std::string r;
  const std::size_t n = whole.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) r += sep;
    r += whole[i];
  }
  return r;
}

// The magnitude of `value` as text with the separators of `fmt`.
std::string Magnitude(double value, const FormatRec& fmt) {
  const double a = std::fabs(value);
  if (std::isnan(a)) return "NaN";
  if (std::isinf(a)) return "Inf";
  const int decimals = std::clamp<int>(fmt.decimals_i, 0, MaxDecimals);
  const Digits d = Rounded(a, decimals);
  const std::string whole = fmt.Commas_l ? Grouped(d.whole, fmt.USFormat_l ? ',' : '.') : d.whole;
  if (decimals == 0) return whole;
  return whole + (fmt.USFormat_l ? '.' : ',') + d.fraction;
}

// `s` marked with the negative style of `fmt` for `value`.
std::string Signed(std::string s, double value, const FormatRec& fmt) {
  const bool negative = value < 0;
  if (fmt.Negative_a == "N") return negative ? "-" + s : s;
  if (fmt.Negative_a == "A") return (negative ? "-" : "+") + s;
  if (fmt.Negative_a != "P") return s;
  if (negative) return "(" + s + ")";
  return fmt.Align_a == "Left" ? s : s + " ";
}

}  // namespace

bool HasLead(const FormatRec& fmt) { return fmt.Lead_a != "0"; }

std::string WithLeadTrail(const std::string& s, const FormatRec& fmt) {
  return (HasLead(fmt) ? fmt.Lead_a : "") + s + fmt.Trail_a;
}

int16_t FormatWidth(const FormatRec& fmt) {
  int w = fmt.digits_i + fmt.decimals_i + 1;
  w += static_cast<int>(WithLeadTrail("", fmt).size());
  if (fmt.Commas_l && fmt.digits_i >= 1) w += (fmt.digits_i - 1) / 3;
  w += fmt.Negative_a == "P" ? 2 : 1;
  return static_cast<int16_t>(std::clamp<int>(w, std::numeric_limits<int16_t>::min(),
                                              std::numeric_limits<int16_t>::max()));
}

void NumFormat(FormatRec& fmt, int column, paradox::TableHandle table,
               paradox::RecordHandle record) {
  const auto alpha = [&](const std::string& field, std::size_t keep) {
    return eng_vmt::GetAlpha(field, table, record).substr(0, keep);
  };
  const std::string col = std::to_string(column);
  fmt.FieldType_a.clear();
  fmt.digits_i = eng_vmt::GetShort("Digits", table, record);
  fmt.decimals_i = eng_vmt::GetShort("Decimals", table, record);
  fmt.Commas_l = alpha("Comma", std::string::npos) == "Yes";
  fmt.Negative_a = alpha("Negative", 1);
  fmt.USFormat_l = alpha("USFormat", std::string::npos) == "Y";
  fmt.Lead_a = alpha("LeadChar" + col, 2);
  fmt.Trail_a = alpha("TrailChar" + col, 2);
  fmt.Align_a = alpha("AlignNum", 6);
  fmt.width_i = FormatWidth(fmt);
}

std::string FormatNumber(double value, bool blank, const FormatRec& fmt) {
  const std::string s = format::Cut255(
      blank ? "" : WithLeadTrail(Signed(Magnitude(value, fmt), value, fmt), fmt));
  if (fmt.Align_a == "Left") return s;
  return format::AlignString(fmt.Align_a, s, fmt.width_i, " ", false);
}

}  // namespace numformat
