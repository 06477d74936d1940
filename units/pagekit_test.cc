/*
 * Compares RuleLine with a table of expected texts.
 */
#include "units/pagekit.h"

#include <gtest/gtest.h>

namespace {

TEST(RuleLine, RunsBetweenTheirJunctions) {
  // Width 2 and count 3 give 1 + 2*3 + 2 + 1 = 10 characters; width 0 still keeps its junction.
  struct Case {
    char left, run;
    int width, count;
    char between, right;
    std::string want;
  } cases[] = {
      {'<', '-', 3, 1, '+', '>', "<--->"},
      {'<', '-', 2, 3, '+', '>', "<--+--+-->"},
      {'<', '-', 0, 2, '+', '>', "<+>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pagekit::RuleLine(c.left, c.run, c.width, c.count, c.between, c.right), c.want)
        << c.want;
  }
}

}  // namespace
