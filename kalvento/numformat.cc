#include "kalvento/numformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "kalvento/eng_vmt.h"
#include "units/format.h"

namespace numformat {

namespace {

// Decimals beyond this only add zeros past the 255th character: the
// shortest text of a double has no digit beyond the 341st decimal.
constexpr int MaxDecimals = 400;
constexpr std::size_t MaxText = 255;
// Blanks put at once in front of a right-aligned number (see AppendNumber).
constexpr std::size_t BlankBlock = 32;

// The decimal digits of a non-negative finite value rounded to a number of
// decimals: `count` digits from `first`, the first `whole` of them before the
// decimal point. Room is kept in front for a carry.
struct Digits {
  char buf[1 + 17 + 340 + MaxDecimals];
  char* first = buf + 1;
  int count = 0;
  int whole = 0;
};

// Fills `d` with the shortest decimal text that reads back as `v` (v >= 0,
// finite); it never has more than 17 significant digits.
void ShortestDigits(double v, Digits& d) {
  char sci[32];
  const auto res = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  const char* e = std::find(sci, res.ptr, 'e');
  int len = 0;
  char mantissa[20];
  for (const char* p = sci; p < e; ++p)
    if (*p != '.') mantissa[len++] = *p;
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+'), res.ptr, exponent);
  const int point = exponent + 1;  // digits before the point
  char* out = d.first;
  if (point <= 0) {
    *out++ = '0';
    out = std::fill_n(out, -point, '0');
    d.whole = 1;
  } else {
    d.whole = point;
  }
  out = std::copy(mantissa, mantissa + len, out);
  if (point > len) out = std::fill_n(out, point - len, '0');
  d.count = static_cast<int>(out - d.first);
}

// Sets `m` to `v` (v >= 0, finite) in units of the last of `decimals`
// places when a decimal of that many places reads back as `v`: that
// decimal is then the shortest text of `v` with zeros after it, and
// rounding it changes nothing. Only for values below 2^50 in units of the
// last place, where no other decimal of as many places comes as close and
// `v` scaled rounds to it. False when there is none such.
bool ExactUnits(double v, int decimals, uint64_t& m) {
  static constexpr double Pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                     1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr double Limit = 1125899906842624.0;  // 2^50
  if (decimals >= 16) return false;
  const double scaled = v * Pow10[decimals];
  if (!(scaled < Limit)) return false;
  m = static_cast<uint64_t>(scaled + 0.5);  // rounds to nearest below 2^50
  // A whole value scaled stays exact, and so does the way back: only a
  // fraction needs the check.
  const bool whole = static_cast<double>(static_cast<uint64_t>(v)) == v;
  return whole || static_cast<double>(m) / Pow10[decimals] == v;
}

// Adds one unit in the last place to the digits of `d`.
void Increment(Digits& d) {
  for (int i = d.count; i-- > 0;) {
    if (d.first[i] != '9') { ++d.first[i]; return; }
    d.first[i] = '0';
  }
  *--d.first = '1';
  d.count++;
  d.whole++;
}

// `v` (>= 0, finite) rounded to `decimals` places, exact halves of the
// written decimal value away from zero.
void Rounded(double v, int decimals, Digits& d) {
  ShortestDigits(v, d);
  const int n = d.whole + decimals;
  if (d.count > n) {
    const bool up = d.first[n] >= '5';
    d.count = n;
    if (up) Increment(d);
  }
  if (d.count < n) std::fill(d.first + d.count, d.first + n, '0');
  d.count = n;
}

// Room for the longest text before it is cut to 255 characters: 255 of
// the lead, the sign, 309 integer digits with 102 separators, the decimal
// separator and MaxDecimals decimals, the closing sign, 255 of the trail.
constexpr std::size_t Room = 1600;

// Text written from its end backwards: each Put goes in front of what is
// there, so that the blanks of a right-aligned text can go in front in place.
// Nothing is put before `limit`: a text that does not fit marks it `full`.
struct Back {
  char* first;        // the start of the text so far
  const char* limit;  // the start of the room
  bool full = false;  // a character found no room
  void Put(char c) {
    if (first == limit) {
      full = true;
      return;
    }
    *--first = c;
  }
  void Put(std::string_view s) {
    for (std::size_t i = std::min(s.size(), MaxText); i-- > 0;) Put(s[i]);
  }
};

// Puts a magnitude with the separators of `fmt`: `decimals` digits after
// the decimal separator, then the integer digits, grouped in threes.
// `next()` gives the digits from the last one on; `more()` whether any
// integer digit is left.
template <typename Next, typename More>
void PutMagnitude(Back& b, int decimals, const FormatRec& fmt, Next next, More more) {
  for (int i = 0; i < decimals; ++i) b.Put(next());
  if (decimals > 0) b.Put(fmt.USFormat_l ? '.' : ',');
  const char group = fmt.USFormat_l ? ',' : '.';
  int n = 0;
  do {
    if (fmt.Commas_l && n > 0 && n % 3 == 0) b.Put(group);
    b.Put(next());
    ++n;
  } while (more());
}

// Puts the magnitude of `value` with the separators of `fmt`.
void PutMagnitude(Back& b, double value, const FormatRec& fmt) {
  const double a = std::fabs(value);
  if (std::isnan(a)) return b.Put("NaN");
  if (std::isinf(a)) return b.Put("Inf");
  const int decimals = std::clamp<int>(fmt.decimals_i, 0, MaxDecimals);
  uint64_t m;
  if (ExactUnits(a, decimals, m)) {
    const auto digit = [&m] {
      const char c = static_cast<char>('0' + m % 10);
      m /= 10;
      return c;
    };
    return PutMagnitude(b, decimals, fmt, digit, [&m] { return m > 0; });
  }
  Digits d;
  Rounded(a, decimals, d);
  int i = d.whole + decimals;
  PutMagnitude(b, decimals, fmt, [&] { return d.first[--i]; }, [&i] { return i > 0; });
}

// The lead text of `fmt`; lead "0" means none.
std::string_view Lead(const FormatRec& fmt) {
  return HasLead(fmt) ? std::string_view(fmt.Lead_a) : std::string_view();
}

// Puts the display text of `value`: lead, the sign by the negative style
// of `fmt`, the magnitude, the closing sign, trail (last first). Inlined
// into both of its callers, which keeps their texts' ends in registers.
[[gnu::always_inline]] inline void PutNumber(Back& b, double value, const FormatRec& fmt) {
  const bool negative = value < 0;
  const char style = fmt.Negative_a.size() == 1 ? fmt.Negative_a[0] : '\0';
  b.Put(fmt.Trail_a);
  if (style == 'P' && negative) b.Put(')');
  if (style == 'P' && !negative && !fmt.AsIs_l) b.Put(' ');
  PutMagnitude(b, value, fmt);
  if (style == 'P' && negative) b.Put('(');
  if (style == 'A' && !negative) b.Put('+');
  if ((style == 'N' || style == 'A') && negative) b.Put('-');
  b.Put(Lead(fmt));
}

}  // namespace

void SetAlign(FormatRec& fmt, std::string_view word) {
  fmt.AsIs_l = word == "Left";
  fmt.Align_r = format::ParseAlign(word);
}

bool HasLead(const FormatRec& fmt) { return fmt.Lead_a != "0"; }

int16_t FormatWidth(const FormatRec& fmt) {
  int w = fmt.digits_i + fmt.decimals_i + 1;
  w += static_cast<int>(Lead(fmt).size() + fmt.Trail_a.size());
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
  SetAlign(fmt, alpha("AlignNum", 6));
  fmt.width_i = FormatWidth(fmt);
}

void AppendNumber(std::string& out, double value, bool blank, const FormatRec& fmt) {
  if (!fmt.AsIs_l && fmt.Align_r == format::Align::Right && fmt.width_i >= 0 &&
      fmt.width_i <= static_cast<int>(MaxText)) {
    // The usual case: the text goes straight into `out` behind its blanks,
    // unless it does not fit in its width. The blanks go in as a block of
    // a constant size at least, which is one store, and are cut after.
    const std::size_t at = out.size(), width = static_cast<std::size_t>(fmt.width_i);
    if (width <= BlankBlock) {
      out.append(BlankBlock, ' ');
    } else {
      out.append(width, ' ');
    }
    Back b{out.data() + at + width, out.data() + at};
    if (!blank) PutNumber(b, value, fmt);
    out.resize(b.full ? at : at + width);
    if (!b.full) return;
  }
  char buf[Room];
  char* const end = buf + Room;
  Back b{end, buf};
  if (!blank) PutNumber(b, value, fmt);
  // Every text is cut to 255 characters.
  const std::string_view s(b.first, std::min<std::size_t>(end - b.first, MaxText));
  if (fmt.AsIs_l) {
    out.append(s);
  } else {
    format::AppendAligned(out, fmt.Align_r, s, fmt.width_i, " ", false);
  }
}

std::string FormatNumber(double value, bool blank, const FormatRec& fmt) {
  std::string r;
  AppendNumber(r, value, blank, fmt);
  return r;
}

}  // namespace numformat
