// The calendar date record shared by the units and the program, and its
// comparisons.
#pragma once

#include <cstdint>

// A calendar date; day 0 marks a blank date or an empty box.
struct DateRec {
  int16_t month = 0;
  int16_t day = 0;
  int16_t year = 0;
};

namespace daterec {

// Below 0 when `a` is before `b`, 0 when equal, above 0 when after: year,
// then month, then day.
inline int Compare(const DateRec& a, const DateRec& b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}
// A is on or before B.
inline bool DateEqualAfter(const DateRec& a, const DateRec& b) { return Compare(a, b) <= 0; }
// A is strictly before B (B is after A): intended, the name reads from B's side.
inline bool DateAfter(const DateRec& a, const DateRec& b) { return Compare(a, b) < 0; }
// Same month, day and year.
inline bool DateEqual(const DateRec& a, const DateRec& b) { return Compare(a, b) == 0; }

}  // namespace daterec
