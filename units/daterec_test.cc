/*
 * Checks that the year outweighs the month and the month the day, with dates whose lesser fields
 * point the other way, such as January 31 before February 1.
 */
#include "units/daterec.h"

#include <gtest/gtest.h>

namespace {

TEST(DateComparisons, YearThenMonthThenDay) {
  DateRec a{1, 31, 1994}, b{2, 1, 1994}, c{12, 31, 1993};
  EXPECT_TRUE(daterec::DateAfter(a, b));
  EXPECT_FALSE(daterec::DateAfter(b, a));
  EXPECT_TRUE(daterec::DateAfter(c, a));
  EXPECT_FALSE(daterec::DateAfter(a, a));
  EXPECT_TRUE(daterec::DateEqualAfter(a, a));
  EXPECT_TRUE(daterec::DateEqual(a, a));
  EXPECT_FALSE(daterec::DateEqual(a, b));
}

}  // namespace
